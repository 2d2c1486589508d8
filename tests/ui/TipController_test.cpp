// First-play tips: shown once per player on the level they belong to as a guided move (only the
// lit group takes a press, the rest changes nothing and costs nothing), seen once the taught
// move is made; and the idle hint. Read through the game's state where a player would see it.
#include "ui/TipController.h"
#include "app/GameScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/StateReport.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Storage.h"
#include "progress/TipsSeen.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"
#include "ui/PauseController.h"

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
  static nlohmann::json State() { return nlohmann::json::parse(StateReport()); }
  static Vec2 At(const nlohmann::json& p) { return {p["x"].get<float>(), p["y"].get<float>()}; }
  static bool IsLit(const nlohmann::json& tip, Vec2 screen) {
    for (const auto& b : tip["lit"])
      if (Distance(At(b), screen) < 1.f) return true;
    return false;
  }
  // The taught move: a press on the bubble the fingertip rests on.
  void TapFinger() {
    const nlohmann::json s = State();
    ASSERT_TRUE(s["tip"].is_object() && s["tip"].contains("finger")) << s.dump();
    TapScreen(At(s["tip"]["finger"]));
  }
  std::optional<TempDir> content;
};

// Where nothing may change while a press outside the lit group is dealt with.
struct Board {
  int moves, pops;
  std::vector<Vec2> bubbles;
  static Board Of(const nlohmann::json& s) {
    Board b{s["moves"].get<int>(), s["pops"].get<int>(), {}};
    for (const auto& e : s["bubbles"]) b.bubbles.push_back({e["x"].get<float>(), e["y"].get<float>()});
    return b;
  }
};

TEST_F(Tips, ShownOnItsLevelUntilTheTaughtMoveThenNeverAgainForThisPlayer) {
  StartGame(kPlainLevel, content->Path());
  PressPlay();
  ASSERT_TRUE(WaitForTip());
  TipController* tc = Controller();
  ASSERT_NE(tc->ShownTip(), nullptr);
  EXPECT_EQ(tc->ShownTip()->id, "pop");
  EXPECT_EQ(tc->cardText->text, "Tap two or more touching bubbles alike");
  EXPECT_TRUE(tc->card->ActiveInHierarchy());
  EXPECT_FALSE(TipsSeen::Seen("pop")) << "not seen before the move is made";

  // Not made: the level is played again, and the tip is back.
  TapScreen({2, 2});
  Scenes::Load("Game");
  Frames(1);
  PressPlay();
  ASSERT_TRUE(WaitForTip()) << "a missed tap used the tip up";

  const int moves = MovesLeft();
  TapFinger();
  EXPECT_FALSE(Controller()->Showing());
  EXPECT_FALSE(Controller()->card->ActiveInHierarchy());
  EXPECT_EQ(MovesLeft(), moves - 1);
  EXPECT_TRUE(TipsSeen::Seen("pop"));
  std::string text = *Files::ReadAll(TipsSeen::FilePath());
  EXPECT_EQ(text, "{\"seen\":[\"pop\"]}\n");

  // The same level again for the same player: no tip.
  Scenes::Load("Game");
  Frames(1);
  PressPlay();
  EXPECT_FALSE(WaitForTip());
}

