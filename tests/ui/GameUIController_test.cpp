// The HUD and its panel against a real HUD tree: slots bound to level goals, the label that
// follows the flying bubbles, the two panels, and the press that ends a play.
#include "ui/GameUIController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFrames.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/CameraController.h"
#include "levels/Goal.h"
#include "levels/LevelData.h"
#include "pool/PoolingManager.h"
#include "ui/CurtainBuilder.h"
#include "ui/GoalUI.h"
#include "ui/HudBuilder.h"
#include "ui/LoadingManager.h"

namespace fw {
namespace {

using testing::Frames;
using testing::Seconds;

// Shown needs every parent active as well, while ActiveSelf reads only the object's own flag. A
// slot's tick can therefore be active in itself and still not be Shown because its slot is off. A
// null component counts as false in both.
bool Shown(const Component* c) { return c && c->Object().ActiveInHierarchy(); }
bool ActiveSelf(const Component* c) { return c && c->Object().ActiveSelf(); }

// Each test gets a HUD from BuildHud, joined by hand to a game manager, an input manager and a
// camera. The pool and the curtain are not joined here; the one test that reloads the scene
// supplies them itself.
class GameUIControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetEngine();
    World& w = World::Get();
    w.BeginBuild();
    // The game manager's object stays inactive: only its references are wanted, not a play.
    SceneObject& gmNode = w.Create("GameManager");
    gmNode.SetActive(false);
    gm = &gmNode.Add<GameManager>();
    input = &gmNode.Add<InputManager>();
    SceneObject& cameraNode = w.Create("Main Camera");
    cameraNode.SetPosition({0, 20, -10});
    cameraNode.Add<Camera>();
    camera = &cameraNode.Add<CameraController>();
    w.EndBuild();
    hud = &BuildHud();
    gm->inputManager = input;
    gm->gameUIController = hud;
    gm->cameraController = camera;
    hud->inputManager = input;
    // The input manager holds a pointer into the game manager's play, so both work on one state
    // and a test that sets gm->play sets it for input too.
    input->play = &gm->play;
    hud->cameraController = camera;
  }
  void TearDown() override { testing::ResetEngine(); }

  // The order of the goals given here is the order in which SetLevelIdentities binds them to
  // slots. The level's own number is fixed at 7, so a label that shows the number passed to
  // SetLevelIdentities can be told from one that shows the asset's.
  LevelData Level(std::vector<std::pair<GoalType, int>> goals, int moves = 12) {
    GoalList list;
    for (auto [type, score] : goals) list.push_back(std::make_shared<Goal>(type, score));
    return LevelData(7, moves, std::move(list), {});
  }
  // The at() call throws on an index past the last slot, so a wrong index fails the test instead
  // of reading beyond the vector.
  GoalUI& HudSlot(size_t i) { return *hud->goalUIs.at(i).Get(); }
  GoalUI& PanelSlot(size_t i) { return *hud->panelGoalUIs.at(i).Get(); }

  GameManager* gm = nullptr;
  InputManager* input = nullptr;
  CameraController* camera = nullptr;
  GameUIController* hud = nullptr;
};

TEST_F(GameUIControllerTest, SceneStartsWithThePanelShutAndEverySlotHidden) {
  // A shut panel is one scaled to zero, so the check reads its scale and not its active flag.
  EXPECT_EQ(hud->gamePanel.Get()->LocalScale().x, 0.f);
  EXPECT_FALSE(ActiveSelf(hud->inputDisabler.Get()));
  ASSERT_EQ(hud->goalUIs.size(), size_t(kHudGoalSlots));
  ASSERT_EQ(hud->panelGoalUIs.size(), size_t(kHudGoalSlots));
  for (int i = 0; i < kHudGoalSlots; ++i) {
    for (GoalUI* slot : {&HudSlot(i), &PanelSlot(i)}) {
      EXPECT_FALSE(slot->Object().ActiveSelf());
      EXPECT_FALSE(ActiveSelf(slot->completedImage.Get()));
      EXPECT_TRUE(ActiveSelf(slot->scoreText.Get()));
      EXPECT_FALSE(slot->inUse);
    }
  }
}

