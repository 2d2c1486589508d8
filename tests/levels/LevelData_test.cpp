// The authored level and its run-time copy: goals of their own, subscribed in a fixed order,
// everything else shared with the asset.
#include "levels/LevelData.h"

#include <gtest/gtest.h>

#include <string>

#include "levels/LevelDatabase.h"

namespace fw {
namespace {

// Each call makes a separate goal object, so comparing pointers in the tests tells whether two
// levels share a goal.
std::shared_ptr<Goal> MakeGoal(GoalType type, int score) { return std::make_shared<Goal>(type, score); }

// Every entry gets a template and a recipe of its own, so equal pointers in a copy can only come
// from sharing the asset's. The name is copied into the template's id before it is moved into the
// entry; swapping these would leave the id with a moved-from string.
LevelMapData Entry(std::string map, GoalList goals) {
  auto tpl = std::make_shared<MapTemplate>();
  tpl->id = map;
  auto recipe =
      std::make_shared<const BubbleRecipe>(BubbleRecipe{{BubbleType::Red, 6}, {BubbleType::Blue, 6}});
  return LevelMapData(std::move(map), tpl, std::move(goals), recipe);
}

// Bottom map with two goals, top map with one, two level goals.
LevelData Asset() {
  // Index 0 is the bottom map, so the order of these calls is the stacking order. With two, one
  // and two goals, the asset has five in all.
  std::vector<LevelMapData> maps;
  maps.push_back(Entry("basin", {MakeGoal(GoalType::Red, 2), MakeGoal(GoalType::Red, 3)}));
  maps.push_back(Entry("funnel", {MakeGoal(GoalType::Red, 4)}));
  return LevelData(7, 20, {MakeGoal(GoalType::Red, 5), MakeGoal(GoalType::Blue, 6)}, std::move(maps));
}

// Gives every goal a listener that appends its label, such as "m0g1 " for the second goal of the
// bottom map or "L0 " for the first level goal. Besides recording, this makes the goals count at
// all, since a goal without listeners ignores broadcasts. The string is held by reference and must
// outlive the last broadcast; the labels are held by value because they are temporaries.
void ListenToAll(const LevelData& level, std::string& order) {
  auto listen = [&order](const std::shared_ptr<Goal>& goal, std::string label) {
    goal->SetListener(
        GoalListener(goal.get(), "Record", [&order, label](GoalType, float) { order += label; }), {});
  };
  // The order of these loops does not shape the recorded order: each goal has its own listener, so
  // the string shows the order in which the broadcast reaches the goals.
  for (size_t m = 0; m < level.levelMaps.size(); ++m)
    for (size_t g = 0; g < level.levelMaps[m].GetGoals().size(); ++g)
      listen(level.levelMaps[m].GetGoals()[g], "m" + std::to_string(m) + "g" + std::to_string(g) + " ");
  for (size_t g = 0; g < level.GetGoals().size(); ++g)
    listen(level.GetGoals()[g], "L" + std::to_string(g) + " ");
}

TEST(LevelData, CopySubscribesBottomMapFirstThenUpwardThenLevelGoals) {
  const LevelData asset = Asset();
  ScoreBroadcast updateScores;
  // Passing the broadcast makes the run-time copy and subscribes its goals in the same step; the
  // asset itself is never subscribed.
  LevelData copy(asset, updateScores);
  EXPECT_EQ(updateScores.Count(), 5u);
  std::string order;
  ListenToAll(copy, order);
  updateScores(GoalType::Red, 0);
  // Five goals are subscribed but only four answer, because L1 is the Blue goal and ignores Red.
  EXPECT_EQ(order, "m0g0 m0g1 m1g0 L0 ");
}

TEST(LevelData, CopyNeverChangesItsAsset) {
  const LevelData asset = Asset();
  ScoreBroadcast updateScores;
  LevelData copy(asset, updateScores);
  std::string order;
  ListenToAll(copy, order);
  // Ten Red pops are more than the largest Red score, 5, so every Red goal of the copy ends at 0
  // and the surplus must not push it lower. The single Blue pop takes 6 to 5.
  for (int i = 0; i < 10; ++i) updateScores(GoalType::Red, 0);
  updateScores(GoalType::Blue, 0);

  EXPECT_EQ(copy.GetGoals()[0]->score, 0);
  EXPECT_TRUE(copy.levelMaps[1].IsCompleted());
  EXPECT_EQ(copy.GetGoals()[1]->score, 5);

  // The asset's goals are read back after the play: still 5 and 6, and 3 on the bottom map. A goal
  // shared with the copy would show the lowered scores here, and the next play of the level would
  // start from them.
  EXPECT_EQ(asset.GetGoals()[0]->score, 5);
  EXPECT_EQ(asset.GetGoals()[1]->score, 6);
  EXPECT_EQ(asset.levelMaps[0].GetGoals()[1]->score, 3);
  EXPECT_FALSE(asset.levelMaps[1].IsCompleted());
  EXPECT_FALSE(asset.GetGoals()[0]->HasAnyListeners());

  // Numbers, template and recipe are the asset's own, shared rather than copied.
  EXPECT_EQ(copy.level, 7);
  EXPECT_EQ(copy.moves, 20);
  EXPECT_EQ(copy.levelMaps[1].map, "funnel");
  EXPECT_EQ(copy.levelMaps[1].mapTemplate, asset.levelMaps[1].mapTemplate);
  EXPECT_EQ(copy.levelMaps[0].SharedBubbleStack(), asset.levelMaps[0].SharedBubbleStack());
  EXPECT_EQ(&copy.levelMaps[0].GetBubbleStack(), &asset.levelMaps[0].GetBubbleStack());
}

TEST(LevelData, TwoCopiesHaveIndependentGoalsBothSubscribed) {
  const LevelData asset = Asset();
  ScoreBroadcast updateScores;
  LevelData first(asset, updateScores);
  LevelData second(asset, updateScores);
  EXPECT_EQ(updateScores.Count(), 10u);
  EXPECT_NE(first.GetGoals()[0], second.GetGoals()[0]);

  std::string firstOrder, secondOrder;
  ListenToAll(first, firstOrder);
  // Both copies hear this pop, but only the first has listeners, so its Blue goal goes from 6 to 5
  // while the second stays at 6. After the second gets listeners, the next pop lowers both, to 4
  // and 5.
  updateScores(GoalType::Blue, 0);
  EXPECT_EQ(first.GetGoals()[1]->score, 5);
  EXPECT_EQ(second.GetGoals()[1]->score, 6) << "a goal without listeners of its own does not count";
  ListenToAll(second, secondOrder);
  updateScores(GoalType::Blue, 0);
  EXPECT_EQ(first.GetGoals()[1]->score, 4);
  EXPECT_EQ(second.GetGoals()[1]->score, 5);
}

TEST(LevelData, CompletionAndLookups) {
  ScoreBroadcast updateScores;
  {
    std::vector<LevelMapData> maps;
    maps.push_back(Entry("basin", {}));
    const LevelData empty(1, 10, {}, std::move(maps));
    // A level without goals has nothing left to meet, so its copy is completed before any
    // broadcast.
    EXPECT_TRUE(LevelData(empty, updateScores).IsCompleted());
  }
  {
    std::vector<LevelMapData> maps;
    maps.push_back(Entry("basin", {MakeGoal(GoalType::DropObject, 2)}));
    const LevelData mapDrop(1, 10, {MakeGoal(GoalType::Red, 1)}, std::move(maps));
    EXPECT_FALSE(mapDrop.HasDropObjectGoal()) << "map goals are not looked at";
    EXPECT_EQ(mapDrop.levelMaps[0].GetGoal(GoalType::DropObject)->score, 2);
    // The level's lookup searches its own goals only and gives null for a type it lacks, even when
    // one of its maps has that type. Callers have to check the result before using it.
    EXPECT_EQ(mapDrop.GetGoal(GoalType::DropObject), nullptr);
  }
  {
    std::vector<LevelMapData> maps;
    maps.push_back(Entry("basin", {MakeGoal(GoalType::Red, 1)}));
    const LevelData asset(1, 10, {MakeGoal(GoalType::DropObject, 1), MakeGoal(GoalType::Blue, 1)},
                          std::move(maps));
    EXPECT_TRUE(asset.HasDropObjectGoal());
    LevelData copy(asset, updateScores);
    EXPECT_EQ(copy.GetGoal(GoalType::Blue), copy.GetGoals()[1]);
    std::string order;
    // Needed before the pops below: without listeners none of them would count and the level could
    // not complete.
    ListenToAll(copy, order);
    updateScores(GoalType::Red, 0);
    updateScores(GoalType::Blue, 0);
    // Red met the map goal and Blue one level goal, each with a score of 1. The drop-object goal
    // is still open, and one open level goal is enough to keep the level from being completed.
    EXPECT_FALSE(copy.IsCompleted());
    updateScores(GoalType::DropObject, 0);
    EXPECT_TRUE(copy.IsCompleted());
  }
}

TEST(LevelDatabase, GetLevelCountsFromOneWithoutWrapping) {
  std::vector<LevelData> levels;
  // The level numbers run from 101 to 120, so they cannot be mistaken for positions: GetLevel(1)
  // must find the first entry by its place, not by its number.
  for (int i = 1; i <= 20; ++i) levels.emplace_back(100 + i, 10, GoalList{}, std::vector<LevelMapData>{});
  const LevelDatabase db(std::move(levels));
  EXPECT_EQ(db.LevelsCount(), 20);
  ASSERT_NE(db.GetLevel(1), nullptr);
  EXPECT_EQ(db.GetLevel(1)->level, 101);
  ASSERT_NE(db.GetLevel(20), nullptr);
  EXPECT_EQ(db.GetLevel(20)->level, 120);
  // One past the end gives null rather than starting again at the first level, and so do zero,
  // negative numbers and an empty database.
  EXPECT_EQ(db.GetLevel(21), nullptr);
  EXPECT_EQ(db.GetLevel(0), nullptr);
  EXPECT_EQ(db.GetLevel(-4), nullptr);
  EXPECT_EQ(LevelDatabase().GetLevel(1), nullptr);
}

// What the content folder said becomes level data in the same order, with goal objects of its
// own that start at the authored scores; the template and the recipe stay shared.
TEST(LevelDatabase, MadeFromCheckedContentKeepsOrderAndScores) {
  auto tpl = std::make_shared<MapTemplate>();
  tpl->id = "basin";
  auto recipe = std::make_shared<const BubbleRecipe>(BubbleRecipe{{BubbleType::Red, 6}});
  std::vector<AuthoredLevel> authored(2);
  authored[0] = {1,
                 12,
                 {{GoalType::Red, 5}, {GoalType::DropObject, 2}},
                 {{"basin", tpl, {{GoalType::Red, 3}}, recipe}},
                 {}};
  // Two entries with the same map, template and recipe must stay two maps, which the size check on
  // the second level confirms.
  authored[1] = {2, 9, {{GoalType::Blue, 4}}, {{"basin", tpl, {}, recipe}, {"basin", tpl, {}, recipe}}, {}};
  const LevelDatabase db = LevelDatabase::FromAuthored(authored);
  // An assertion rather than an expectation, because the lines below dereference GetLevel's
  // result, which is null for a missing level.
  ASSERT_EQ(db.LevelsCount(), 2);
  const LevelData& first = *db.GetLevel(1);
  EXPECT_EQ(first.moves, 12);
  ASSERT_EQ(first.GetGoals().size(), 2u);
  EXPECT_EQ(first.GetGoals()[0]->type, GoalType::Red);
  EXPECT_EQ(first.GetGoals()[0]->score, 5);
  EXPECT_TRUE(first.HasDropObjectGoal());
  ASSERT_EQ(first.levelMaps.size(), 1u);
  EXPECT_EQ(first.levelMaps[0].GetGoals()[0]->score, 3);
  EXPECT_EQ(first.levelMaps[0].mapTemplate, tpl);
  EXPECT_EQ(first.levelMaps[0].SharedBubbleStack(), recipe);
  const LevelData& second = *db.GetLevel(2);
  EXPECT_EQ(second.level, 2);
  EXPECT_FALSE(second.HasDropObjectGoal());
  EXPECT_EQ(second.levelMaps.size(), 2u);
  // Made twice, the goals are two sets: one play's progress never shows in another database.
  const LevelDatabase again = LevelDatabase::FromAuthored(authored);
  EXPECT_NE(again.GetLevel(1)->GetGoals()[0], first.GetGoals()[0]);
}

}  // namespace
}  // namespace fw
