// Fits the orthographic main camera to the screen and moves it vertically between the stacked
// maps of a level: the opening movement after PLAY and a glide to each next map. It moves its
// own node, which carries the camera; only y ever changes.
#pragma once

#include "levels/BoardView.h"
#include "platform/Math.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

class Camera;

class LevelManager;

class CameraController : public Component {
 public:
  // The level whose maps the opening movement passes, set up when the scene is built.
  const LevelManager* levelManager = nullptr;
  // The ratio of a 9:16 portrait screen, as a 32-bit float.
  static constexpr float kDefaultScreenRatio = 1.7777778f;
  static constexpr float kInitialAnimationDelay = 0.5f;
  static constexpr float kInitialAnimationSecondsPerMap = 1.5f;

  // The current map's camera stop; only y is used for movement.
  Vec3 targetPosition{0, 0, -10};

  void Awake() override;
  // A resized window gets the same rule applied to the size the scene set.
  void Update() override;

  // Does not move the camera.
  void SetCameraTargetPosition(Vec2 target);
  // The opening movement, lasting 1.5 s per map of the level being played, after 0.5 s.
  void StartInitialAnimation();
  void StartInitialAnimation(int numberOfMaps);
  void FocusOnNextMap(float duration);

  float ScreenRatioToDefault() const { return screenRatioToDefault; }
  // The view set for the screen of now (the HUD lays itself out beside a side view).
  const BoardView& View() const { return view_; }

 private:
  Camera* FindCamera() const;
  void SetCameraSize();

  float screenRatioToDefault = 1;
  float baseOrthographicSize_ = 0;
  bool hasBaseSize_ = false;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  Screen::Insets insets_;
  BoardView view_;
};

}  // namespace fw
