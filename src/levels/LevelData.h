// The authored data of a level (its moves, goals and stacked maps with their bubble recipes)
// and the run-time copy made of it before it is played. Assets are never changed: the copy
// gets goals of its own and subscribes them to the score broadcast, and only reads the rest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/AuthoredLevel.h"
#include "content/MapTemplate.h"
#include "content/Vocabulary.h"
#include "levels/Goal.h"
#include "levels/ScoreBroadcast.h"

namespace fw {

using GoalList = std::vector<std::shared_ptr<Goal>>;

// One map of a level: which template, its goals (goal i goes to chain i's padlock) and its
// recipe.
class LevelMapData {
 public:
  std::string map;                                 // the template's id
  std::shared_ptr<const MapTemplate> mapTemplate;  // the loaded template of that id

  LevelMapData() = default;
  // An entry from its parts; the game makes its entries from the checked content (below).
  LevelMapData(std::string map, std::shared_ptr<const MapTemplate> mapTemplate, GoalList goals,
               std::shared_ptr<const BubbleRecipe> bubbleStack);
  // An entry of the checked content, with goals of its own made from the authored ones.
  explicit LevelMapData(const AuthoredLevelMap& authored);
  // The run-time copy: fresh goals, each subscribed to `updateScores` in order; the template
  // and the recipe are shared with `data`.
  LevelMapData(const LevelMapData& data, ScoreBroadcast& updateScores);

  // A plain copy would share goal objects between plays; copies are made only through the
  // subscribing constructor.
  LevelMapData(const LevelMapData&) = delete;
  LevelMapData& operator=(const LevelMapData&) = delete;
  LevelMapData(LevelMapData&&) noexcept = default;
  LevelMapData& operator=(LevelMapData&&) noexcept = default;

  const GoalList& GetGoals() const { return goals; }
  // First map goal of `type`; empty when there is none.
  std::shared_ptr<Goal> GetGoal(GoalType type) const;
  bool IsCompleted() const;  // true for an entry without goals
  const BubbleRecipe& GetBubbleStack() const;
  const std::shared_ptr<const BubbleRecipe>& SharedBubbleStack() const { return bubbleStack; }

 private:
  GoalList goals;
  std::shared_ptr<const BubbleRecipe> bubbleStack;
};

class LevelData {
 public:
  int level = 0;         // the number the player sees when the level is played at its own position
  int moves = 0;         // the moves the player starts with
  StarThresholds stars;  // the shares of the moves left that earn two and three stars
  // Index 0 is the bottom map, played last; the highest index is played first.
  std::vector<LevelMapData> levelMaps;

  LevelData() = default;
  LevelData(int level, int moves, GoalList goals, std::vector<LevelMapData> levelMaps);
  explicit LevelData(const AuthoredLevel& authored);
  // The run-time copy of a level. Subscribes, in this order, the goals of map entry 0, then
  // of entry 1 and so on, then the level goals; every broadcast reaches them in that order.
  LevelData(const LevelData& data, ScoreBroadcast& updateScores);

  LevelData(const LevelData&) = delete;
  LevelData& operator=(const LevelData&) = delete;
  LevelData(LevelData&&) noexcept = default;
  LevelData& operator=(LevelData&&) noexcept = default;

  // The level goals themselves, in display order.
  const GoalList& GetGoals() const { return goals; }
  std::shared_ptr<Goal> GetGoal(GoalType type) const;
  // Every map entry and every level goal completed; true for a level without any goal.
  bool IsCompleted() const;
  // Only level goals count here: drop objects fall only for a level-wide drop goal.
  bool HasDropObjectGoal() const;

 private:
  GoalList goals;
};

}  // namespace fw
