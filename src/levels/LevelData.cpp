// Copies of levels and map entries, and their completion.
#include "levels/LevelData.h"

#include <algorithm>

namespace fw {
namespace {

// Makes the goals of one play: each copy starts uncompleted and without listeners, and the source
// keeps its counts, so the same level can be played again.
GoalList CopyAndSubscribe(const GoalList& source, ScoreBroadcast& updateScores) {
  GoalList copies;
  copies.reserve(source.size());
  for (const auto& goal : source) {
    auto copy = std::make_shared<Goal>(*goal);
    // The broadcast holds the goal too: a pop that arrives while the scene is being torn down
    // must still find a live goal.
    updateScores.Subscribe([copy](GoalType type, float delay) { copy->UpdateScore(type, delay); });
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Gives the first goal of the type, or null when there is none. The pointer shares the goal with
// the list, so its count stays current for the caller.
std::shared_ptr<Goal> FindGoal(const GoalList& goals, GoalType type) {
  for (const auto& goal : goals)
    if (goal->type == type) return goal;
  return nullptr;
}

GoalList MakeGoals(const std::vector<AuthoredGoal>& authored) {
  GoalList goals;
  goals.reserve(authored.size());
  for (const AuthoredGoal& g : authored) goals.push_back(std::make_shared<Goal>(g.type, g.score));
  return goals;
}

// True for an empty list, so a map without goals counts as completed at once. A goal with a score
// of 0 still holds it back until a broadcast completes it.
bool AllCompleted(const GoalList& goals) {
  return std::all_of(goals.begin(), goals.end(), [](const auto& g) { return g->IsCompleted(); });
}

}  // namespace

LevelMapData::LevelMapData(std::string map, std::shared_ptr<const MapTemplate> mapTemplate, GoalList goals,
                           std::shared_ptr<const BubbleRecipe> bubbleStack)
    : map(std::move(map)),
      mapTemplate(std::move(mapTemplate)),
      goals(std::move(goals)),
      bubbleStack(std::move(bubbleStack)) {}

LevelMapData::LevelMapData(const AuthoredLevelMap& authored)
    : LevelMapData(authored.map, authored.mapTemplate, MakeGoals(authored.goals), authored.bubbleStack) {}

// Only the goals change during a play, so they alone are copied; the template and the recipe are
// const and stay shared with the source entry.
LevelMapData::LevelMapData(const LevelMapData& data, ScoreBroadcast& updateScores)
    : map(data.map),
      mapTemplate(data.mapTemplate),
      goals(CopyAndSubscribe(data.goals, updateScores)),
      bubbleStack(data.bubbleStack) {}

std::shared_ptr<Goal> LevelMapData::GetGoal(GoalType type) const { return FindGoal(goals, type); }

bool LevelMapData::IsCompleted() const { return AllCompleted(goals); }

const BubbleRecipe& LevelMapData::GetBubbleStack() const {
  static const BubbleRecipe kEmpty;
  // The empty recipe is static so that the returned reference stays valid after the call.
  return bubbleStack ? *bubbleStack : kEmpty;
}

LevelData::LevelData(int level, int moves, GoalList goals, std::vector<LevelMapData> levelMaps)
    : level(level), moves(moves), levelMaps(std::move(levelMaps)), goals(std::move(goals)) {}

LevelData::LevelData(const AuthoredLevel& authored)
    : level(authored.level), moves(authored.moves), stars(authored.stars), goals(MakeGoals(authored.goals)) {
  levelMaps.reserve(authored.levelMaps.size());
  for (const AuthoredLevelMap& m : authored.levelMaps) levelMaps.emplace_back(m);
}

// Every goal subscribes on its own. With a blue goal on each of two maps and one on the level, a
// blue pop is broadcast to three goals, but those without a listener do not count it.
LevelData::LevelData(const LevelData& data, ScoreBroadcast& updateScores)
    : level(data.level), moves(data.moves), stars(data.stars) {
  levelMaps.reserve(data.levelMaps.size());
  for (const LevelMapData& entry : data.levelMaps) levelMaps.emplace_back(entry, updateScores);
  goals = CopyAndSubscribe(data.goals, updateScores);
}

std::shared_ptr<Goal> LevelData::GetGoal(GoalType type) const { return FindGoal(goals, type); }

// Needs the level's own goals and those of every map: with the first of two maps done and the
// second not, this is false.
bool LevelData::IsCompleted() const {
  return AllCompleted(goals) && std::all_of(levelMaps.begin(), levelMaps.end(),
                                            [](const LevelMapData& m) { return m.IsCompleted(); });
}

// Looks at the level's own goals only; a drop object goal on a map does not count here.
bool LevelData::HasDropObjectGoal() const { return FindGoal(goals, GoalType::DropObject) != nullptr; }

}  // namespace fw
