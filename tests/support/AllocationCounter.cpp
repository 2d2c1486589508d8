// The allocation counter of the tests' and the benchmarks' binaries. In a plain build the
// binary defines malloc and its kin, which the dynamic linker then binds for every library of
// the process too (libstdc++'s operator new, Box2D, SDL), and hands each call to the C library's
// own allocator. A sanitizer build must keep the sanitizer's allocator, which checks every
// access: there the count comes from the sanitizer's own allocation hook instead, which sees
// the same calls. With FIZZ_ALLOC_TRACE set, TraceAllocations(true) also notes where each
// allocation came from and ReportAllocationSites prints the most frequent call chains
// (addresses in the binary, for addr2line -f -C -e; a library's frames by its name and symbol).
#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FIZZ_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FIZZ_SANITIZER_ALLOCATOR 1
#endif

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
std::atomic<bool> gTracing{false};
thread_local bool gInTrace = false;

void Note() {
  if (!gTracing.load(std::memory_order_relaxed) || gInTrace) return;
  gInTrace = true;  // backtrace allocates the first time it runs
  void* frames[kDepth + 3];
  const int skip = 1;  // Note itself
  const int n = backtrace(frames, kDepth + skip) - skip;
  if (n > 0) {
    int i = 0;
    for (; i < gSiteCount; ++i) {
      if (gSites[i].depth != n) continue;
      bool same = true;
      for (int k = 0; k < n && same; ++k) same = gSites[i].frames[k] == frames[k + skip];
      if (same) break;
    }
    if (i == gSiteCount && gSiteCount < kMaxSites) {
      gSites[i].depth = n;
      for (int k = 0; k < n; ++k) gSites[i].frames[k] = frames[k + skip];
      gSites[i].count = 0;
      ++gSiteCount;
    }
    if (i < gSiteCount) ++gSites[i].count;
  }
  gInTrace = false;
}

// Box2D steps from a stack of its own, fixed in size when the library is built; a step whose
// islands need more takes the rest from the heap. That is told apart, so the game's own
// allocations can be held at none while the library's are reported.
std::atomic<long> gBox2DStack{0};
std::atomic<bool> gWatching{false};
thread_local bool gInLook = false;

bool FromBox2DStack() {
  if (!gWatching.load(std::memory_order_relaxed) || gInLook) return false;
  gInLook = true;
  void* frames[6];
  const int n = backtrace(frames, 6);
  bool found = false;
  for (int k = 1; k < n && !found; ++k) {
    Dl_info at{};
    found = dladdr(frames[k], &at) && at.dli_sname &&
            std::strcmp(at.dli_sname, "_ZN16b2StackAllocator8AllocateEi") == 0;
  }
  gInLook = false;
  return found;
}

void Counted() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (FromBox2DStack()) gBox2DStack.fetch_add(1, std::memory_order_relaxed);
  Note();
}
}  // namespace

#ifdef FIZZ_SANITIZER_ALLOCATOR

// The sanitizers' public interface (sanitizer/allocator_interface.h), declared here since not
// every compiler ships the header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, size_t) { Counted(); }
void OnFree(const volatile void*) {}
// Installed before main, so the first test already counts.
[[maybe_unused]] const int kHooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace

#else

// The C library's own allocator, under the names it exports for a replacement to call.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) {
  Counted();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Counted();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  if (p && size == 0) {  // a free, not an allocation
    __libc_free(p);
    return nullptr;
  }
  Counted();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t size) {
  Counted();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Counted();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  Counted();
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

#endif

namespace fw {

long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
long Box2DStackAllocationCount() { return gBox2DStack.load(std::memory_order_relaxed); }
void WatchAllocations(bool on) { gWatching.store(on, std::memory_order_relaxed); }

bool SanitizerAllocator() {
#ifdef FIZZ_SANITIZER_ALLOCATOR
  return true;
#else
  return false;
#endif
}

void TraceAllocations(bool on) {
  static const bool wanted = std::getenv("FIZZ_ALLOC_TRACE") != nullptr;
  gTracing.store(on && wanted, std::memory_order_relaxed);
}

void ReportAllocationSites() {
  if (gSiteCount == 0) return;
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&ReportAllocationSites), &self);
  const auto base = reinterpret_cast<uintptr_t>(self.dli_fbase);
  for (int round = 0; round < 200; ++round) {
    int best = -1;
    for (int i = 0; i < gSiteCount; ++i)
      if (gSites[i].count > 0 && (best < 0 || gSites[i].count > gSites[best].count)) best = i;
    if (best < 0) break;
    std::fprintf(stderr, "alloc site x%ld:", gSites[best].count);
    for (int k = 0; k < gSites[best].depth; ++k) {
      // A frame in another library: its name and the exported symbol before it, if any.
      Dl_info at{};
      if (dladdr(gSites[best].frames[k], &at) && at.dli_fbase != self.dli_fbase && at.dli_fname) {
        const char* name = std::strrchr(at.dli_fname, '/');
        std::fprintf(stderr, " %s:%s", name ? name + 1 : at.dli_fname, at.dli_sname ? at.dli_sname : "?");
        continue;
      }
      std::fprintf(stderr, " 0x%lx",
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(gSites[best].frames[k]) - base));
    }
    std::fprintf(stderr, "\n");
    gSites[best].count = -gSites[best].count;
  }
  gSiteCount = 0;  // the next report covers what comes after this one
}

void ForgetAllocationSites() { gSiteCount = 0; }

}  // namespace fw