TEST_F(GameUIControllerTest, LevelIdentitiesFillLabelsAndBindSlotsInOrder) {
  gm->play.movesLeft = 12;
  LevelData level = Level({{GoalType::Red, 5}, {GoalType::DropObject, 2}});
  hud->SetLevelIdentities(level, 31);  // the player's number, not the asset's 7
  // A slot writes its score through a scheduled SetScore call, so the labels are read only after a
  // frame has run.
  Frames(1);
  EXPECT_EQ(hud->levelText->text, "31");
  EXPECT_EQ(hud->levelTextInGamePanel->text, "Level 31");
  EXPECT_EQ(hud->moveText->text, "12");
  EXPECT_TRUE(HudSlot(0).inUse);
  EXPECT_EQ(HudSlot(0).scoreText->text, "5");
  EXPECT_EQ(HudSlot(1).scoreText->text, "2");
  EXPECT_EQ(HudSlot(0).GetSprite(), hud->GetGoalSprite(GoalType::Red));
  EXPECT_FALSE(HudSlot(2).Object().ActiveSelf());
  EXPECT_EQ(level.GetGoals()[0]->GetListenerTransform(), HudSlot(0).Object().Handle())
      << "popped bubbles fly to the slot";
  EXPECT_EQ(hud->goals.at(GoalType::DropObject).Get(), &HudSlot(1));
}

// A goal of 0 is met before play starts. Binding it drops the listener and the flight target at
// once, but the tick waits for the pending SetScore, so the checks before and after Frames(1)
// differ on purpose. Blue, with 4 to go, keeps its listener.
TEST_F(GameUIControllerTest, GoalAlreadyMetWhenBoundDetachesAndShowsTheTickOnceSetScoreRuns) {
  LevelData level = Level({{GoalType::Red, 0}, {GoalType::Blue, 4}});
  hud->SetLevelIdentities(level, 1);
  const std::shared_ptr<Goal>& met = level.GetGoals()[0];
  EXPECT_FALSE(met->HasAnyListeners());
  EXPECT_FALSE(met->GetListenerTransform());
  EXPECT_FALSE(ActiveSelf(HudSlot(0).completedImage.Get())) << "shown by the scheduled call, not at once";
  EXPECT_TRUE(HudSlot(0).IsCallPending("SetScore"));
  Frames(1);
  EXPECT_TRUE(Shown(HudSlot(0).completedImage.Get()));
  EXPECT_FALSE(ActiveSelf(HudSlot(0).scoreText.Get()));
  // One more pop on the met goal must leave its score at 0, not take it to -1.
  met->UpdateScore(GoalType::Red, 0);
  EXPECT_EQ(met->score, 0);
  EXPECT_FALSE(met->IsCompleted())
      << "the slot let go of it at once: nothing listens, so nothing completes it";
  EXPECT_TRUE(level.GetGoals()[1]->HasAnyListeners());
}

// The goal's score falls with each pop, but the label waits for the longest flight of the frame.
// Three pops on 10 leave 7, and the label must go straight there without showing 9 or 8.
TEST_F(GameUIControllerTest, ThreePopsInOneFrameChangeTheLabelOnceWhenTheLastBubbleLands) {
  LevelData level = Level({{GoalType::Green, 10}});
  hud->SetLevelIdentities(level, 1);
  Frames(1);
  const std::shared_ptr<Goal>& goal = level.GetGoals()[0];
  UIText& label = *HudSlot(0).scoreText.Get();
  ASSERT_EQ(label.text, "10");
  for (float flight : {0.2f, 0.3f, 0.8f}) goal->UpdateScore(GoalType::Green, flight);
  // Every change of the text is recorded, so an intermediate value shown for even one frame would
  // appear in the list and fail the final comparison.
  std::vector<std::string> seen{label.text};
  for (int f = 0; f < testing::FramesFor(1.5f); ++f) {
    Frames(1);
    if (label.text != seen.back()) seen.push_back(label.text);
    // By 0.7 s the flights of 0.2 and 0.3 s have landed and the one of 0.8 s has not, so a label
    // that followed each bubble would already have changed.
    if (f == testing::FramesFor(0.7f)) {
      EXPECT_EQ(label.text, "10") << "earlier flights do not show";
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "7"}));
}

