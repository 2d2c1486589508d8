// The content folder the game tests play on (tests/fixtures/content) and the role of each of its
// levels, so that a test names the kind of level it needs instead of a shipped level's number.
#pragma once

#include "support/BuildPaths.h"

namespace fw {

inline const char* const kTestContentDir = FIZZ_TEST_CONTENT;

// One basin with three colours and a single level goal: what StartGame() plays.
inline constexpr int kPlainLevel = 1;
// One colour only, so the autoplay player wins with its first tap; the next level is one too.
inline constexpr int kQuickWinLevel = 2;
// A shelf whose one padlock asks for Red 10, over a basin; Blue is the level goal.
inline constexpr int kPadlockLevel = 4;
// One basin with two drop objects to bring down.
inline constexpr int kDropObjectLevel = 5;
// Twin (padlocks Red 8 and Yellow 8) over a shelf (Green) over a basin, all 16 high.
inline constexpr int kThreeMapLevel = 6;
// A shelf (padlock Red 10) over a basin, with two drop objects that fall through both; Blue 12.
inline constexpr int kTwoMapDropLevel = 7;

}  // namespace fw
