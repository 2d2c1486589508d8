// A level as levels.json writes it down, checked but not yet made into the game's own level
// data: plain goals (a kind and a score), the maps stacked bottom first, and their recipes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/MapTemplate.h"
#include "content/Vocabulary.h"

namespace fw {

// One record of a bubble recipe: so many bubbles of a kind each time the stack is filled.
struct LevelBubbleData {
  BubbleType type = BubbleType::Blue;
  int count = 0;
  bool operator==(const LevelBubbleData&) const = default;
};

using BubbleRecipe = std::vector<LevelBubbleData>;

struct AuthoredGoal {
  GoalType type = GoalType::Blue;
  int score = 0;
  bool operator==(const AuthoredGoal&) const = default;
};

struct AuthoredLevelMap {
  std::string map;                                  // the template's id
  std::shared_ptr<const MapTemplate> mapTemplate;   // the loaded template of that id
  std::vector<AuthoredGoal> goals;                  // goal i goes to chain i's padlock
  std::shared_ptr<const BubbleRecipe> bubbleStack;  // shared by every play of the level
};

// The shares of the move limit still left at a win that earn two and three stars (one star
// for any win). levels.json gives a default for every level and may give a level its own.
struct StarThresholds {
  float two = 0.2f;
  float three = 0.4f;
  bool operator==(const StarThresholds&) const = default;
};

struct AuthoredLevel {
  int level = 0;
  int moves = 0;
  std::vector<AuthoredGoal> goals;
  std::vector<AuthoredLevelMap> levelMaps;  // index 0 is the bottom map
  StarThresholds stars;
};

}  // namespace fw
