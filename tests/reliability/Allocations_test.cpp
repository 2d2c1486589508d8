// Warm play takes nothing from the heap: no tap, once the pools and the engine's lists have
// grown to what the play needs. Counted at malloc, so Box2D, SDL and the C library are seen as
// well as operator new (support/AllocationCounter.cpp; in a sanitizer build, through the
// sanitizer's own hook).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/AllocationCounter.h"
#include "support/GameFixture.h"
#include "support/WarmPlay.h"

namespace fw {
namespace {

struct Warm {
  const char* what;
  int level;
};

const Warm kLevels[] = {
    {"one basin", kPlainLevel},
    {"drop objects", kDropObjectLevel},
    {"a padlock over a basin", kPadlockLevel},
    {"three maps with padlocks", kThreeMapLevel},
    {"two maps with drop objects", kTwoMapDropLevel},
};

using Allocations = GameFixture;

TEST_F(Allocations, TheCounterSeesMallocAndNew) {
  // Called through volatile pointers: a compiler may drop a pair it can see through.
  void* (*volatile alloc)(size_t) = std::malloc;
  void* (*volatile zeroed)(size_t, size_t) = std::calloc;
  void* (*volatile grow)(void*, size_t) = std::realloc;
  void* (*volatile make)(size_t) = ::operator new;
  void (*volatile release)(void*) = std::free;
  void (*volatile unmake)(void*) = ::operator delete;
  const long before = AllocationCount();
  void* a = alloc(24);
  void* b = zeroed(3, 8);
  b = grow(b, 4096);
  void* c = make(24);
  EXPECT_EQ(AllocationCount() - before, 4);
  release(a);
  release(b);
  unmake(c);
}

TEST_F(Allocations, SixtyWarmTapsTakeNothingFromTheHeap) {
  if (SanitizerAllocator())
    GTEST_SKIP() << "the sanitizers' engine store hands every block to the heap, so use after free is caught";
  for (const Warm& c : kLevels) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StartGame(c.level);
    PressPlay();
    Seconds(5);
    const TapCounts counts = CountWarmTaps(60, 90);
    ASSERT_EQ(counts.allocations.size(), 60u) << "the board ran out of taps after " << counts.allocations.size();
    ReportAllocationSites();  // with FIZZ_ALLOC_TRACE set: where they came from
    // Box2D's step takes what a large island needs past the library's fixed stack from the
    // heap; that goes only with a Box2D built with a larger one. All the rest must be none.
    EXPECT_EQ(counts.Total() - counts.box2dStack, 0)
        << counts.inTaps << " in the taps' own frames, " << counts.after << " after them, " << counts.box2dStack
        << " of all of them in Box2D's step";
  }
}

}  // namespace
}  // namespace fw
