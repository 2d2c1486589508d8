// Camera sizing for tall screens and the vertical camera movements between maps.
#include "levels/CameraController.h"

#include "levels/LevelManager.h"
#include "platform/Render.h"
#include "platform/Tween.h"

namespace fw {

Camera* CameraController::FindCamera() const {
  if (Camera* own = Object().Get<Camera>()) return own;
  return Camera::Main();
}

void CameraController::Awake() { SetCameraSize(); }

void CameraController::Update() {
  const Screen::Insets insets = Screen::SafeArea();
  if (Screen::Width() != screenWidth_ || Screen::Height() != screenHeight_ || insets.left != insets_.left ||
      insets.right != insets_.right)
    SetCameraSize();
}

// A portrait screen taller than 9:16 shows the same width of the world as a 9:16 one and more
// height; a 9:16 screen keeps the size the scene set; a landscape one looks at the heap from
// nearer, the view's middle moved down from the stop (BoardView).
void CameraController::SetCameraSize() {
  screenWidth_ = Screen::Width();
  screenHeight_ = Screen::Height();
  insets_ = Screen::SafeArea();
  if (screenWidth_ <= 0 || screenHeight_ <= 0) return;
  screenRatioToDefault =
      (static_cast<float>(screenHeight_) / static_cast<float>(screenWidth_)) / kDefaultScreenRatio;
  Camera* camera = FindCamera();
  if (!camera) return;
  // Remember the scene's size once, so that a later resize scales that and not its own result.
  if (!hasBaseSize_) {
    baseOrthographicSize_ = camera->orthographicSize;
    hasBaseSize_ = true;
  }
  const BoardView view = BoardView::For(screenWidth_, screenHeight_, insets_, baseOrthographicSize_);
  view_ = view;
  if (view.side) {
    camera->orthographicSize = view.halfHeight;
    camera->viewOffset = {0, view.lift};
    return;
  }
  camera->viewOffset = {0, 0};
  camera->orthographicSize =
      screenRatioToDefault > 1 ? screenRatioToDefault * baseOrthographicSize_ : baseOrthographicSize_;
}

void CameraController::SetCameraTargetPosition(Vec2 target) { targetPosition = {target.x, target.y, -10}; }

void CameraController::StartInitialAnimation() {
  StartInitialAnimation(levelManager ? levelManager->GetLevelMapsLength() : 1);
}

void CameraController::StartInitialAnimation(int numberOfMaps) {
  // The newest movement wins: a glide still running would otherwise pull the camera away again.
  Tweens::Kill(Object());
  Tweens::MoveY(Object(), targetPosition.y, static_cast<float>(numberOfMaps) * kInitialAnimationSecondsPerMap)
      .WithDelay(kInitialAnimationDelay);
}

void CameraController::FocusOnNextMap(float duration) {
  // An opening movement still under way would end on the previous map's stop.
  Tweens::Kill(Object());
  Tweens::MoveY(Object(), targetPosition.y, duration);
}

}  // namespace fw
