// The game's scenes and object templates, assembled from the loaded content.
#pragma once

#include "levels/GameContent.h"

namespace fw {

// Registers every object template (bubbles, explosive bubbles, chain pieces, padlocks, drop
// objects, effects, one per map) and the two scenes "Splash" and "Game". Called again with content
// loaded again, the scenes from then on are built from it and the bubbles take its catalogue.
void RegisterGame(const Content& content);

// The physics layers and which of them collide.
void SetUpPhysicsLayers();

}  // namespace fw