TEST_F(GameUIControllerTest, GameOverPanelShowsTheResultAndTheGoalsLeft) {
  struct Case {
    bool won;
    const char* message;
    const char* button;
    // The red goal starts at 6, and this is what must remain of it when the panel opens: 0 makes
    // six pops, 4 makes two.
    int redLeft;
  } cases[] = {
      {true, "Level Completed!", "NEXT", 0},
      {false, "Out of Moves!", "RETRY", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Both cases run inside one test, so the engine and the HUD are rebuilt by hand. Otherwise the
    // second case would start with the bar hidden and the panel open from the first.
    TearDown();
    SetUp();
    LevelData level = Level({{GoalType::Red, 6}, {GoalType::Blue, 1}});
    hud->SetLevelIdentities(level, 3);
    hud->SetActiveStartPanel(true);
    Seconds(0.5f);
    // These flights last 0.1 s, so the wait of 0.5 s below lets them all land before the game-over
    // panel copies the goals' state.
    for (int i = 0; i < 6 - c.redLeft; ++i) level.GetGoals()[0]->UpdateScore(GoalType::Red, 0.1f);
    level.GetGoals()[1]->UpdateScore(GoalType::Blue, 0.1f);
    Seconds(0.5f);

    hud->SetActiveGameOverPanel(true, c.won);
    Seconds(0.3f);
    EXPECT_EQ(hud->messageText->text, c.message);
    EXPECT_EQ(hud->playButtonText->text, c.button);
    EXPECT_FALSE(hud->upperBar.Get()->ActiveSelf());
    EXPECT_FLOAT_EQ(hud->gamePanel.Get()->LocalScale().x, 1.f);
    EXPECT_TRUE(ActiveSelf(hud->inputDisabler.Get()));
    EXPECT_FLOAT_EQ(hud->inputDisabler->color.a, 0.5f);
    EXPECT_TRUE(Shown(PanelSlot(1).completedImage.Get())) << "a met goal shows its tick";
    // Red shows its tick only in the won case; in the lost one its panel slot shows the 4 still to
    // go.
    EXPECT_EQ(Shown(PanelSlot(0).completedImage.Get()), c.redLeft == 0);
    if (c.redLeft > 0) {
      EXPECT_EQ(PanelSlot(0).scoreText->text, std::to_string(c.redLeft));
    }
    EXPECT_EQ(PanelSlot(0).GetSprite(), HudSlot(0).GetSprite());
    EXPECT_FALSE(PanelSlot(2).Object().ActiveSelf()) << "slots beyond the goals stay as the scene left them";
    EXPECT_FALSE(PanelSlot(3).Object().ActiveSelf());
  }
}

// A fade-out ends by switching the disabler off. Opening it again 0.1 s into that fade must cancel
// that ending too, or the disabler would vanish while it should block input. The closing step
// shows that a fade-out is over within 0.3 s, so the 0.5 s wait is long enough for a leftover
// ending to show itself.
TEST_F(GameUIControllerTest, DisablerOpenedDuringItsFadeOutStaysOnAndFadesToHalf) {
  hud->SetActiveInputDisabler(true);
  Seconds(0.3f);
  hud->SetActiveInputDisabler(false);
  Seconds(0.1f);
  hud->SetActiveInputDisabler(true);
  Seconds(0.5f);
  EXPECT_TRUE(ActiveSelf(hud->inputDisabler.Get()));
  EXPECT_FLOAT_EQ(hud->inputDisabler->color.a, 0.5f);
  hud->SetActiveInputDisabler(false);
  Seconds(0.3f);
  EXPECT_FALSE(ActiveSelf(hud->inputDisabler.Get()));
  EXPECT_FLOAT_EQ(hud->inputDisabler->color.a, 0.f);
}

TEST_F(GameUIControllerTest, NextRunsThePlayHandlerThenPlayAndThePoolsEmptyBeforeTheReload) {
  int builds = 0;
  // The scene registered here only counts its builds, which tells when the reload happens and how
  // often.
  Scenes::Register("Game", [&] { ++builds; });
  World::Get().BeginBuild();
  PoolingManagerDef pools_def;
  // The same name must stand in the definition and in the registration, since it is how the pools
  // find the effect to create.
  pools_def.popEffectTemplate = "GameOverTestEffect";
  World::RegisterTemplate(pools_def.popEffectTemplate,
                          [](World& w) -> SceneObject& { return w.Create("PopEffect"); });
  PoolingManager& pools = World::Get().Create("PoolingManager").Add<PoolingManager>(pools_def);
  hud->pool = &pools;  // the scene's builder hands the HUD its pools
  World::Get().EndBuild();
  hud->curtain = &BuildCurtain();                         // and the curtain it reloads behind
  pools.GetPopEffectFromPool({0, 0})->KeepAcrossLoads();  // an effect still playing when the game ends

  LevelData level = Level({{GoalType::Red, 3}});
  hud->SetLevelIdentities(level, 2);
  hud->SetActiveStartPanel(true);
  Seconds(0.3f);
  UIButton& button = *hud->playButton.Get();
  button.Click();  // PLAY
  EXPECT_TRUE(input->IsActive());
  // Six seconds let the opening movement finish, so camera tweens found after NEXT come from the
  // second press. Input is then switched off for the same reason: only the PLAY handler running
  // again can turn it back on.
  Seconds(6);
  input->SetActive(false);
  const int playsBefore = SessionStats::Get().playsEnded;

  hud->SetActiveGameOverPanel(true, true);
  Seconds(0.3f);
  // The start panel added one listener and the game-over panel another to the same button. NEXT
  // therefore runs both, in the order they were added.
  EXPECT_EQ(button.ListenerCount(), 2u) << "listeners are only ever added";
  button.Click();  // NEXT
  EXPECT_TRUE(input->IsActive()) << "the PLAY handler ran";
  EXPECT_GT(Tweens::CountFor(camera->Object()), 0) << "the opening movement starts again";
  EXPECT_TRUE(hud->curtain->IsLoading()) << "and then Play";
  EXPECT_EQ(SessionStats::Get().playsEnded, playsBefore + 1);
  // The curtain is already loading, so this press must not count a second ended play.
  button.Click();  // a second press while the curtain closes
  EXPECT_EQ(SessionStats::Get().playsEnded, playsBefore + 1);

  // The two waits end at 0.7 s and 0.8 s after the press, on either side of the 0.75 s at which
  // the pools are emptied. The build count stays 0 at both, which proves the order: effects return
  // first, the scene goes later.
  Seconds(0.7f);
  EXPECT_EQ(pools.PopEffects().size(), 1u);
  EXPECT_EQ(builds, 0);
  Seconds(0.1f);
  EXPECT_TRUE(pools.PopEffects().empty()) << "back in its pool 0.75 s after the press";
  EXPECT_EQ(pools.AvailablePopEffects().size(), 1u);
  EXPECT_EQ(builds, 0) << "the scene is still there";
  // Time enough for the curtain to close and the load to run. A count of 1 also shows that the
  // second press started no load of its own.
  Seconds(3);
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace fw
