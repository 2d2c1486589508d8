// Warm play takes nothing from the heap: no tap, and no whole level from its PLAY to its
// game-over panel, once the pools and the engine's lists have grown to what the play needs.
// Counted at malloc, so Box2D, SDL and the C library are seen as well as operator new
// (support/AllocationCounter.cpp; in a sanitizer build, through the sanitizer's own hook).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/GameScene.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/Log.h"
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
    ASSERT_EQ(counts.allocations.size(), 60u)
        << "the board ran out of taps after " << counts.allocations.size();
    ReportAllocationSites();  // with FIZZ_ALLOC_TRACE set: where they came from
    // Box2D's own too: the library is built with a step stack that holds a full board's
    // island, so nothing of a step goes past it to the heap (told apart when it does).
    EXPECT_EQ(counts.Total(), 0) << counts.inTaps << " in the taps' own frames, " << counts.after
                                 << " after them, " << counts.box2dStack << " of all of them in Box2D's step";
  }
}

struct WholeLevel {
  const char* what;
  int level;
  int moves;            // the moves the play is given; 0: the level's own
  const char* verdict;  // a log line of the play's end
  bool tip = false;     // the level has a tip, seen in the first play
};

const WholeLevel kWholeLevels[] = {
    {"one basin, won", kPlainLevel, 0, "LevelMoves : Level : Level1 ||\u00A0 Moves : "},
    {"one basin, out of moves", kPlainLevel, 3, "LevelFailed : Level : Level1"},
    {"one basin with a tip", kPlainLevel, 0, "LevelCompleted : Level : Level1", true},
    {"drop objects", kDropObjectLevel, 0, "LevelCompleted : Level : Level5"},
    {"a padlock over a basin", kPadlockLevel, 0, "LevelCompleted : Level : Level4"},
    {"three maps with padlocks", kThreeMapLevel, 0, "LevelCompleted : Level : Level6"},
    {"three maps, out of moves on the second", kThreeMapLevel, 4, "nextmap\nLevelFailed : Level : Level6"},
};

TEST_F(Allocations, AWholeWarmLevelTakesNothingFromTheHeap) {
  if (SanitizerAllocator())
    GTEST_SKIP() << "the sanitizers' engine store hands every block to the heap, so use after free is caught";
  for (const WholeLevel& c : kWholeLevels) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::optional<TempDir> content;
    if (c.tip) {
      content.emplace("fizz-tip-content");
      std::filesystem::copy(kTestContentDir, content->Path(), std::filesystem::copy_options::recursive);
      std::ofstream(content->Path() + "/tips.json")
          << R"({"tips": [{"id": "pop", "level": 1, "text": "Tap two or more touching bubbles alike"}]})";
    }
    StartGame(c.level, content ? content->Path() : kTestContentDir);
    auto giveMoves = [&c] {
      if (c.moves > 0) BuiltScene().game->play.movesLeft = c.moves;
    };
    // The first play warms what a play needs; the second, from the start panel's PLAY on, is
    // counted.
    giveMoves();
    ASSERT_TRUE(CountLevelToGameOver().reachedGameOver);
    if (c.tip) {
      ASSERT_TRUE(std::filesystem::exists(dataDir + "/tipsSeen.json")) << "the tip never showed";
    }
    ASSERT_TRUE(PlayAgain(c.level));
    giveMoves();
    ForgetAllocationSites();
    // The log is kept in room set aside here, so that the sink itself takes nothing.
    std::string lines;
    lines.reserve(1 << 16);
    Log::SetSink([&lines](std::string_view line) { lines.append(line).push_back('\n'); });
    const LevelCounts counts = CountLevelToGameOver();
    Log::SetSink([this](std::string_view line) { log.emplace_back(line); });
    ReportAllocationSites();  // with FIZZ_ALLOC_TRACE set: where they came from
    ASSERT_TRUE(counts.reachedGameOver) << "after " << counts.frames << " frames";
    EXPECT_NE(lines.find(c.verdict), std::string::npos) << lines;
    // Box2D's step included, as for the taps above.
    EXPECT_EQ(counts.allocations, 0) << counts.untilDecided << " before the frame that decides the play, "
                                     << counts.box2dStack << " of all of them in Box2D's step";
  }
}

}  // namespace
}  // namespace fw
