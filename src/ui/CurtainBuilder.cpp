// The curtain's look: rows of large clouds that close from the left and right and overlap in
// the middle, so that together they cover a screen of any portrait ratio.
#include "ui/CurtainBuilder.h"

#include <algorithm>
#include <string>

#include "platform/Render.h"

namespace fw {
namespace {

constexpr int kRows = 6;
constexpr Vec2 kCloudSize{560, 360};
// Anchor x of a cloud's centre when the curtain is closed and when it is open.
constexpr float kLeftInX = 0.3f, kRightInX = 0.7f;
constexpr float kLeftOutX = -0.62f, kRightOutX = 1.62f;
// Alternate rows are shifted a little so the edge of the curtain does not look ruled.
constexpr float kRowStagger = 0.04f;
// Above every other canvas element.
constexpr int kCurtainOrder = 1000;

SceneObject& Pose(World& w, SceneObject& canvas, const std::string& name, Vec2 anchor) {
  SceneObject& pose = w.Create(name, &canvas);
  pose.anchor = anchor;
  return pose;
}

}  // namespace

LoadingManager& BuildCurtain() {
  World& w = World::Get();
  w.BeginBuild();
  SceneObject& canvas = w.Create("LoadingCanvas");
  canvas.SetCanvasRoot(true);
  LoadingManager& manager = canvas.Add<LoadingManager>();
  manager.loadingCanvas = canvas.Handle();

  const int cloudSprite = SpriteLibrary::Find("cloud");
  int index = 0;
  for (int row = 0; row < kRows; ++row) {
    const float y = (static_cast<float>(row) + 0.5f) / kRows;
    const float stagger = (row % 2 == 0) ? kRowStagger : -kRowStagger;
    for (int side = 0; side < 2; ++side, ++index) {
      const bool left = side == 0;
      const Vec2 in{(left ? kLeftInX : kRightInX) + stagger, y};
      const Vec2 out{left ? kLeftOutX : kRightOutX, y};
      SceneObject& inPose = Pose(w, canvas, "InPose" + std::to_string(index), in);
      SceneObject& outPose = Pose(w, canvas, "OutPose" + std::to_string(index), out);

      SceneObject& cloud = w.Create("Cloud" + std::to_string(index), &canvas);
      cloud.anchor = out;
      UIImage& image = cloud.Add<UIImage>();
      image.sprite = cloudSprite;
      // Rows further down a little larger and a shade darker: a heap of clouds, not a wall.
      const float grow = 1.f + 0.03f * static_cast<float>(row % 3);
      image.size = kCloudSize * grow;
      const float shade = 1.f - 0.035f * static_cast<float>((row + side) % 3);
      image.color = Color(shade, shade, std::min(1.f, shade + 0.03f), 1);
      if (cloudSprite < 0) image.cornerRadius = image.size.y * 0.5f;
      // Later rows sit over earlier ones, and the two sides interleave.
      image.order = kCurtainOrder + index;

      manager.clouds.push_back(cloud.Handle());
      manager.inPoses.push_back(inPose.Handle());
      manager.outPoses.push_back(outPose.Handle());
    }
  }
  w.EndBuild();
  // Inside a scene build the manager is not awake yet, so Instance may still be empty.
  return LoadingManager::Instance ? *LoadingManager::Instance : manager;
}

}  // namespace fw
