// One row of the HUD's table of goal images: which sprite shows a goal of a kind.
#pragma once

#include "content/Vocabulary.h"

namespace fw {

struct GoalSprite {
  GoalType type = GoalType::Blue;
  int sprite = -1;  // a SpriteLibrary id; -1 draws the slot's plain shape
};

}  // namespace fw
