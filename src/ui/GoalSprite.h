// One row of the HUD's table of goal images: which sprite shows a goal of a kind.
#pragma once

#include "content/Vocabulary.h"

namespace fw {

struct GoalSprite {
  GoalType type = GoalType::Blue;
  int sprite = -1;  // a SpriteLibrary id; -1 draws the slot's plain shape
};

// The sprite that shows each goal kind, wherever a goal is drawn (the HUD, the editor).
struct GoalSpriteName {
  GoalType type;
  const char* sprite;
};
inline constexpr GoalSpriteName kGoalSpriteNames[] = {
    {GoalType::Yellow, "bubble_yellow"},
    {GoalType::Red, "bubble_red"},
    {GoalType::Blue, "bubble_blue"},
    {GoalType::Green, "bubble_green"},
    {GoalType::Pink, "bubble_pink"},
    // Explosive kinds as rimmed balls with a sign, never as plain bubbles like the colour goals.
    {GoalType::HorizontalExplosive, "goal_horizontal"},
    {GoalType::VerticalExplosive, "goal_vertical"},
    {GoalType::CrossExplosive, "goal_cross"},
    {GoalType::GiantExplosive, "goal_giant"},
    {GoalType::DropObject, "drop_object"},
};

}  // namespace fw
