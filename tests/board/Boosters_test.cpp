// Boosters on a real headless game scene: pressed on their bar, never through the board's tap,
// costing no move and adding no line to the game's log or its analytics.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/LevelManager.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "pool/PoolingManager.h"
#include "progress/BoosterStore.h"
#include "support/GameFixture.h"
#include "ui/BoosterBar.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

class Boosters : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartOnClearBoard();
  }
  BubbleController& Controller() { return *BuiltScene().game->bubbleController; }
  std::string Analytics() const {
    std::ifstream in(dataDir + "/analytics.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  BoosterBar& Bar() { return *BuiltScene().game->gameUIController->Object().Get<BoosterBar>(); }
  UIButton& Button(Booster b) {
    for (BoosterBar::Slot& s : Bar().slots)
      if (s.booster == b) return *s.button.Get();
    throw std::runtime_error("no button");
  }
  // The world point under a button's centre: where a tap that reached the board would land.
  Vec2 UnderButton(Booster b) {
    const Vec2 screen = Screen::CanvasToScreen(Button(b).Object().Position().xy());
    return Camera::Main()->ScreenToWorld(screen);
  }
  void Tap(Booster b) { Pointer::QueueTap(Screen::CanvasToScreen(Button(b).Object().Position().xy())); }
};

TEST_F(Boosters, TheBarShowsOnlyWhileABoosterIsHeld) {
  Frames(2);
  EXPECT_FALSE(Bar().bar.Get()->ActiveSelf()) << "a player without boosters sees the board as it always was";
  BoosterStore::EarnForStars(BoosterStore::kStarsPerBooster);
  Frames(2);
  EXPECT_TRUE(Bar().bar.Get()->ActiveSelf());
  auto alpha = [&](Booster b) { return Button(b).Object().Get<UIImage>()->color.a; };
  EXPECT_EQ(alpha(Booster::Blast), 1.f);
  EXPECT_LT(alpha(Booster::Shuffle), 1.f) << "none held: dimmed";
}

// Each booster pressed on its button over a pair of bubbles: the booster does its work, the
// pair is never collected by the press, no move is taken and nothing is logged or reported.
TEST_F(Boosters, APressIsTheBarsAloneAndCostsNoMove) {
  for (Booster booster : kBoosters) {
    SCOPED_TRACE(BoosterName(booster));
    ClearBoard();
    BoosterStore::Reset();
    BoosterStore::EarnForStars(2 * BoosterStore::kStarsPerBooster);  // one of each
    std::vector<Bubble*> blues, reds;
    for (int i = 0; i < 3; ++i)
      blues.push_back(Place(BubbleType::Blue, {-3.f + 2.f * static_cast<float>(i), -3}));
    for (int i = 0; i < 5; ++i)
      reds.push_back(Place(BubbleType::Red, {-2.f + 0.9f * static_cast<float>(i), 0}));
    const Vec2 under = UnderButton(booster);
    Bubble* pairA = Place(BubbleType::Green, under);
    Bubble* pairB = Place(BubbleType::Green, under + Vec2{0.9f, 0});
    Frames(2);
    const int moves = MovesLeft();
    const size_t lines = log.size();
    const std::string analytics = Analytics();
    const int goalLeft = BuiltScene().levels->CurrentLevel()->GetGoals().front()->score;

    Tap(booster);
    Frames(10);
    EXPECT_EQ(MovesLeft(), moves);
    EXPECT_EQ(log.size(), lines) << "logged: " << (log.size() > lines ? log[lines] : "");
    EXPECT_EQ(Analytics(), analytics);
    EXPECT_EQ(BoosterStore::Counts().Of(booster), 0) << "used once";
    EXPECT_EQ(Files::ReadAll(dataDir + "/boosters.json").ValueOr(""),
              BoosterStore::ToJson(BoosterStore::Counts()));
    EXPECT_TRUE(pairA->bubbleCollider->Enabled() && pairB->bubbleCollider->Enabled())
        << "the press never reached the board";
    if (booster == Booster::Blast) {
      // Blue is the goal in view: every blue bubble goes, and counts for it.
      for (Bubble* b : blues) EXPECT_FALSE(b->bubbleCollider->Enabled());
      for (Bubble* b : reds) EXPECT_TRUE(b->bubbleCollider->Enabled());
      EXPECT_EQ(BuiltScene().levels->CurrentLevel()->GetGoals().front()->score, goalLeft - 3);
    } else {
      // The same bubbles, their colours dealt again in runs: the lone blues now sit in a group.
      for (Bubble* b : blues) EXPECT_TRUE(b->bubbleCollider->Enabled());
      std::vector<BubbleController::Group> groups;
      Controller().FindGroups(groups);
      int largest = 0;
      for (const auto& g : groups) largest = std::max(largest, g.size);
      EXPECT_GE(largest, 3);
    }
    Tap(booster);
    Frames(10);
    EXPECT_EQ(MovesLeft(), moves) << "a press with none left does nothing, and does not fall through";
    EXPECT_TRUE(pairA->bubbleCollider->Enabled() && pairB->bubbleCollider->Enabled());
  }
}

TEST_F(Boosters, NoBoosterWhileAPanelIsUpOrThePlayIsOver) {
  BoosterStore::EarnForStars(BoosterStore::kStarsPerBooster);
  Place(BubbleType::Blue, {0, 0});
  BuiltScene().game->isPaused = true;
  EXPECT_FALSE(Bar().Use(Booster::Blast));
  BuiltScene().game->isPaused = false;
  BuiltScene().game->isGameCompleted = true;
  EXPECT_FALSE(Bar().Use(Booster::Blast));
  BuiltScene().game->isGameCompleted = false;
  EXPECT_EQ(BoosterStore::Counts().blast, 1) << "kept for later";
  EXPECT_TRUE(Bar().Use(Booster::Blast));
}

}  // namespace
}  // namespace fw
