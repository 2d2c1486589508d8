#include "progress/LevelChoice.h"

#include "platform/Storage.h"
#include "progress/UserDataController.h"

namespace fw {
namespace {
std::optional<int>& Choice() {
  static std::optional<int> chosen;
  return chosen;
}
}  // namespace

void LevelChoice::Choose(int level) {
  if (level < 1 || level > UserDataController::kMaxLevel ||
      level == UserDataController::GetRecentlyUnlockedLevel())
    Choice().reset();
  else
    Choice() = level;
}

std::optional<int> LevelChoice::Chosen() { return Choice(); }
void LevelChoice::Clear() { Choice().reset(); }

int LevelChoice::LevelToPlay() {
  return Choice() ? *Choice() : UserDataController::GetRecentlyUnlockedLevel();
}

void LevelChoice::AfterWin(int level, int frontierBefore) {
  if (Preferences::GetInt(UserDataController::kLevelKey, 1) < frontierBefore)
    Preferences::SetIntDeferred(UserDataController::kLevelKey, frontierBefore);
  // NEXT after a replay goes where the stored level says, the frontier, as after any win.
  (void)level;
  Choice().reset();
}

}  // namespace fw
