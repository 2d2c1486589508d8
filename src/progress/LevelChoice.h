// Which level the next load of the game scene plays. The stored "Level" is the player's
// frontier, the furthest level unlocked, and the app always opens there; a level picked on
// the level map is a run-time choice on top of it that no save ever turns into the frontier.
#pragma once

#include <optional>

namespace fw {

class LevelChoice {
 public:
  // The next loads play `level` (until a win moves on or the choice is cleared). Choosing the
  // frontier itself is no choice: that is what is played anyway.
  static void Choose(int level);
  static std::optional<int> Chosen();
  static void Clear();
  // The chosen level, else the frontier (UserDataController::GetRecentlyUnlockedLevel).
  static int LevelToPlay();
  // After a win of `level` was recorded (which stores level + 1 as "Level"): a frontier that
  // was further on stays there, and the choice is over, so NEXT plays the frontier.
  static void AfterWin(int level, int frontierBefore);
};

}  // namespace fw
