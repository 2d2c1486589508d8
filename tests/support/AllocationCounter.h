// Counts every heap allocation of the process: malloc, calloc, realloc and the aligned forms,
// so what operator new takes, and what Box2D, SDL and the C library take, are all seen. The
// tests and the benchmarks link it; the game never does.
#pragma once

namespace fw {

// Allocations made so far, by every thread.
long AllocationCount();
// Of those, the ones Box2D's step made because its own fixed stack (100 KB in the library as
// packaged) was full: the library takes the rest of a large island's room from the heap.
// Told apart only while watching (it looks at the caller of every allocation).
long Box2DStackAllocationCount();
void WatchAllocations(bool on);
// Whether a sanitizer's allocator is counted (through its hook) instead of the C library's.
bool SanitizerAllocator();
// Diagnosis (FIZZ_ALLOC_TRACE set): note the call chains of allocations while on, then print
// them; a report covers what was noted since the last one.
void TraceAllocations(bool on);
void ReportAllocationSites();

}  // namespace fw
