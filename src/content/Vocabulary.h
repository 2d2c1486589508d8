// The words content and game share: bubble kinds, goal kinds and map kinds, with fixed numbers
// because authored content names them by number as well as by name. It lives with the content
// reader, which must know them and nothing else of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fw {

// Plain colours are 0..4 and explosive kinds 100..103; content refers to these numbers, so
// they are never renumbered.
enum class BubbleType : int32_t {
  Yellow = 0,
  Red = 1,
  Blue = 2,
  Green = 3,
  Pink = 4,
  HorizontalExplosive = 100,
  VerticalExplosive = 101,
  CrossExplosive = 102,
  GiantExplosive = 103,
};

// 0..4 and 100..103 equal the bubble kind of the same name.
enum class GoalType : int32_t {
  Yellow = 0,
  Red = 1,
  Blue = 2,
  Green = 3,
  Pink = 4,
  HorizontalExplosive = 100,
  VerticalExplosive = 101,
  CrossExplosive = 102,
  GiantExplosive = 103,
  Key = 1000,          // carried for content; no score broadcast carries it
  Multiple = 10000,    // marks a padlock holding several goals (its sprite); never broadcast
  DropObject = 20000,  // drop objects that reached the ground
};

// Classifies map templates for authoring; no game rule depends on it.
enum class MapType : int32_t {
  Continuous = 0,
  Ground = 1,
};

// The one table behind both conversions: the colours and explosive kinds map to themselves,
// anything else to Blue.
GoalType GoalTypeFromBubbleType(BubbleType type);
BubbleType BubbleTypeFromGoalType(GoalType type);

bool IsPlainColour(BubbleType type);
bool IsExplosive(BubbleType type);

// Names as content writes them ("Red", "DropObject"); an empty view for a value outside
// the enumeration.
std::string_view BubbleTypeName(BubbleType type);
std::string_view GoalTypeName(GoalType type);
std::string_view MapTypeName(MapType type);

// Content names a kind by its name or by its number; a value or name outside the
// enumeration gives none.
std::optional<BubbleType> BubbleTypeFromName(std::string_view name);
std::optional<BubbleType> BubbleTypeFromValue(int64_t value);
std::optional<GoalType> GoalTypeFromName(std::string_view name);
std::optional<GoalType> GoalTypeFromValue(int64_t value);
std::optional<MapType> MapTypeFromName(std::string_view name);
std::optional<MapType> MapTypeFromValue(int64_t value);

}  // namespace fw
