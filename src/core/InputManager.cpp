#include "core/InputManager.h"

#include "core/GameManager.h"
#include "core/LevelPlay.h"
#include "platform/Input.h"
#include "platform/Render.h"

namespace fw {

void InputManager::SetMovesLeft(int moves) {
  if (moves == 0) active = false;
  if (play) play->movesLeft = moves;
}

int InputManager::GetMovesLeft() const { return play ? play->movesLeft : 0; }

void InputManager::Update() {
  if ((gameManager && gameManager->isGameCompleted) || !active) return;
  // While paused, or on a button (the pause button sits over the board), the press is the
  // panel's or the button's, never the board's.
  if (gameManager && gameManager->isPaused) return;
  if (!inputDetected) {
    if (Pointer::WentDown() && !UISystem::PressTakenByButton()) {
      inputDetected = true;
      CastRay();
    }
    return;
  }
  if (Pointer::WentUp()) inputDetected = false;
}

void InputManager::CastRay() {
  Camera* camera = Camera::Main();
  if (!camera) return;
  rayCheckVector = camera->ScreenToWorld(Pointer::ScreenPosition());
  if (!play) return;
  hitObject = Physics::PointPick(rayCheckVector, pickLayer);
  if (!hitObject) return;
  play->picked(*hitObject);
}

}  // namespace fw
