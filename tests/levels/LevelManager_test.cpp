// Stacking the maps of a level, giving chains their goals (the final padlock on the bottom
// map), routing pops to the padlocks of the current map, and moving play down a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "levels/CameraController.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "obstacles/Padlock.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class LevelManagerTest : public GameFixture {
 protected:
  LevelManager& Levels() { return *BuiltScene().levels; }
  Padlock* PadlockOf(int map, size_t chain) {
    return Levels().GetMap(map)->GetChains()[chain]->GetLinkedPadlock();
  }
  void Pop(GoalType type, int times) {
    for (int i = 0; i < times; ++i) Levels().UpdateScores.Invoke(type, 0);
  }
  void TearDown() override {
    GameFixture::TearDown();
    contentFolder.reset();
  }
  // The test content with level 1 replaced by `level`.
  std::string ContentWithLevelOne(const Json& level) {
    contentFolder.reset();
    contentFolder.emplace("fizz-level-one");
    const std::string dir = contentDir = contentFolder->Path();
    fs::copy(kTestContentDir, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Json levels = Json::parse(std::ifstream(dir + "/levels.json"));
    levels["levels"][0] = level;
    std::ofstream(dir + "/levels.json") << levels.dump(2);
    return dir;
  }
  static Json Recipe() {
    return {{{"type", "Red"}, {"count", 18}},
            {{"type", "Blue"}, {"count", 18}},
            {{"type", "Green"}, {"count", 18}}};
  }
  static Json Entry(const char* map, const Json& goals) {
    return {{"map", map}, {"goals", goals}, {"bubbleStack", Recipe()}};
  }
  static Json Goals(std::initializer_list<std::pair<const char*, int>> goals) {
    Json out = Json::array();
    for (const auto& [type, score] : goals) out.push_back({{"type", type}, {"score", score}});
    return out;
  }
  static Json Level(const Json& goals, Json maps) {
    if (maps.is_object()) maps = Json::array({maps});  // a braced list of one entry is the entry
    return {{"level", 1}, {"moves", 30}, {"goals", goals}, {"levelMaps", maps}};
  }
  // A shelf on top (Green 2) over the twin map at the bottom (Red 2), whose second chain carries
  // the final padlock; the level asks for Blue 3.
  std::string FinalPadlockContent() {
    return ContentWithLevelOne(Level(
        Goals({{"Blue", 3}}), {Entry("twin", Goals({{"Red", 2}})), Entry("shelf", Goals({{"Green", 2}}))}));
  }
  std::optional<TempDir> contentFolder;
  std::string contentDir;
};

// Basin, shelf and twin, all 16 high.
TEST_F(LevelManagerTest, MapsStackFromTheBottomAndPlayStartsOnTop) {
  StartGame(kThreeMapLevel);
  ASSERT_EQ(Levels().GetLevelMapsLength(), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(Levels().GetMap(i), nullptr);
    EXPECT_NEAR(Levels().GetMap(i)->Object().Position().y, 16.f * static_cast<float>(i), 1e-4) << i;
    EXPECT_EQ(Levels().GetMap(i)->Object().Parent(), Levels().mapsParent);
  }
  EXPECT_EQ(Levels().CurrentMapIndex(), 2);
  EXPECT_EQ(Levels().GetCurrentLevelMapData(), Levels().GetLevelMapData(2));
  EXPECT_NEAR(Levels().creationArea->Position().y, 40, 1e-4);
  const Vec2 stop = Levels().GetMap(2)->GetCameraMaxPosition();
  EXPECT_NEAR(BuiltScene().game->cameraController->targetPosition.y, stop.y, 1e-4);
  EXPECT_FALSE(Levels().dropObjectTrigger->ActiveSelf()) << "no drop objects in this level";
}

TEST_F(LevelManagerTest, ALevelWithDropObjectsSwitchesTheGroundOnAboveTheBottom) {
  StartGame(kDropObjectLevel);
  SceneObject* ground = Levels().dropObjectTrigger;
  ASSERT_TRUE(ground->ActiveSelf());
  const Vec2 bottom = Levels().GetMap(0)->GetMinPosition();
  EXPECT_NEAR(ground->Position().x, 0, 1e-4);
  EXPECT_NEAR(ground->Position().y, bottom.y + 2, 1e-4);
}

