// Figure 7: the flood fill of a tap and the blast query of an explosive bubble, against the
// size of the group and the size of the board.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "BenchGame.h"
#include "Figures.h"
#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "pool/PoolingManager.h"

namespace fw::bench {
namespace {

constexpr int kSizes[] = {10, 100, 1000};
constexpr int kRowLength = 40;
constexpr float kSpacing =
    0.92f;                     // neighbours in a row or column touch the neighbour query; diagonals do not
const Vec2 kOrigin{200, 200};  // far from the map's walls

// A board of n bubbles on a grid without gravity. The first g in row order are red, one
// connected group; the others alternate blue and green, so each of them is a group of one.
struct Board {
  std::vector<Bubble*> bubbles;
  ExplosiveBubble* explosive = nullptr;
};

Board LayBoard(int n, int g) {
  StartLevel(1);
  PoolingManager* pool = BuiltScene().pool;
  BubbleController* bc = BuiltScene().game->bubbleController;
  pool->AddAllContentsIntoPool();
  bc->ClearBubbleStack();
  Physics::SetGravity({0, 0});
  Board board;
  for (int i = 0; i < n; ++i) {
    const int row = i / kRowLength, col = i % kRowLength;
    const BubbleType type =
        i < g ? BubbleType::Red : ((row + col) % 2 ? BubbleType::Blue : BubbleType::Green);
    Bubble* b = pool->GetBubbleFromPool(type);
    b->Object().SetParent(bc->bubblesParent, true);
    b->Object().SetPosition(
        {kOrigin.x + kSpacing * static_cast<float>(col), kOrigin.y + kSpacing * static_cast<float>(row), 0});
    board.bubbles.push_back(b);
  }
  // An explosive one row below the grid: its band reaches the same few bubbles on every board.
  bc->explosiveBubblePosiiton = {kOrigin.x + 5 * kSpacing, kOrigin.y - kSpacing};
  board.explosive = pool->GetExplosiveBubbleFromPool(4);
  board.explosive->Object().SetParent(bc->bubblesParent, true);
  board.explosive->bubbleRigidbody->SetKinematic(true);
  Engine::StepFrame();
  return board;
}

// Median seconds of one call of fn, in rounds of batch calls.
template <class Fn>
double TimeOf(int rounds, int batch, Fn fn) {
  std::vector<double> t;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) fn();
    t.push_back(SecondsSince(t0) / batch);
  }
  return Median(t);
}

void FillAndBlast(FigureTable& table) {
  // Each board is laid and timed five times over and the fastest turn stands: other work on
  // the machine only ever adds time, and the board of 1000, whose bubbles fill more cache,
  // feels it most.
  std::map<std::pair<int, int>, std::vector<double>> fills;  // (board, group) -> seconds
  std::map<int, std::vector<double>> blasts;
  std::map<std::pair<int, int>, int> found;
  std::map<int, int> blasted;
  for (int turn = 0; turn < (Smoke() ? 1 : 5); ++turn)
    for (int n : kSizes) {
      for (int g : kSizes) {
        if (g > n) continue;
        Board board = LayBoard(n, g);
        BubbleController* bc = BuiltScene().game->bubbleController;
        Bubble* start = board.bubbles.front();
        auto once = [&] {
          bc->bubblesToPop.clear();
          bc->checkBubble = start;
          bc->AddBubbleToPopList(start, true);
        };
        once();
        found[{n, g}] = static_cast<int>(bc->bubblesToPop.size());
        const int batch = std::max(1, 2000 / g);
        fills[{n, g}].push_back(TimeOf(31, batch, once));
        bc->bubblesToPop.clear();
        if (g == kSizes[0]) {
          ExplosiveBubble* e = board.explosive;
          blasts[n].push_back(TimeOf(31, 200, [&] {
            bc->bubblesToPop.clear();
            bc->checkBubble = e;
            e->CheckNeighbours();
          }));
          blasted[n] = static_cast<int>(bc->bubblesToPop.size());
          bc->bubblesToPop.clear();
        }
      }
    }
  Physics::SetGravity({0, -9.81f});
  std::map<std::pair<int, int>, double> fill;
  std::map<int, double> blast;
  for (auto& [key, times] : fills) fill[key] = *std::min_element(times.begin(), times.end());
  for (auto& [key, times] : blasts) blast[key] = *std::min_element(times.begin(), times.end());

  std::string cells;
  for (int n : kSizes)
    for (int g : kSizes)
      if (g <= n)
        cells += (cells.empty() ? "" : ", ") + std::string("g") + std::to_string(g) + "/n" +
                 std::to_string(n) + " " + Micros(fill[{n, g}]) +
                 (found[{n, g}] == g ? "" : " (found " + std::to_string(found[{n, g}]) + ")");
  // A board of 10 is the group of 10 alone; from 100 on, the group has the same neighbours
  // (the row above), so those boards differ only in how much else lies on them.
  constexpr double kBoardBudget = 1.5;
  const double boardGrowth = fill[{1000, 10}] / fill[{100, 10}];
  table.Add({"7. flood fill, group of 10: board of 1000 / board of 100", Fixed(boardGrowth),
             "<= " + Fixed(kBoardBudget, 1), boardGrowth <= kBoardBudget, cells});
  table.Add({"7. flood fill on 1000 bubbles: group of 100 / group of 10",
             Fixed(fill[{1000, 100}] / fill[{1000, 10}]), "", std::nullopt,
             "10 would be in proportion to the group"});
  table.Add({"7. flood fill on 1000 bubbles: group of 1000 / group of 100",
             Fixed(fill[{1000, 1000}] / fill[{1000, 100}]), "", std::nullopt,
             "10 would be in proportion to the group"});
  const double blastGrowth = blast[1000] / blast[100];
  table.Add(
      {"7. blast query: board of 1000 / board of 100", Fixed(blastGrowth), "<= " + Fixed(kBoardBudget, 1),
       blastGrowth <= kBoardBudget,
       "board of 10 " + Micros(blast[10]) + ", 100 " + Micros(blast[100]) + ", 1000 " + Micros(blast[1000])});
  // What makes the ratios fair: each fill found its whole group, and the blast the same
  // bubbles on every board.
  bool whole = true;
  for (const auto& [key, n] : found) whole = whole && n == key.second;
  const bool sameBlast = blasted[10] > 0 && blasted[10] == blasted[100] && blasted[100] == blasted[1000];
  table.Add({"7. fills found their group; blasts the same bubbles on every board",
             whole && sameBlast ? "yes" : "no", "yes", whole && sameBlast,
             "blast reached " + std::to_string(blasted[10]) + ", " + std::to_string(blasted[100]) + " and " +
                 std::to_string(blasted[1000]) + " bubbles on the boards of 10, 100 and 1000",
             false, true});
}

const int kFigure7 = RegisterFigure(7, "fill", FillAndBlast);

}  // namespace
}  // namespace fw::bench