// The guided move: the board dimmed but for the lit group, the fingertip on it. A press
// anywhere else changes nothing and costs nothing, and neither it nor a pause uses the tip up.
TEST_F(Tips, AGuidedMoveTakesOnlyTheLitGroupAndComesBackAfterAMissAndAPause) {
  StartGame(kPlainLevel, content->Path());
  PressPlay();
  ASSERT_TRUE(WaitForTip());
  for (int i = 0; i < 10 * 60 && !BuiltScene().game->bubbleController->IsSettled(); ++i) Frames(1);
  nlohmann::json s = State();
  const nlohmann::json& tip = s["tip"];
  ASSERT_TRUE(tip["guided"].get<bool>()) << s.dump();
  ASSERT_GE(tip["lit"].size(), 2u);
  for (const auto& b : tip["lit"]) EXPECT_EQ(b["kind"], tip["lit"][0]["kind"]) << "one group, one colour";
  // The fingertip rests on the group's highest bubble, not below it.
  ASSERT_TRUE(tip.contains("finger"));
  const Vec2 finger = At(tip["finger"]);
  EXPECT_TRUE(IsLit(tip, finger));
  for (const auto& b : tip["lit"]) EXPECT_GE(At(b).y, finger.y - 0.5f);

  // Presses that miss the lit group: an empty corner, a bubble of another group, a lone bubble.
  std::vector<std::pair<std::string, Vec2>> misses{{"an empty corner", {2, 2}}};
  for (const auto& g : s["groups"])
    if (g["size"].get<int>() >= 2 && !IsLit(tip, At(g))) {
      misses.push_back({"another group", At(g)});
      break;
    }
  for (const auto& b : s["bubbles"]) {
    bool inGroup = IsLit(tip, At(b));
    for (const auto& g : s["groups"]) inGroup = inGroup || Distance(At(g), At(b)) < 1.f;
    if (!inGroup && At(b).y > 0 && At(b).y < Screen::Height()) {
      misses.push_back({"a bubble outside the lit group", At(b)});
      break;
    }
  }
  ASSERT_GE(misses.size(), 2u) << "the board has another group to miss on";
  int missed = 0;
  for (const auto& [what, at] : misses) {
    SCOPED_TRACE(what);
    const Board before = Board::Of(State());
    TapScreen(at);
    const nlohmann::json after = State();
    const Board now = Board::Of(after);
    EXPECT_EQ(now.moves, before.moves);
    EXPECT_EQ(now.pops, before.pops);
    ASSERT_EQ(now.bubbles.size(), before.bubbles.size());
    for (size_t i = 0; i < now.bubbles.size(); ++i)
      EXPECT_LT(Distance(now.bubbles[i], before.bubbles[i]), 3.f);
    ASSERT_TRUE(after["tip"].is_object()) << "a missed press used the tip up";
    EXPECT_TRUE(after["tip"]["guided"].get<bool>());
    EXPECT_EQ(after["tip"]["missed"].get<int>(), ++missed);
  }

  // The pause button stays in reach over the dimmer; the pause hides the guide, and resuming
  // brings it back with nothing spent.
  s = State();
  Vec2 pause{-1, -1};
  for (const auto& b : s["buttons"])
    if (b["name"] == "PauseButton") pause = At(b);
  ASSERT_GE(pause.x, 0) << s.dump();
  const int moves = MovesLeft();
  TapScreen(pause);
  PauseController& pc = *BuiltScene().game->gameUIController->pauseController;
  ASSERT_TRUE(pc.IsPaused()) << "the dimmer took the press on the pause button";
  s = State();
  ASSERT_TRUE(s["tip"].is_object());
  EXPECT_FALSE(s["tip"]["guided"].get<bool>()) << "the guide draws over the pause panel";
  pc.Resume();
  Frames(2);
  s = State();
  ASSERT_TRUE(s["tip"].is_object()) << "the pause used the tip up";
  EXPECT_TRUE(s["tip"]["guided"].get<bool>());
  EXPECT_EQ(MovesLeft(), moves);
  EXPECT_FALSE(TipsSeen::Seen("pop"));

  // The lit group itself: the taught move, one move, down the board's own tap path.
  TapFinger();
  EXPECT_EQ(MovesLeft(), moves - 1);
  EXPECT_FALSE(Controller()->Showing());
  EXPECT_TRUE(TipsSeen::Seen("pop"));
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
  TapFinger();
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

// Each shipped tip lights what its level asks for: the goal's colour on level 2, the padlock's
// colour on level 4, and on level 3 an explosive bubble, so the tip waits until there is one.
TEST_F(Tips, EachShippedTipLightsWhatItsLevelAsksFor) {
  const std::string shipped = std::string(FIZZ_TEST_DIR) + "/../assets";
  struct Case {
    int level;
    const char* id;
    const char* litKind;
  } cases[] = {{2, "merge", "Pink"}, {4, "padlock", "Red"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TearDown();
    SetUp();
    StartGame(c.level, shipped);
    PressPlay();
    ASSERT_TRUE(WaitForTip());
    const nlohmann::json s = State();
    EXPECT_EQ(s["tip"]["id"], c.id);
    ASSERT_FALSE(s["tip"]["lit"].empty());
    for (const auto& b : s["tip"]["lit"]) EXPECT_EQ(b["kind"], c.litKind) << s["tip"].dump();
  }

  TearDown();
  SetUp();
  StartGame(3, shipped);
  PressPlay();
  EXPECT_FALSE(WaitForTip()) << "an explosive tip with no explosive bubble on the board";
  // A merge makes one, by the board's own tap path; then the tip lights that bubble alone.
  nlohmann::json s = State();
  Vec2 merge{-1, -1};
  for (const auto& g : s["groups"])
    if (g["size"].get<int>() >= TipController::kMergeGroup && At(g).y > Screen::Height() * 0.3f)
      merge = At(g);
  ASSERT_GE(merge.x, 0) << "level 3 starts with a group to merge";
  TapScreen(merge);
  ASSERT_TRUE(WaitForTip());
  s = State();
  EXPECT_EQ(s["tip"]["id"], "explosive-goal");
  ASSERT_EQ(s["tip"]["lit"].size(), 1u);
  EXPECT_EQ(s["tip"]["lit"][0]["kind"], "HorizontalExplosive");
}

// The card sits under the bar and the pause button at every shape of window, and the fingertip
// stays on the lit group through a resize and a turn.
TEST_F(Tips, TheCardCoversNoButtonAndTheFingerFollowsAResize) {
  const std::pair<int, int> sizes[] = {{540, 960}, {390, 844},  {720, 1280},
                                       {800, 600}, {1280, 720}, {844, 390}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TearDown();
    SetUp();
    Screen::SetSize(w, h);
    StartGame(kPlainLevel, content->Path());
    PressPlay();
    ASSERT_TRUE(WaitForTip());
    const TipController* tc = Controller();
    const Vec2 card = CanvasPointOf(*tc->card);
    std::vector<UIButton*> buttons;
    World::Get().ForEach([&](const SceneObject& o) {
      buttons.clear();
      o.GetAll(buttons);
      for (const UIButton* b : buttons) {
        if (!b->interactable || !b->Object().ActiveInHierarchy() || b->size.x >= 600) continue;
        const Vec2 at = CanvasPointOf(b->Object()), scale = b->Object().WorldScale();
        const bool apart = std::abs(at.x - card.x) >= (TipCard::kWidth + b->size.x * scale.x) * 0.5f ||
                           std::abs(at.y - card.y) >= (TipCard::kHeight + b->size.y * scale.y) * 0.5f;
        EXPECT_TRUE(apart) << "the card covers " << b->Object().Name();
      }
    });
  }
  // A turn while the guide is up: the fingertip is still on a lit bubble, in the new window.
  for (const auto& [w, h] : {std::pair{844, 390}, std::pair{540, 960}}) {
    Screen::SetSize(w, h);
    Frames(2);
    const nlohmann::json s = State();
    ASSERT_TRUE(s["tip"].is_object() && s["tip"].contains("finger")) << s.dump();
    EXPECT_TRUE(IsLit(s["tip"], At(s["tip"]["finger"])));
    const Vec2 finger = At(s["tip"]["finger"]);
    EXPECT_TRUE(finger.x > 0 && finger.x < w && finger.y > 0 && finger.y < h);
  }
}

}  // namespace
}  // namespace fw
