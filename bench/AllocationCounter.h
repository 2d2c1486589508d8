// Counts every heap allocation of the process (global operator new is replaced for the
// benchmarks' binary), so a benchmark can tell how many a piece of work makes.
#pragma once

namespace fw::bench {

long AllocationCount();
// Diagnosis (FIZZ_ALLOC_TRACE set): note the call chains of allocations while on, then print them.
void TraceAllocations(bool on);
void ReportAllocationSites();

}  // namespace fw::bench
