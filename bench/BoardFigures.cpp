// Figure 7: the flood fill of a tap and the blast query of an explosive bubble, against the
// size of the group and the size of the board.
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "BenchGame.h"
#include "Figures.h"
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
constexpr float kSpacing = 0.92f;  // neighbours in a row or column touch the neighbour query; diagonals do not
const Vec2 kOrigin{200, 200};     // far from the map's walls

// A board of n bubbles on a grid without gravity. The first g in row order are red, one
// connected group; the others alternate blue and green, so each of them is a group of one.
struct Board {
  std::vector<Bubble*> bubbles;
  ExplosiveBubble* explosive = nullptr;
};

Board LayBoard(int n, int g) {
  StartLevel(1);
  PoolingManager* pool = PoolingManager::Instance;
  BubbleController* bc = GameManager::Instance->bubbleController;
  pool->AddAllContentsIntoPool();
  bc->ClearBubbleStack();
  Physics::SetGravity({0, 0});
  Board board;
  for (int i = 0; i < n; ++i) {
    const int row = i / kRowLength, col = i % kRowLength;
    const BubbleType type = i < g ? BubbleType::Red : ((row + col) % 2 ? BubbleType::Blue : BubbleType::Green);
    Bubble* b = pool->GetBubbleFromPool(type);
    b->Object().SetParent(bc->bubblesParent, true);
    b->Object().SetPosition({kOrigin.x + kSpacing * static_cast<float>(col), kOrigin.y + kSpacing * static_cast<float>(row), 0});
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
  std::map<std::pair<int, int>, double> fill;  // (board, group) -> seconds
  std::map<int, double> blast;
  std::map<std::pair<int, int>, int> found;
  for (int n : kSizes) {
    for (int g : kSizes) {
      if (g > n) continue;
      Board board = LayBoard(n, g);
      BubbleController* bc = GameManager::Instance->bubbleController;
      Bubble* start = board.bubbles.front();
      auto once = [&] {
        bc->bubblesToPop.clear();
        bc->checkBubble = start;
        bc->AddBubbleToPopList(start, true);
      };
      once();
      found[{n, g}] = static_cast<int>(bc->bubblesToPop.size());
      const int batch = std::max(1, 2000 / g);
      fill[{n, g}] = TimeOf(31, batch, once);
      bc->bubblesToPop.clear();
      if (g == kSizes[0]) {
        ExplosiveBubble* e = board.explosive;
        blast[n] = TimeOf(31, 200, [&] {
          bc->bubblesToPop.clear();
          bc->checkBubble = e;
          e->CheckNeighbours();
        });
        bc->bubblesToPop.clear();
      }
    }
  }
  Physics::SetGravity({0, -9.81f});

  std::string fills;
  for (int n : kSizes)
    for (int g : kSizes)
      if (g <= n)
        fills += (fills.empty() ? "" : ", ") + std::string("g") + std::to_string(g) + "/n" + std::to_string(n) + " " +
                 Micros(fill[{n, g}]) + (found[{n, g}] == g ? "" : " (found " + std::to_string(found[{n, g}]) + ")");
  constexpr double kBoardBudget = 1.5;
  const double boardGrowth = fill[{1000, 10}] / fill[{10, 10}];
  const double groupGrowth = fill[{1000, 1000}] / fill[{1000, 10}];
  table.Add({"7. flood fill, group of 10: board of 1000 / board of 10", Fixed(boardGrowth), "<= " + Fixed(kBoardBudget, 1),
             boardGrowth <= kBoardBudget, fills});
  table.Add({"7. flood fill on 1000 bubbles: group of 1000 / group of 10", Fixed(groupGrowth), "", std::nullopt,
             "linear in the group would be 100"});
  const double blastGrowth = blast[1000] / blast[10];
  table.Add({"7. blast query: board of 1000 / board of 10", Fixed(blastGrowth), "<= " + Fixed(kBoardBudget, 1),
             blastGrowth <= kBoardBudget,
             "n10 " + Micros(blast[10]) + ", n100 " + Micros(blast[100]) + ", n1000 " + Micros(blast[1000])});
}

const int kFigure7 = RegisterFigure(7, "fill", FillAndBlast);

}  // namespace
}  // namespace fw::bench
