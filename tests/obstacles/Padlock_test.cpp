// Padlocks: their look and number by the goals they carry, the number changing when the
// popped bubble arrives, and opening: the chain bursts and play moves on once the map is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "obstacles/ChainCreator.h"
#include "obstacles/Padlock.h"
#include "platform/Render.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

class PadlockTest : public GameFixture {
 protected:
  LevelManager& Levels() { return *BuiltScene().levels; }
  Padlock* PadlockOf(int map, size_t chain) {
    Map* m = Levels().GetMap(map);
    return m && chain < m->GetChains().size() ? m->GetChains()[chain]->GetLinkedPadlock() : nullptr;
  }
  void Pop(GoalType type, int times, float delay = 0) {
    for (int i = 0; i < times; ++i) Levels().UpdateScores.Invoke(type, delay);
  }
  int Logged(const std::string& line) const {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
};

// The shelf on top carries one padlock with the map's Red goal of 10.
TEST_F(PadlockTest, ASingleGoalPadlockShowsItsCountWhenTheBubbleArrives) {
  StartGame(kPadlockLevel);
  Padlock* padlock = PadlockOf(1, 0);
  ASSERT_NE(padlock, nullptr);
  ASSERT_EQ(padlock->GetGoals().size(), 1u);
  EXPECT_EQ(padlock->type, GoalType::Red);
  EXPECT_EQ(padlock->countText->text, "10");

  // Two count-downs 0.1 s apart, each with a 0.5 s flight: the number changes once, when the
  // second bubble arrives, and never shows the count in between.
  std::vector<std::string> shown;
  Pop(GoalType::Red, 1, 0.5f);
  for (int f = 0; f < 6; ++f) {
    Frames(1);
    shown.push_back(padlock->countText->text);
  }
  Pop(GoalType::Red, 1, 0.5f);
  for (int f = 0; f < 40; ++f) {
    Frames(1);
    shown.push_back(padlock->countText->text);
  }
  EXPECT_EQ(padlock->GetGoals()[0]->score, 8);
  const auto changed = std::find(shown.begin(), shown.end(), "8");
  ASSERT_NE(changed, shown.end());
  EXPECT_NEAR(static_cast<float>(changed - shown.begin() + 1) / 60.f, 0.1f + 0.5f, 2.f / 60.f);
  EXPECT_TRUE(std::all_of(shown.begin(), changed, [](const std::string& s) { return s == "10"; }));

  padlock->GetGoals()[0]->score = -3;  // no count shows below zero, whatever the goal holds
  padlock->SetCountText();
  EXPECT_EQ(padlock->countText->text, "0");
}

struct LookCase {
  const char* name;
  std::vector<GoalType> goals;
  bool isFinal;
  GoalType type;
  const char* text;
};

TEST_F(PadlockTest, TheGoalsItCarriesChooseItsLookAndNumber) {
  StartGame();
  ChainCreator& creator = *BuiltScene().game->chainCreator;
  const LookCase cases[] = {
      {"one goal", {GoalType::Red}, false, GoalType::Red, "3"},
      // A lock of several goals, or the final one, keeps the template's text (none).
      {"two goals", {GoalType::Red, GoalType::Blue}, false, GoalType::Multiple, ""},
      {"final", {GoalType::Red}, true, GoalType::Multiple, ""},
      {"final of three",
       {GoalType::Red, GoalType::CrossExplosive, GoalType::Blue},
       true,
       GoalType::Multiple,
       ""},
      {"no look of its own", {GoalType::CrossExplosive}, false, GoalType::CrossExplosive, "3"},
  };
  float y = -4;
  for (const LookCase& k : cases) {
    World& w = World::Get();
    Chain& chain = w.Create("Anchors").Add<Chain>();
    chain.firstChain = &w.Create("a", &chain.Object());
    chain.firstChain->SetPosition({-1, y, 0});
    chain.lastChain = &w.Create("b", &chain.Object());
    chain.lastChain->SetPosition({1, y, 0});
    y += 2;
    creator.CreateChain(&chain);
    Padlock* padlock = chain.GetLinkedPadlock();
    ASSERT_NE(padlock, nullptr);
    GoalList goals;
    for (GoalType t : k.goals) goals.push_back(std::make_shared<Goal>(t, 3));
    padlock->SetGoal(goals, k.isFinal);
    EXPECT_EQ(padlock->type, k.type) << k.name;
    EXPECT_EQ(padlock->countText->text, k.text) << k.name;
    ASSERT_EQ(padlock->GetGoals().size(), goals.size());
    for (size_t i = 0; i < goals.size(); ++i)
      EXPECT_EQ(padlock->GetGoals()[i], goals[i]) << "the same goal objects";
    if (k.type == GoalType::Multiple) {
      // Counting down never gives it a number of its own.
      goals[0]->score = 1;
      padlock->SetCountText();
      EXPECT_EQ(padlock->countText->text, "") << k.name;
    }
    const PadlockAssets& look = creator.GetPadlockAsset(k.type);
    EXPECT_EQ(padlock->spriteRenderer->sprite, look.GetPadlockSprite()) << k.name;
    EXPECT_EQ(padlock->countText->color, look.GetPadlockTextColor()) << k.name;
  }
  EXPECT_EQ(&creator.GetPadlockAsset(GoalType::CrossExplosive), &creator.padlockAssets.back())
      << "a goal type without an entry takes the last one";
}

TEST_F(PadlockTest, OpeningThePadlockThatCompletesAMapMovesPlayOnOnce) {
  StartGame(kPadlockLevel);
  Padlock* padlock = PadlockOf(1, 0);
  ASSERT_NE(padlock, nullptr);
  Chain* chain = padlock->linkedChain;
  const std::vector<ObjRef> pieces = chain->pieces;
  Pop(GoalType::Red, 9);
  EXPECT_TRUE(padlock->Object().ActiveSelf());
  EXPECT_EQ(Levels().NextMapCalls(), 0);
  Pop(GoalType::Red, 1);
  EXPECT_FALSE(padlock->Object().ActiveSelf()) << "it disappears at once";
  EXPECT_EQ(Levels().NextMapCalls(), 1);
  EXPECT_EQ(Levels().CurrentMapIndex(), 0);
  Pop(GoalType::Red, 5);
  Seconds(4);
  Pop(GoalType::Red, 5);
  EXPECT_EQ(Levels().NextMapCalls(), 1);
  EXPECT_EQ(Logged("nextmap"), 1);
  EXPECT_TRUE(std::none_of(pieces.begin(), pieces.end(), [](const ObjRef& p) { return p.Get() != nullptr; }))
      << "the chain has burst";
}

// The twin map on top has two padlocks, Red 8 and Yellow 8.
TEST_F(PadlockTest, WithTwoPadlocksPlayMovesOnWhenTheSecondOpens) {
  StartGame(kThreeMapLevel);
  Padlock* red = PadlockOf(2, 0);
  Padlock* yellow = PadlockOf(2, 1);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(yellow, nullptr);
  Pop(GoalType::Red, 8);
  EXPECT_FALSE(red->Object().ActiveSelf());
  EXPECT_TRUE(yellow->Object().ActiveSelf());
  EXPECT_EQ(Levels().NextMapCalls(), 0) << "the other padlock of the map is still closed";
  EXPECT_EQ(Levels().CurrentMapIndex(), 2);
  Pop(GoalType::Yellow, 7);
  Seconds(1);
  EXPECT_EQ(yellow->countText->text, "1") << "a count-down that leaves it closed refreshes the number";
  Pop(GoalType::Yellow, 1);
  EXPECT_FALSE(yellow->Object().ActiveSelf());
  EXPECT_EQ(Levels().NextMapCalls(), 1);
  EXPECT_EQ(Levels().CurrentMapIndex(), 1);
}

}  // namespace
}  // namespace fw
