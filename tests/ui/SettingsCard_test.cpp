// The settings card of the pause panel, pressed as a player presses it: each switch takes hold
// in the play at once and is kept for the next start; reduced motion leaves no confetti and no
// shake anywhere in the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "obstacles/Padlock.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "progress/Settings.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"
#include "ui/LevelMap.h"
#include "ui/PauseController.h"

namespace fw {
namespace {

class SettingsCard : public GameFixture {
 protected:
  GameManager& Gm() { return *BuiltScene().game; }
  PauseController& Pause() { return *Gm().gameUIController->pauseController; }
  void Press(const Ref<UIButton>& button) {
    ASSERT_TRUE(button.Get());
    ASSERT_TRUE(button->Object().ActiveInHierarchy()) << button->Object().Name() << " is not shown";
    Pointer::QueueTap(Screen::CanvasToScreen(CanvasPointOf(button->Object())));
    Frames(2);
  }
  // Pause, SETTINGS, the given switches, BACK, RESUME: every step a tap on the panel.
  void SetThroughTheCard(bool reducedMotion, bool marksOff) {
    Press(Pause().pauseButton.Get()->Get<UIButton>());
    Seconds(0.3f);
    Press(Pause().settingsButton);
    if (reducedMotion) Press(Pause().motionButton);
    if (marksOff) Press(Pause().marksButton);
    Press(Pause().settingsBackButton);
    Press(Pause().resumeButton);
    Frames(2);
  }
  int Confetti() {
    int n = 0;
    World::Get().ForEach([&](SceneObject& o) { n += o.Name() == "Confetti"; });
    return n;
  }
};

TEST_F(SettingsCard, ReducedMotionLeavesNoConfettiAndNoShake) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    TearDown();
    SetUp();
    StartOnClearBoard();
    SetThroughTheCard(reduced, false);
    ASSERT_EQ(Settings::ReducedMotion(), reduced);
    ASSERT_FALSE(Pause().IsPaused());

    // A lone bubble tapped: the wiggle (the sound answers alone with reduced motion).
    Bubble* lone = Place(BubbleType::Red, {0, 0});
    Place(BubbleType::Blue, {0.9f, 0});
    Gm().bubbleController->CheckBubble(lone, true);
    EXPECT_EQ(Tweens::CountFor(lone->Object()), reduced ? 0 : 1);

    // An explosive bubble: its drawing's wobble; the arrows' slow breathing stays either way.
    Gm().bubbleController->explosiveBubblePosiiton = {-3, 0};
    Gm().bubbleController->CreateExplosiveBubble(4);  // as a merge of four makes it
    ExplosiveBubble* explosive = BuiltScene().pool->ExplosiveBubbles().back().Get();
    EXPECT_EQ(Tweens::CountFor(explosive->spriteRenderer->Object()), reduced ? 0 : 1);
    EXPECT_EQ(Tweens::CountFor(*explosive->directions), 1);

    // The win panel and the card after the last level: the confetti.
    Gm().gameUIController->SetActiveGameOverPanel(true, true);
    Frames(2);
    EXPECT_EQ(Confetti(), reduced ? 0 : 1);
    Gm().gameUIController->ShowAllLevelsCard(40);
    Frames(2);
    EXPECT_EQ(Confetti(), reduced ? 0 : 2);

    // A locked level tapped on the map: its stone's shake (the sound answers alone).
    LevelMapController& map = *Gm().gameUIController->levelMap;
    map.Open();
    Frames(2);
    SceneObject* locked = nullptr;
    for (SceneObject* child : map.content.Get()->Children())
      if (child->Name() == "LevelNode3") locked = child;
    ASSERT_TRUE(locked);
    EXPECT_FALSE(map.Pick(3));
    EXPECT_EQ(Tweens::CountFor(*locked), reduced ? 0 : 1);
  }
}

TEST_F(SettingsCard, TheSwitchesAreKeptAndComeBackOnTheNextStart) {
  StartOnClearBoard();
  SetThroughTheCard(true, true);
  // Two steps down on the volume, pressed on the card.
  Press(Pause().pauseButton.Get()->Get<UIButton>());
  Seconds(0.3f);
  Press(Pause().settingsButton);
  Press(Pause().volumeDownButton);
  Press(Pause().volumeDownButton);
  EXPECT_EQ(Pause().volumeText->text, "80%");
  EXPECT_EQ(Pause().marksText->text, "COLOUR MARKS: OFF");
  EXPECT_EQ(Pause().motionText->text, "REDUCED MOTION: ON");
  EXPECT_FLOAT_EQ(Audio::Volume(), 0.8f);
  EXPECT_TRUE(Pause().IsSettingsOpen());
  EXPECT_FALSE(Pause().resumeButton->Object().ActiveInHierarchy()) << "one card at a time";
  EXPECT_EQ(
      Files::ReadAll(dataDir + "/settings.json").ValueOr(""),
      R"({"sound":true,"allLevelsCardShown":false,"reducedMotion":true,"colourMarks":false,"effectsVolume":0.8})");
  // A resume and a new pause open on the pause card again.
  Pause().Resume();
  Pause().Pause();
  EXPECT_FALSE(Pause().IsSettingsOpen());
  EXPECT_TRUE(Pause().resumeButton->Object().ActiveInHierarchy());

  // The next start reads them back.
  Settings::Reset();
  Audio::SetVolume(1);
  StartGame();
  EXPECT_FLOAT_EQ(Settings::EffectsVolume(), 0.8f);
  EXPECT_FALSE(Settings::ColourMarks());
  EXPECT_TRUE(Settings::ReducedMotion());
  EXPECT_FLOAT_EQ(Audio::Volume(), 0.8f);
}

TEST_F(SettingsCard, TheVolumeStopsAtSilenceAndAtFull) {
  StartOnClearBoard();
  Pause().Pause();
  Pause().OpenSettings();
  for (int i = 0; i < 3; ++i) Pause().VolumeUp();
  EXPECT_EQ(Pause().volumeText->text, "100%");
  for (int i = 0; i < 12; ++i) Pause().VolumeDown();
  EXPECT_EQ(Pause().volumeText->text, "0%");
  EXPECT_EQ(Settings::EffectsVolume(), 0.f) << "ten steps down from full are silence";
  Pause().VolumeUp();
  EXPECT_EQ(Pause().volumeText->text, "10%");
}

TEST_F(SettingsCard, APadlocksMarkFollowsTheSwitch) {
  StartGame(kPadlockLevel);
  PressPlay();
  Seconds(1);
  std::vector<Padlock*> padlocks;
  World::Get().ForEach([&](SceneObject& o) {
    if (auto* p = o.Get<Padlock>(); p && o.ActiveInHierarchy()) padlocks.push_back(p);
  });
  ASSERT_FALSE(padlocks.empty());
  for (Padlock* p : padlocks) {
    ASSERT_TRUE(p->markRenderer);
    EXPECT_EQ(p->markRenderer->Object().ActiveSelf(), p->type != GoalType::Multiple) << "on by default";
  }
  Pause().Pause();
  Pause().OpenSettings();
  Pause().ToggleMarks();
  Pause().Resume();
  Frames(2);
  for (Padlock* p : padlocks) EXPECT_FALSE(p->markRenderer->Object().ActiveSelf());
}

}  // namespace
}  // namespace fw
