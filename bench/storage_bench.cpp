// The preferences save against the number of keys: it must grow with the file (per key the
// time stays flat from a thousand keys to a million), not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchGame.h"
#include "platform/Storage.h"

namespace fw {
namespace {

void BM_PreferencesSave(benchmark::State& state) {
  Preferences::Reset();
  Preferences::Open(bench::TempDir("prefs"));
  const int keys = static_cast<int>(state.range(0));
  for (int i = 0; i < keys; ++i) Preferences::SetIntDeferred("key" + std::to_string(i), i);
  Preferences::Flush();
  int value = 0;
  for (auto _ : state) Preferences::SetInt("Level", ++value);  // one whole save of the file
  state.SetItemsProcessed(state.iterations() * keys);
  state.SetComplexityN(keys);
  Preferences::Reset();
}
BENCHMARK(BM_PreferencesSave)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace fw
