#include "core/InputManager.h"

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "platform/Input.h"
#include "platform/Render.h"

namespace fw {

void InputManager::SetMovesLeft(int moves) {
  if (moves == 0) active = false;
  movesLeft = moves;
}

void InputManager::Update() {
  if ((gameManager && gameManager->isGameCompleted) || !active) return;
  if (!inputDetected) {
    if (Pointer::WentDown()) {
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
  BubbleController* bc = bubbleController;
  if (!bc) return;
  hitObject = Physics::PointPick(rayCheckVector, bc->bubbleLayer);
  if (!hitObject) return;
  if (Bubble* bubble = hitObject->Object().Get<Bubble>()) bc->CheckBubble(bubble, true);
}

}  // namespace fw
