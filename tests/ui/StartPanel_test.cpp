// The start panel shows the top map's padlock goals under the level's goals, on a level of
// several maps only, and only while it is the start panel.
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "core/GameManager.h"
#include "platform/Render.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"
#include "ui/GoalUI.h"

namespace fw {
namespace {

using StartPanel = GameFixture;

int ShownPadlockSlots(GameUIController& hud) {
  int n = 0;
  for (Ref<GoalUI>& ref : hud.padlockGoalUIs)
    if (GoalUI* slot = ref.Get(); slot && slot->Object().ActiveInHierarchy()) ++n;
  return n;
}

TEST_F(StartPanel, ShowsTheTopMapsPadlockGoalsBesideTheLevelsGoals) {
  StartGame(kThreeMapLevel);  // twin (Red 8, Yellow 8) over a shelf over a basin
  Seconds(1);
  GameUIController& hud = *BuiltScene().game->gameUIController;
  ASSERT_NE(hud.padlockGoalRow.Get(), nullptr);
  EXPECT_TRUE(hud.padlockGoalRow.Get()->ActiveInHierarchy());
  ASSERT_EQ(ShownPadlockSlots(hud), 2);
  EXPECT_EQ(hud.padlockGoalUIs[0].Get()->scoreText.Get()->text, "8");
  EXPECT_EQ(hud.padlockGoalUIs[0].Get()->GetSprite(), hud.GetGoalSprite(GoalType::Red));
  EXPECT_EQ(hud.padlockGoalUIs[1].Get()->GetSprite(), hud.GetGoalSprite(GoalType::Yellow));
  EXPECT_FLOAT_EQ(hud.panelGoalRow.Get()->LocalPosition().y, GameUIController::kGoalRowWithPadlocksY);
  PressPlay();
  EXPECT_FALSE(hud.padlockGoalRow.Get()->ActiveSelf()) << "the game-over panel shows the level's goals only";
  EXPECT_FLOAT_EQ(hud.panelGoalRow.Get()->LocalPosition().y, GameUIController::kGoalRowY);
}

TEST_F(StartPanel, ASingleMapLevelShowsNoPadlockRow) {
  StartGame(kPlainLevel);
  Seconds(1);
  GameUIController& hud = *BuiltScene().game->gameUIController;
  EXPECT_FALSE(hud.padlockGoalRow.Get()->ActiveSelf());
  EXPECT_EQ(ShownPadlockSlots(hud), 0);
}

}  // namespace
}  // namespace fw
