// Builds the game scene's HUD and panel under a canvas root of their own: the top bar (level,
// moves, goal slots), the input disabler, and the centred start and game-over panel.
#pragma once

#include "ui/GameUIController.h"

namespace fw {

// The number of goal slots on the top bar and, mirrored, on the panel.
constexpr int kHudGoalSlots = 4;

// Builds the HUD as a scene starts it: the panel at scale 0, the disabler and every goal slot
// inactive, each slot's tick inactive and its count shown. Returns the wired controller.
GameUIController& BuildHud();

}  // namespace fw
