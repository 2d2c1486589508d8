// The game's scenes and object templates, assembled from the loaded content.
#pragma once

#include "levels/GameContent.h"

namespace fw {

// Registers every object template (bubbles, explosive bubbles, chain pieces, padlocks, drop
// objects, effects, one per map) and the two scenes "Splash" and "Game".
void RegisterGame(const Content& content);

// The physics layers and which of them collide.
void SetUpPhysicsLayers();

}  // namespace fw
