// Stacking the maps of a level, giving chains their goals (the final padlock on the bottom
// map), routing pops to the padlocks of the current map, and moving play down a map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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
  LevelManager& Levels() { return *LevelManager::Instance; }
  Padlock* PadlockOf(int map, size_t chain) { return Levels().GetMap(map)->GetChains()[chain]->GetLinkedPadlock(); }
  void Pop(GoalType type, int times) {
    for (int i = 0; i < times; ++i) Levels().UpdateScores.Invoke(type, 0);
  }
  void TearDown() override {
    GameFixture::TearDown();
    contentFolder.reset();
  }
  // The test content with level 1 replaced: a shelf on top (Green 2) over the twin map at the
  // bottom (Red 2), whose second chain carries the final padlock; the level asks for Blue 3.
  std::string FinalPadlockContent() {
    contentFolder.emplace("fizz-final");
    const std::string dir = contentDir = contentFolder->Path();
    fs::copy(kTestContentDir, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Json levels = Json::parse(std::ifstream(dir + "/levels.json"));
    const Json recipe = {{{"type", "Red"}, {"count", 18}}, {{"type", "Blue"}, {"count", 18}},
                         {{"type", "Green"}, {"count", 18}}};
    levels["levels"][0] = {{"level", 1},
                           {"moves", 30},
                           {"goals", {{{"type", "Blue"}, {"score", 3}}}},
                           {"levelMaps",
                            {{{"map", "twin"}, {"goals", {{{"type", "Red"}, {"score", 2}}}}, {"bubbleStack", recipe}},
                             {{"map", "shelf"}, {"goals", {{{"type", "Green"}, {"score", 2}}}}, {"bubbleStack", recipe}}}}};
    std::ofstream(dir + "/levels.json") << levels.dump(2);
    return dir;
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
  EXPECT_NEAR(GameManager::Instance->cameraController->targetPosition.y, stop.y, 1e-4);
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
  EXPECT_EQ(blue, Levels().currentLevel->GetGoal(GoalType::Blue)->GetListenerTransform());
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
  for (BubbleType t : GameManager::Instance->bubbleController->BubbleStack()) ++stack[t];
  EXPECT_EQ(stack, expected) << "new bubbles come from the shelf's recipe at once";
  EXPECT_NEAR(GameManager::Instance->cameraController->targetPosition.y, Levels().GetMap(1)->GetCameraMaxPosition().y,
              1e-4);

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
  const GoalList& levelGoals = Levels().currentLevel->GetGoals();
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

  Pop(GoalType::Green, 2);
  ASSERT_EQ(Levels().NextMapCalls(), 1);
  Seconds(3.1f);
  Pop(GoalType::Red, 2);
  EXPECT_FALSE(single->Object().ActiveSelf());
  EXPECT_TRUE(finalLock->Object().ActiveSelf()) << "the level goal is still open";
  Pop(GoalType::Blue, 3);
  EXPECT_FALSE(finalLock->Object().ActiveSelf());
  EXPECT_TRUE(Levels().currentLevel->IsCompleted());
  Seconds(4);
  EXPECT_EQ(Levels().NextMapCalls(), 1) << "the bottom map's padlocks never move play on";
  EXPECT_EQ(Levels().CurrentMapIndex(), 0);
}

}  // namespace
}  // namespace fw
