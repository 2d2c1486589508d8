// The replaced global operator new and delete of the benchmarks' binary. The array and
// nothrow forms of the standard library call these, so they are counted too.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

// Counting every allocation of the process: new and delete are replaced as a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fw::bench {
long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace fw::bench
