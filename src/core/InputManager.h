// Turns the player's taps into bubble checks and keeps the move counter of the level.
#pragma once

#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {

class GameManager;
class LevelPlay;

class InputManager : public Component {
 public:
  // The moves are the play's; without a play there are none.
  void SetMovesLeft(int moves);
  int GetMovesLeft() const;
  void SetActive(bool isActive) { active = isActive; }
  bool IsActive() const { return active; }
  void Update() override;

  // Read directly by the game manager and the HUD, as they always have.
  bool active = false;
  // What a tap may land on (the board's bubbles); the play's `picked` hears what it hit.
  LayerMask pickLayer = 0;
  // Set up when the scene is built.
  GameManager* gameManager = nullptr;
  LevelPlay* play = nullptr;

 private:
  void CastRay();
  Vec2 rayCheckVector{};
  Collider* hitObject = nullptr;
  bool inputDetected = false;
};

}  // namespace fw