TEST_F(LevelManagerTest, OnlyTheBottomEntryItselfIsTheLastMap) {
  StartGame(kThreeMapLevel);
  const LevelMapData* bottom = Levels().GetLevelMapData(0);
  EXPECT_TRUE(Levels().IsLastMapOfLevel(bottom));
  EXPECT_FALSE(Levels().IsLastMapOfLevel(Levels().GetLevelMapData(1)));
  const LevelMapData lookalike(bottom->map, bottom->mapTemplate, {}, bottom->SharedBubbleStack());
  EXPECT_FALSE(Levels().IsLastMapOfLevel(&lookalike));
}

// A Red pop flies to the shelf's padlock, a Blue one to the HUD slot of the level goal.
TEST_F(LevelManagerTest, PopsFlyToThePadlockOfTheCurrentMapOrElseToTheHud) {
  StartGame(kPadlockLevel);
  EXPECT_EQ(Levels().GetRegisteredGoalListenerTransform(GoalType::Red), PadlockOf(1, 0)->Object().Handle());
  const ObjRef blue = Levels().GetRegisteredGoalListenerTransform(GoalType::Blue);
  ASSERT_NE(blue.Get(), nullptr);
  EXPECT_EQ(blue, Levels().CurrentLevel()->GetGoal(GoalType::Blue)->GetListenerTransform());
  EXPECT_EQ(Levels().GetRegisteredGoalListenerTransform(GoalType::Pink).Get(), nullptr);
}

// From the twin map down to the shelf: at once the index, the recipe and the camera target
// change; the shelf's padlock listens only 3 s later, and the twin map switches off.
TEST_F(LevelManagerTest, NextMapMovesDownAtOnceAndTheNewPadlockListensThreeSecondsLater) {
  StartGame(kThreeMapLevel);
  Map* twin = Levels().GetMap(2);
  Pop(GoalType::Red, 8);
  Pop(GoalType::Yellow, 8);
  ASSERT_EQ(Levels().NextMapCalls(), 1);
  EXPECT_EQ(Levels().CurrentMapIndex(), 1);
  std::map<BubbleType, int> expected, stack;
  for (const auto& r : Levels().GetLevelMapData(1)->GetBubbleStack()) expected[r.type] += r.count;
  for (BubbleType t : BuiltScene().game->bubbleController->BubbleStack()) ++stack[t];
  EXPECT_EQ(stack, expected) << "new bubbles come from the shelf's recipe at once";
  EXPECT_NEAR(BuiltScene().game->cameraController->targetPosition.y,
              Levels().GetMap(1)->GetCameraMaxPosition().y, 1e-4);

  const auto green = Levels().GetLevelMapData(1)->GetGoal(GoalType::Green);
  ASSERT_NE(green, nullptr);
  const int before = green->score;
  Seconds(2.9f);
  Pop(GoalType::Green, 1);
  EXPECT_EQ(green->score, before) << "nobody listens to the shelf's goal yet";
  EXPECT_TRUE(twin->Object().ActiveSelf());
  Seconds(0.2f);
  Pop(GoalType::Green, 1);
  EXPECT_EQ(green->score, before - 1);
  EXPECT_EQ(Levels().GetRegisteredGoalListenerTransform(GoalType::Green), PadlockOf(1, 0)->Object().Handle());
  EXPECT_FALSE(twin->Object().ActiveSelf()) << "the completed map is switched off";
  EXPECT_NEAR(Levels().creationArea->Position().y, 16 + 8, 1e-4);
}

