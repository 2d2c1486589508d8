// The curtain's look: rows of large clouds that close from the left and right and overlap in
// the middle and from row to row, so that together they cover a screen of any portrait ratio.
#include "ui/CurtainBuilder.h"

#include <algorithm>
#include <string>

#include "platform/Render.h"

namespace fw {
namespace {

// Rows from the bottom edge (0) to the top edge (1). The art's cloud is puffy on top and flat
// underneath, so each row is drawn over the one above it: its puffs hide that row's flat base.
constexpr int kRows = 8;
constexpr Vec2 kCloudSize{610, 360};
// Anchor x of a cloud's centre when the curtain is closed and when it is open.
constexpr float kLeftInX = 0.23f, kRightInX = 0.77f;
constexpr float kLeftOutX = -0.68f, kRightOutX = 1.68f;
// A little irregularity per cloud, so the curtain reads as a heap of clouds and not a wall.
constexpr float kJitterX[kRows] = {0.03f, -0.04f, 0.05f, -0.02f, 0.04f, -0.05f, 0.02f, -0.03f};
constexpr float kJitterY[kRows] = {0.f, 0.012f, -0.014f, 0.009f, -0.011f, 0.013f, -0.008f, 0.f};
constexpr float kGrow[kRows] = {1.f, 1.08f, 0.95f, 1.1f, 1.f, 1.06f, 0.97f, 1.04f};
constexpr float kShade[kRows] = {1.f, 0.97f, 0.99f, 0.95f, 1.f, 0.96f, 0.98f, 0.97f};
// Above every other canvas element.
constexpr int kCurtainOrder = 1000;

SceneObject& Pose(World& w, SceneObject& canvas, const std::string& name, Vec2 anchor) {
  SceneObject& pose = w.Create(name, &canvas);
  pose.anchor = anchor;
  return pose;
}

}  // namespace

LoadingManager& BuildCurtain() {
  // The first curtain stays in charge, with its clouds and any load it is running.
  if (LoadingManager::Instance && LoadingManager::Instance->Object().IsAlive())
    return *LoadingManager::Instance;
  World& w = World::Get();
  SceneObject& canvas = w.Create("LoadingCanvas");
  canvas.SetCanvasRoot(true);
  LoadingManager& manager = canvas.Add<LoadingManager>();
  manager.loadingCanvas = canvas.Handle();

  const int cloudSprite = SpriteLibrary::Find("cloud");
  int index = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int side = 0; side < 2; ++side, ++index) {
      const bool left = side == 0;
      // The right side takes the table from another row, so the two halves do not mirror.
      const int k = left ? row : (row + 3) % kRows;
      const float y = static_cast<float>(row) / (kRows - 1) + kJitterY[k];
      const Vec2 in{(left ? kLeftInX : kRightInX) + kJitterX[k], y};
      const Vec2 out{left ? kLeftOutX : kRightOutX, y};
      SceneObject& inPose = Pose(w, canvas, "InPose" + std::to_string(index), in);
      SceneObject& outPose = Pose(w, canvas, "OutPose" + std::to_string(index), out);

      SceneObject& cloud = w.Create("Cloud" + std::to_string(index), &canvas);
      cloud.anchor = out;
      UIImage& image = cloud.Add<UIImage>();
      image.sprite = cloudSprite;
      image.size = kCloudSize * kGrow[k];
      image.color = Color(kShade[k], kShade[k], std::min(1.f, kShade[k] + 0.03f), 1);
      if (cloudSprite < 0) image.cornerRadius = image.size.y * 0.5f;
      image.order = kCurtainOrder + (kRows - 1 - row) * 2 + side;

      manager.clouds.push_back(cloud.Handle());
      manager.inPoses.push_back(inPose.Handle());
      manager.outPoses.push_back(outPose.Handle());
    }
  }
  return manager;
}

}  // namespace fw
