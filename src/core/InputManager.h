// Turns the player's taps into bubble checks and keeps the move counter of the level.
#pragma once

#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {

class BubbleController;
class GameManager;

class InputManager : public Component {
 public:
  void SetMovesLeft(int moves);
  int GetMovesLeft() const { return movesLeft; }
  void SetActive(bool isActive) { active = isActive; }
  bool IsActive() const { return active; }
  void Update() override;

  // Read directly by the game manager and the HUD, as they always have.
  bool active = false;
  int movesLeft = 0;
  // Siblings in the game scene, set up when it is built.
  GameManager* gameManager = nullptr;
  BubbleController* bubbleController = nullptr;

 private:
  void CastRay();
  Vec2 rayCheckVector{};
  Collider* hitObject = nullptr;
  bool inputDetected = false;
};

}  // namespace fw
