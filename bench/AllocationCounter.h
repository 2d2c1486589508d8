// Counts every heap allocation of the process (global operator new is replaced for the
// benchmarks' binary), so a benchmark can tell how many a piece of work makes.
#pragma once

namespace fw::bench {

long AllocationCount();

}  // namespace fw::bench
