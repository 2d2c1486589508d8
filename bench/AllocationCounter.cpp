// The replaced global operator new and delete of the benchmarks' binary. The array and
// nothrow forms of the standard library call these, so they are counted too. With
// FIZZ_ALLOC_TRACE set, TraceAllocations(true) also notes where each allocation came from and
// ReportAllocationSites prints the most frequent call chains (addresses in the binary, for
// addr2line -f -C -e fizzwhirl_bench).
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};

constexpr int kDepth = 8;
constexpr int kMaxSites = 4096;
struct Site {
  void* frames[kDepth];
  int depth;
  long count;
};
Site gSites[kMaxSites];
int gSiteCount = 0;
bool gTracing = false;
bool gInTrace = false;

void Note() {
  if (!gTracing || gInTrace) return;
  gInTrace = true;
  void* frames[kDepth + 2];
  const int n = backtrace(frames, kDepth + 1) - 1;
  if (n > 0) {
    int i = 0;
    for (; i < gSiteCount; ++i) {
      if (gSites[i].depth != n) continue;
      bool same = true;
      for (int k = 0; k < n && same; ++k) same = gSites[i].frames[k] == frames[k + 1];
      if (same) break;
    }
    if (i == gSiteCount && gSiteCount < kMaxSites) {
      gSites[i].depth = n;
      for (int k = 0; k < n; ++k) gSites[i].frames[k] = frames[k + 1];
      gSites[i].count = 0;
      ++gSiteCount;
    }
    if (i < gSiteCount) ++gSites[i].count;
  }
  gInTrace = false;
}
}  // namespace

// Counting every allocation of the process: new and delete are replaced as a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Note();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fw::bench {

long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void TraceAllocations(bool on) {
  static const bool wanted = std::getenv("FIZZ_ALLOC_TRACE") != nullptr;
  gTracing = on && wanted;
}

void ReportAllocationSites() {
  if (gSiteCount == 0) return;
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&ReportAllocationSites), &self);
  const auto base = reinterpret_cast<uintptr_t>(self.dli_fbase);
  for (int round = 0; round < 25; ++round) {
    int best = -1;
    for (int i = 0; i < gSiteCount; ++i)
      if (gSites[i].count > 0 && (best < 0 || gSites[i].count > gSites[best].count)) best = i;
    if (best < 0) break;
    std::fprintf(stderr, "alloc site x%ld:", gSites[best].count);
    for (int k = 0; k < gSites[best].depth; ++k)
      std::fprintf(stderr, " 0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(gSites[best].frames[k]) - base));
    std::fprintf(stderr, "\n");
    gSites[best].count = -gSites[best].count;
  }
}

}  // namespace fw::bench