// The bottom map's first chain takes its map goal; its last carries the final padlock with the
// level goals and the map goals, the very same objects. Opening it never moves play on.
TEST_F(LevelManagerTest, TheFinalPadlockHoldsTheLevelAndBottomGoalsAndEndsNoMap) {
  StartGame(1, FinalPadlockContent());
  ASSERT_EQ(Levels().GetLevelMapsLength(), 2);
  const GoalList& levelGoals = Levels().CurrentLevel()->GetGoals();
  const GoalList& bottomGoals = Levels().GetLevelMapData(0)->GetGoals();
  Padlock* single = PadlockOf(0, 0);
  Padlock* finalLock = PadlockOf(0, 1);
  ASSERT_EQ(single->GetGoals().size(), 1u);
  EXPECT_EQ(single->GetGoals()[0], bottomGoals[0]);
  EXPECT_EQ(single->type, GoalType::Red);
  ASSERT_EQ(finalLock->GetGoals().size(), levelGoals.size() + bottomGoals.size());
  EXPECT_EQ(finalLock->GetGoals()[0], levelGoals[0]);
  EXPECT_EQ(finalLock->GetGoals()[1], bottomGoals[0]);
  EXPECT_EQ(finalLock->type, GoalType::Multiple);

  EXPECT_EQ(single->countText->text, "2");
  EXPECT_EQ(finalLock->countText->text, "") << "the final padlock never shows a number of its own";
  Pop(GoalType::Green, 2);
  ASSERT_EQ(Levels().NextMapCalls(), 1);
  Seconds(3.1f);
  Pop(GoalType::Red, 1);
  Pop(GoalType::Blue, 1);
  Frames(2);
  EXPECT_EQ(single->countText->text, "1");
  EXPECT_EQ(finalLock->countText->text, "") << "not after a count-down either";
  Pop(GoalType::Red, 1);
  EXPECT_FALSE(single->Object().ActiveSelf());
  EXPECT_TRUE(finalLock->Object().ActiveSelf()) << "the level goal is still open";
  EXPECT_EQ(finalLock->countText->text, "");
  Pop(GoalType::Blue, 2);
  EXPECT_FALSE(finalLock->Object().ActiveSelf());
  EXPECT_TRUE(Levels().CurrentLevel()->IsCompleted());
  Seconds(4);
  EXPECT_EQ(Levels().NextMapCalls(), 1) << "the bottom map's padlocks never move play on";
  EXPECT_EQ(Levels().CurrentMapIndex(), 0);
}

// A goal of 0 is not met at the start: no padlock opens and no map is left during set-up. It is
// met by the first broadcast of its kind that reaches a listener of it: never on the HUD alone
// (its slot lets go at once), but on a padlock that listens to it.
TEST_F(LevelManagerTest, AGoalOfNothingIsMetOnlyByABroadcastItsPadlockHears) {
  struct Case {
    const char* name;
    Json level;
    std::vector<GoalType> pops;
    int nextMaps;  // after the pops
    bool won;
  };
  const Case cases[] = {
      {"a level goal of 0 on the HUD only",
       Level(Goals({{"Blue", 0}}), {Entry("basin", Json::array())}),
       {GoalType::Blue, GoalType::Blue},
       0,
       false},
      {"a level goal of 0 on the final padlock",
       Level(Goals({{"Blue", 0}}), {Entry("twin", Goals({{"Red", 0}}))}),
       {GoalType::Red, GoalType::Blue},
       0,
       true},
      {"the final padlock still waiting for its level goal",
       Level(Goals({{"Blue", 0}}), {Entry("twin", Goals({{"Red", 0}}))}),
       {GoalType::Red},
       0,
       false},
      {"a padlock of 0 on the top map",
       Level(Goals({{"Blue", 1}}),
             {Entry("twin", Goals({{"Red", 2}})), Entry("shelf", Goals({{"Green", 0}}))}),
       {GoalType::Green},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartGame(1, ContentWithLevelOne(c.level));
    PressPlay();
    EXPECT_FALSE(Levels().CurrentLevel()->IsCompleted()) << "not at the start";
    for (size_t m = 0; m < Levels().GetMap(Levels().CurrentMapIndex())->GetChains().size(); ++m) {
      const Padlock* padlock = PadlockOf(Levels().CurrentMapIndex(), m);
      ASSERT_NE(padlock, nullptr) << "no padlock opens at set-up (an opened one bursts with its chain)";
      EXPECT_TRUE(padlock->Object().ActiveSelf()) << "no padlock opens at set-up";
    }
    Seconds(1);
    EXPECT_EQ(Levels().NextMapCalls(), 0) << "no map is left during set-up";
    for (GoalType t : c.pops) Pop(t, 1);
    EXPECT_EQ(Levels().NextMapCalls(), c.nextMaps);
    EXPECT_EQ(Levels().CurrentLevel()->IsCompleted(), c.won);
    BuiltScene().game->CheckGameStateWithDelay(3);
    Seconds(3.2f);
    EXPECT_EQ(BuiltScene().game->IsFinished(), c.won);
    EXPECT_EQ(std::count(log.begin(), log.end(), "LevelCompleted : Level : Level1"), c.won ? 1 : 0);
  }
}

}  // namespace
}  // namespace fw
