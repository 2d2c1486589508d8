// The look of a padlock per goal type: its sprite and the colour of its number.
#pragma once

#include "content/Vocabulary.h"
#include "platform/Math.h"

namespace fw {

struct PadlockAssets {
  GoalType type = GoalType::Multiple;
  int padlockSprite = -1;
  Color textColor;
  Color tint{1, 1, 1, 1};  // the padlock body's tint, so one drawing serves every goal
  int markSprite = -1;     // what it wants, shown on it with the colour marks; -1 for none
  int GetPadlockSprite() const { return padlockSprite; }
  Color GetPadlockTextColor() const { return textColor; }
};

}  // namespace fw
