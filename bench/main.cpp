// The benchmarks' binary. With no arguments of its own it runs the Google Benchmark suite;
// --figures runs the performance figures and prints their table instead (exit status 1 when a
// figure misses its budget), and with --smoke only checks that the figures come out right (see
// Figures.h); --startup-baseline is the bare process the start-up is set against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Figures.h"
#include "StartupProbe.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) fw::bench::SetSmoke(true);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--startup-baseline") == 0) return fw::bench::StartupBaseline();
    if (std::strncmp(argv[i], "--figures", 9) == 0) {
      const char* eq = std::strchr(argv[i], '=');
      return fw::bench::RunFigures(eq ? std::string(eq + 1) : std::string()) ? 0 : 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
