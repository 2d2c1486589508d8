// The road of a tap on a full board: collect, pop, replace; the heap allocations it makes
// once the pools are warm; and the flood fill's cost against the size of the group.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "pool/PoolingManager.h"
#include "support/AllocationCounter.h"

namespace fw {
namespace {

// A game scene on the shipped first level, played past its start panel and settled.
void StartBoard() {
  bench::StartLevel(1);
  for (int i = 0; i < 600; ++i) Engine::StepFrame();
}

Bubble* AnyGroup(int minSize) {
  std::vector<BubbleController::Group> groups;
  BuiltScene().game->bubbleController->FindGroups(groups);
  for (const auto& g : groups)
    if (g.size >= minSize) return g.tapped;
  return nullptr;
}

void BM_TapOnFullBoard(benchmark::State& state) {
  StartBoard();
  // Warm the pools: a few taps and their flights before measuring.
  for (int i = 0; i < 5; ++i) {
    if (Bubble* b = AnyGroup(2)) BuiltScene().game->bubbleController->CheckBubble(b, false);
    for (int f = 0; f < 90; ++f) Engine::StepFrame();
  }
  long allocations = 0, taps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Bubble* b = AnyGroup(2);
    state.ResumeTiming();
    if (!b) continue;
    const long before = AllocationCount();
    BuiltScene().game->bubbleController->CheckBubble(b, false);
    allocations += AllocationCount() - before;
    ++taps;
    state.PauseTiming();
    for (int f = 0; f < 40; ++f) Engine::StepFrame();
    state.ResumeTiming();
  }
  state.counters["bubbles"] = BuiltScene().game->bubbleController->BubblesOnBoard();
  state.counters["allocs_per_tap"] = taps ? static_cast<double>(allocations) / static_cast<double>(taps) : 0;
}
BENCHMARK(BM_TapOnFullBoard)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The fill against the group size, on a board of fixed size: a row of n same-coloured bubbles.
void BM_FloodFill(benchmark::State& state) {
  StartBoard();
  BuiltScene().pool->AddAllContentsIntoPool();
  Physics::SetGravity({0, 0});
  const int n = static_cast<int>(state.range(0));
  BubbleController* bc = BuiltScene().game->bubbleController;
  std::vector<Bubble*> row;
  for (int i = 0; i < n; ++i) {
    Bubble* b = BuiltScene().pool->GetBubbleFromPool(BubbleType::Red);
    b->Object().SetParent(bc->bubblesParent, true);
    b->Object().SetPosition(
        {-4.0f + 0.9f * static_cast<float>(i % 9), -6.0f + 0.9f * static_cast<float>(i / 9), 0});
    row.push_back(b);
  }
  Engine::StepFrame();
  for (auto _ : state) {
    bc->checkBubble = row[0];
    bc->AddBubbleToPopList(row[0], true);
    benchmark::DoNotOptimize(bc->bubblesToPop.size());
    bc->bubblesToPop.clear();
  }
  Physics::SetGravity({0, -9.81f});
  state.SetComplexityN(n);
}
BENCHMARK(BM_FloodFill)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace fw
