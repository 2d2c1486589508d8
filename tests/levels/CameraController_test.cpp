// Camera sizing for screen ratios, and the opening and next-map movements.
#include "levels/CameraController.h"

#include <gtest/gtest.h>

#include "platform/Render.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace fw {
namespace {

// Plays n frames by hand: the clock steps first, then scenes, world, scheduler and tweens advance,
// and destroyed objects are freed last. Tests see results only between whole frames.
void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    Time::Advance(Time::kStep);
    Scenes::Advance();
    World::Get().StartAndUpdate();
    Scheduler::Advance();
    Tweens::Advance();
    World::Get().FreeDestroyed();
  }
}
// Assumes 60 frames a second. Adding 0.5 before the cast rounds to the nearest frame, since a
// float product just under a whole number would otherwise lose one: 0.45 s gives 27 frames, 2.9 s
// gives 174. Meant for positive times only.
int FramesFor(float seconds) { return static_cast<int>(seconds * 60.f + 0.5f); }

class CameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    // Reset does not set the screen size, and the movement tests never choose one, so a tall size
    // left here would carry over into them.
    Screen::SetSize(540, 960);
  }
  static void Reset() {
    World::Get().Reset();
    Scheduler::Reset();
    Tweens::Reset();
    Time::Reset();
  }
  // The game scene's camera rig: the camera on the controller's node, sized by the scene.
  static CameraController& MakeRig(float sceneSize = 8, Vec3 position = {0, 0, -10}) {
    World& w = World::Get();
    w.BeginBuild();
    SceneObject& node = w.Create("Main Camera");
    node.SetPosition(position);
    // The scene size has to be in place before EndBuild, because the first test reads the adjusted
    // size straight after MakeRig, without running a frame.
    node.Add<Camera>().orthographicSize = sceneSize;
    CameraController& controller = node.Add<CameraController>();
    w.EndBuild();
    return controller;
  }
  static float Size(const CameraController& c) { return c.Object().Get<Camera>()->orthographicSize; }
};

// The size grows by the height-to-width ratio measured against 16:9, but never shrinks. For
// 1080x2340 that is 2.1667 / 1.7778 = 1.21875, and 8 * 1.21875 = 9.75. For 1536x2048 the ratio is
// 0.75, which would give 6, so the scene's 8 stays.
TEST_F(CameraControllerTest, TallScreensWidenTheViewAndOthersKeepTheSceneSize) {
  struct Case {
    int width, height;
    float expectedSize;
  } cases[] = {
      {1080, 1920, 8.f},                        // exactly 9:16
      {1080, 2340, 9.75f},                      // ratio 1.21875
      {1536, 2048, 8.f},                        // wider than 9:16
      {540, 960, 8.f},     {1080, 2400, 10.f},  // ratio 1.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Reset();
    Screen::SetSize(c.width, c.height);
    CameraController& controller = MakeRig(8);
    EXPECT_FLOAT_EQ(Size(controller), c.expectedSize);
  }
}

TEST_F(CameraControllerTest, ResizedWindowReappliesTheRuleToTheSceneSize) {
  Screen::SetSize(1080, 1920);
  CameraController& controller = MakeRig(8);
  Frames(1);
  Screen::SetSize(1080, 2340);
  Frames(1);
  EXPECT_FLOAT_EQ(Size(controller), 9.75f);
  // Scaling the current size instead of the scene's would compound here: 9.75 * 1.25 = 12.1875.
  Screen::SetSize(1080, 2400);
  Frames(1);
  EXPECT_FLOAT_EQ(Size(controller), 10.f);  // from the scene's 8, not from 9.75
  Screen::SetSize(1080, 1920);
  Frames(1);
  EXPECT_FLOAT_EQ(Size(controller), 8.f);
}

TEST_F(CameraControllerTest, OpeningMovementWaitsHalfASecondThenTakesOneAndAHalfSecondsPerMap) {
  for (int maps : {1, 2, 3}) {
    SCOPED_TRACE(maps);
    Reset();
    CameraController& controller = MakeRig(8, {2, 30, -10});
    SceneObject& node = controller.Object();
    // The target's x differs from the camera's 2, so any sideways movement would show in the x
    // check below.
    controller.SetCameraTargetPosition({7, 0});
    controller.StartInitialAnimation(maps);
    const float duration = 1.5f * static_cast<float>(maps);

    Frames(FramesFor(0.45f));
    EXPECT_FLOAT_EQ(node.Position().y, 30.f) << "still in its start delay";
    Frames(FramesFor(0.1f));
    EXPECT_LT(node.Position().y, 30.f) << "moving once the delay is over";
    // For one map the checks fall at frames 27, 33, 114 and 120: the last is 2.0 s, the
    // half-second delay plus 1.5 s of movement. For three maps the end is frame 300, or 5.0 s.
    Frames(FramesFor(duration - 0.15f));
    EXPECT_GT(node.Position().y, 0.f) << "not there before its time";
    Frames(FramesFor(0.1f));
    EXPECT_FLOAT_EQ(node.Position().y, 0.f);
    EXPECT_FLOAT_EQ(node.Position().x, 2.f) << "only y ever changes";
    EXPECT_FLOAT_EQ(node.Position().z, -10.f);
  }
}

TEST_F(CameraControllerTest, FocusOnNextMapGlidesAtOnceOverTheGivenDuration) {
  CameraController& controller = MakeRig(8, {0, 0, -10});
  SceneObject& node = controller.Object();
  controller.SetCameraTargetPosition({0, -16});
  controller.FocusOnNextMap(3);
  Frames(1);
  EXPECT_LT(node.Position().y, 0.f) << "no start delay";
  Frames(FramesFor(2.9f));
  EXPECT_GT(node.Position().y, -16.f);
  // Brings the total to 1 + 174 + 6 = 181 frames, one more than the 180 of a three-second glide.
  Frames(FramesFor(0.1f));
  EXPECT_FLOAT_EQ(node.Position().y, -16.f);
}

TEST_F(CameraControllerTest, SettingTheTargetAloneNeverMovesTheCamera) {
  CameraController& controller = MakeRig(8, {1, 5, -10});
  controller.SetCameraTargetPosition({4, -20});
  Frames(FramesFor(5));
  EXPECT_EQ(controller.Object().Position(), (Vec3{1, 5, -10}));
  // The target is given as x and y only; its z is the camera's own -10, so a later move cannot
  // change the depth.
  EXPECT_EQ(controller.targetPosition, (Vec3{4, -20, -10}));
}

TEST_F(CameraControllerTest, GlideStartedDuringTheOpeningMovementEndsOnTheNewMap) {
  // Three maps: the opening movement lasts 4.5 s; a fast first map may finish before that.
  CameraController& controller = MakeRig(8, {0, 40, -10});
  controller.SetCameraTargetPosition({0, 32});
  controller.StartInitialAnimation(3);
  Frames(FramesFor(1.5f));
  controller.SetCameraTargetPosition({0, 16});
  controller.FocusOnNextMap(3);
  // The glide starts at 1.5 s and ends at 4.5 s, while the opening movement would run until 5.0 s.
  // Were it left running, it would outlast the glide and have the last word on y. Six seconds
  // covers both ends.
  Frames(FramesFor(6));
  EXPECT_FLOAT_EQ(controller.Object().Position().y, 16.f);
}

}  // namespace
}  // namespace fw
