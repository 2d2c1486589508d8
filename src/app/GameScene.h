// The game's scenes and object templates, assembled from the loaded content.
#pragma once

#include "levels/GameContent.h"

namespace fw {

class GameManager;
class LevelManager;
class LoadingManager;
class PoolingManager;

// What the scene built last is made of, for what outlives it and watches it (the built-in
// player, the tracer, the state report, the playtest's recorder, the tests): each part is null
// once it is gone, and the game's parts are null outside the game scene.
struct SceneParts {
  GameManager* game = nullptr;
  LevelManager* levels = nullptr;
  PoolingManager* pool = nullptr;
  LoadingManager* curtain = nullptr;
};
SceneParts BuiltScene();

// Registers every object template (bubbles, explosive bubbles, chain pieces, padlocks, drop
// objects, effects, one per map) and the two scenes "Splash" and "Game". Called again with content
// loaded again, the scenes from then on are built from it and the bubbles take its catalogue.
void RegisterGame(const Content& content);

// The physics layers and which of them collide.
void SetUpPhysicsLayers();

}  // namespace fw
