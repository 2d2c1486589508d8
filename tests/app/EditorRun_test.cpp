// The editor in a headless game: an edit on its screen, a play of the draft with the way back,
// the player's files kept out of it, and the bot's verdict from its worker processes.
#include "app/EditorRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/GameScene.h"
#include "art/Art.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"
#include "ui/LevelEditorScreen.h"
#include "ui/LevelMap.h"

namespace fw {
namespace {

class EditorRun : public GameFixture {
 protected:
  void TearDown() override {
    EditorEntry::Open() = nullptr;
    GameFixture::TearDown();
  }
  void OpenOn(int level) {
    GameContentLoad r = LoadGameContent(kTestContentDir);
    ASSERT_TRUE(r.Ok());
    SharedContent() = std::move(r.content);
    RegisterGameArt();
    RegisterGame(SharedContent());
    SetEditorBotBinary(FIZZ_GAME_BINARY);
    SetUpEditor(Options{}, SharedContent(), kTestContentDir);
    ASSERT_TRUE(OpenEditor(level));
    Frames(2);
    ASSERT_EQ(Scenes::ActiveName(), "Editor");
  }
  void Tap(const std::string& name) {
    for (UIButton* b : UIButton::All())
      if (b->Object().Name() == name && b->Object().ActiveInHierarchy()) {
        b->Click();
        Frames(2);
        return;
      }
    FAIL() << "no button " << name;
  }
  // Frames until the scene is `name` (a load behind the curtain takes a few seconds).
  void FramesUntilScene(const std::string& name) {
    for (int i = 0; i < 600 && Scenes::ActiveName() != name; ++i) Frames(1);
    ASSERT_EQ(Scenes::ActiveName(), name);
  }
  const LevelDraft& Draft() { return EditorScreen()->host.editor->Draft(); }
};

TEST_F(EditorRun, ADraftIsPlayedInFilesOfItsOwnAndTheEditorComesBack) {
  OpenOn(kPadlockLevel);
  EXPECT_NE(Preferences::DataDir(), dataDir);
  Tap("Goal0Up");
  EXPECT_EQ(Draft().goals[0].score, 21);
  Tap("PlayButton");
  FramesUntilScene("Game");
  Frames(2);
  ASSERT_NE(BuiltScene().game, nullptr);
  EXPECT_EQ(BuiltScene().game->level, kPadlockLevel);
  EXPECT_EQ(BuiltScene().levels->CurrentLevel()->GetGoals()[0]->score, 21);
  EXPECT_FALSE(Files::Exists(dataDir + "/UserData.json")) << "a draft's play wrote the player's record";

  Tap("EditorReturnButton");
  FramesUntilScene("Editor");
  EXPECT_EQ(Draft().goals[0].score, 21);  // the edits stay over a play

  Tap("BackButton");
  FramesUntilScene("Game");
  Frames(2);
  EXPECT_EQ(Preferences::DataDir(), dataDir);
  // The game plays its own levels again, from the player's own level.
  EXPECT_EQ(BuiltScene().game->level, 1);
  EXPECT_EQ(SharedContent().levelDatabase.GetLevel(kPadlockLevel)->GetGoals()[0]->score, 20);

  // The level map opens it too, on the level the map rings.
  BuiltScene().game->gameUIController->levelMap->Open();
  Frames(2);
  Tap("EditorButton");
  FramesUntilScene("Editor");
  EXPECT_EQ(Draft().level, 1);
  EXPECT_NE(Preferences::DataDir(), dataDir);
}

TEST_F(EditorRun, TheBotGivesItsVerdictOnTheDraft) {
  OpenOn(kQuickWinLevel);
  Tap("BotButton");
  LevelEditorScreen* screen = EditorScreen();
  ASSERT_TRUE(screen->BotRunning());
  for (int i = 0; i < 3000 && screen->BotRunning(); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(screen->Verdict().has_value());
  const BotVerdict& v = *screen->Verdict();
  // The first tap of the quick win level wins: every seeded play, with the moves to spare.
  EXPECT_EQ(v.plays, LevelEditorScreen::kBotPlays);
  EXPECT_EQ(v.wins, v.plays);
  EXPECT_EQ(v.AttemptsPerWin(), 1.0);
  EXPECT_GT(v.bestMovesLeft, 0);
}

}  // namespace
}  // namespace fw
