// First-play tips: shown once per player on the level they belong to, dismissed by the first
// press, which still reaches the board once; and the idle hint.
#include "ui/TipController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameManager.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Storage.h"
#include "progress/TipsSeen.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

class Tips : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    content.emplace("fizz-tips-content");
    fs::copy(kTestContentDir, content->Path(), fs::copy_options::recursive);
    std::ofstream(content->Path() + "/tips.json")
        << R"({"tips": [{"id": "pop", "level": 1, "text": "Tap two or more touching bubbles alike"}]})";
  }
  TipController* Controller() {
    SceneObject* node = World::Get().Find("TipHints");
    return node ? node->Get<TipController>() : nullptr;
  }
  // Plays on until the tip is up (or a few seconds went by without it).
  bool WaitForTip() {
    for (int i = 0; i < 6 * 60; ++i) {
      if (Controller() && Controller()->Showing()) return true;
      Frames(1);
    }
    return false;
  }
  void TapScreen(Vec2 screen) {
    Pointer::QueueTap(screen);
    Frames(3);
  }
  std::optional<TempDir> content;
};

TEST_F(Tips, ShownOnItsLevelOnceThenNeverAgainForThisPlayer) {
  StartGame(kPlainLevel, content->Path());
  PressPlay();
  ASSERT_TRUE(WaitForTip());
  TipController* tc = Controller();
  ASSERT_NE(tc->ShownTip(), nullptr);
  EXPECT_EQ(tc->ShownTip()->id, "pop");
  EXPECT_EQ(tc->cardText->text, "Tap two or more touching bubbles alike");
  EXPECT_TRUE(tc->card->ActiveInHierarchy());
  ASSERT_TRUE(tc->hand->ActiveInHierarchy()) << "the board has groups to point at";
  const Vec2 hand = CanvasPointOf(*tc->hand), canvas = World::CanvasSize();
  EXPECT_TRUE(hand.x > 0 && hand.x < canvas.x && hand.y > 0 && hand.y < canvas.y);
  EXPECT_FALSE(TipsSeen::Seen("pop")) << "not seen before it is dismissed";

  // A press where no bubble is: it dismisses the tip and costs nothing.
  const int moves = MovesLeft();
  TapScreen({2, 2});
  EXPECT_FALSE(tc->Showing());
  EXPECT_FALSE(tc->card->ActiveInHierarchy());
  EXPECT_EQ(MovesLeft(), moves);
  EXPECT_TRUE(TipsSeen::Seen("pop"));
  std::string text = *Files::ReadAll(TipsSeen::FilePath());
  EXPECT_EQ(text, "{\"seen\":[\"pop\"]}\n");

  // The same level again for the same player: no tip.
  Scenes::Load("Game");
  Frames(1);
  PressPlay();
  EXPECT_FALSE(WaitForTip());
}

TEST_F(Tips, ThePressThatDismissesOnTheGroupCollectsItForOneMove) {
  StartGame(kPlainLevel, content->Path());
  PressPlay();
  ASSERT_TRUE(WaitForTip());
  const std::optional<Vec2> target = Controller()->FindTarget(TipTarget::Group);
  ASSERT_TRUE(target);
  const int moves = MovesLeft();
  TapScreen(Camera::Main()->WorldToScreen(*target));
  EXPECT_FALSE(Controller()->Showing());
  EXPECT_EQ(MovesLeft(), moves - 1) << "one press, one move: neither lost nor counted twice";
}

TEST_F(Tips, OtherLevelsAndADamagedListStillPlay) {
  // A list that cannot be read is moved aside, and the tip shows again: nothing is lost but a tip.
  std::ofstream(dataDir + "/tipsSeen.json") << "{\"seen\": [\"pop\"";
  StartGame(kPlainLevel, content->Path());
  PressPlay();
  EXPECT_TRUE(WaitForTip());
  EXPECT_TRUE(fs::exists(dataDir + "/tipsSeen.json.damaged"));
}

TEST_F(Tips, ALevelWithoutATipShowsNone) {
  StartGame(kQuickWinLevel + 5, content->Path());
  PressPlay();
  EXPECT_FALSE(WaitForTip());
}

TEST_F(Tips, AfterAWhileWithoutAPressAGroupPulsesUntilThePlayerTaps) {
  StartGame(kPlainLevel, content->Path());
  PressPlay();
  ASSERT_TRUE(WaitForTip());
  TapScreen({2, 2});
  TipController* tc = Controller();
  EXPECT_FALSE(tc->Hinting());
  // The idle time counts only while the heap rests, and the pour takes a few seconds to.
  int frames = 0;
  for (; frames < 60 * 20 && !tc->Hinting(); ++frames) Frames(1);
  ASSERT_TRUE(tc->Hinting());
  EXPECT_GE(frames, static_cast<int>(TipController::kIdleSeconds * 60));
  EXPECT_GE(Controller()->HintGroup().size(), 2u);
  TapScreen({2, 2});
  EXPECT_FALSE(tc->Hinting());
}

}  // namespace
}  // namespace fw
