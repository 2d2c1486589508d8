// The loading curtain: the scene is swapped behind closed clouds, once per request, and the
// clouds can turn back mid-way.
#include "ui/LoadingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UiTestFrames.h"
#include "ui/CurtainBuilder.h"

namespace fw {
namespace {

using testing::Frames;
using testing::Seconds;

// The registered scene stands in for the game: building it counts the swap and measures, at that
// very moment, how far the clouds are from closed. A test can then check afterwards what the
// curtain looked like during the swap.
class LoadingManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetEngine();
    builds = 0;
    cloudsFromClosedAtBuild = 0;
    Scenes::Register("Game", [this] {
      ++builds;
      cloudsFromClosedAtBuild = DistanceFromClosed(LoadingManager::Instance);
      World::Get().Create("GameRoot");
    });
  }
  void TearDown() override { testing::ResetEngine(); }

  // Cloud i is compared with pose i, in x and y only, to within 0.01. A missing manager or one
  // without clouds gives false, so an empty curtain never passes as open or closed.
  static bool AllClouds(const LoadingManager* m, bool closed) {
    if (!m || m->clouds.empty()) return false;
    const auto& poses = closed ? m->inPoses : m->outPoses;
    for (size_t i = 0; i < m->clouds.size(); ++i) {
      const Vec3 at = m->clouds[i].Get()->Position();
      const Vec3 pose = poses[i].Get()->Position();
      if (std::abs(at.x - pose.x) > 0.01f || std::abs(at.y - pose.y) > 0.01f) return false;
    }
    return true;
  }

  // How far the clouds have moved out of their closed poses, in canvas pixels.
  static float DistanceFromClosed(const LoadingManager* m) {
    // The cloud farthest out decides, since one gap is enough to uncover the swap. Without a
    // manager the result is 1e9, which fails any check for closeness.
    float most = 0;
    if (!m) return 1e9f;
    for (size_t i = 0; i < m->clouds.size(); ++i)
      most =
          std::max(most, Distance(m->clouds[i].Get()->Position().xy(), m->inPoses[i].Get()->Position().xy()));
    return most;
  }

  int builds = 0;
  float cloudsFromClosedAtBuild = 0;
};

// This uses the scene loader alone, without a curtain. Progress stops at 0.9 while activation is
// held back, and the curtain relies on that to keep the swap until its clouds are shut.
TEST_F(LoadingManagerTest, HeldLoadWaitsAtNinetyPercentUntilAllowedAndActivatesOnce) {
  auto load = Scenes::LoadAsync("Game");
  load->activationAllowed = false;
  Seconds(2);
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(builds, 0);
  load->activationAllowed = true;
  Frames(1);
  EXPECT_TRUE(load->isDone);
  Seconds(1);
  EXPECT_EQ(builds, 1);
}

// The clouds need about a second each way. At 0.95 s they are still closing and nothing is built,
// at 1.55 s the scene has been swapped, and a second later they are open again.
TEST_F(LoadingManagerTest, SceneIsSwappedBehindTheClosedCurtainThenTheCurtainOpens) {
  LoadingManager& manager = BuildCurtain();
  ASSERT_TRUE(AllClouds(&manager, false)) << "the curtain starts open";
  manager.LoadScene("Game");
  Seconds(0.95f);
  EXPECT_EQ(builds, 0) << "nothing loads while the clouds close";
  EXPECT_FALSE(AllClouds(&manager, true));
  Seconds(0.6f);
  EXPECT_EQ(builds, 1);
  // The clouds start to open when activation is allowed, a frame or two before the swap.
  EXPECT_LT(cloudsFromClosedAtBuild, 60.f) << "the swap happens behind the curtain";
  EXPECT_FALSE(manager.IsLoading());
  Seconds(1);
  EXPECT_TRUE(AllClouds(&manager, false)) << "open again in the new scene";
  // A long wait, to catch a load that would run twice.
  Seconds(5);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(LoadingManager::Instance, &manager) << "kept across the load";
}

TEST_F(LoadingManagerTest, SecondRequestDuringALoadIsIgnoredAndALaterOneWorks) {
  LoadingManager& manager = BuildCurtain();
  manager.LoadScene("Game");
  Seconds(0.5f);
  manager.LoadScene("Game");  // a second press on NEXT while the clouds close
  // This brings the time to 1.02 s, just past the closing, so the third request meets the load
  // itself and not the moving clouds. Had either extra request been queued, the count after four
  // seconds would exceed 1.
  Seconds(0.52f);
  manager.LoadScene("Game");  // and one while the load runs
  Seconds(4);
  EXPECT_EQ(builds, 1);

  manager.LoadScene("Game");
  Seconds(4);
  EXPECT_EQ(builds, 2);
}

// A move lasts one second however short the way. The clouds turn back half open, yet are not
// closed after about 0.87 s and are after about 1.07 s; at a constant speed they would have
// arrived in half the time.
TEST_F(LoadingManagerTest, CloudsTurnBackFromWhereTheyAreAndArriveOneSecondLater) {
  LoadingManager& manager = BuildCurtain();
  manager.SetActiveLoadingPanel(true);
  Seconds(1.1f);
  ASSERT_TRUE(AllClouds(&manager, true));
  manager.SetActiveLoadingPanel(false);
  Seconds(0.5f);
  const Vec3 midway = manager.clouds[0].Get()->Position();
  manager.SetActiveLoadingPanel(true);  // closing again while still opening
  Frames(1);
  EXPECT_LT(std::abs(manager.clouds[0].Get()->Position().x - midway.x), 20.f) << "from where it was, no jump";
  Seconds(0.85f);
  EXPECT_FALSE(AllClouds(&manager, true));
  Seconds(0.2f);
  EXPECT_TRUE(AllClouds(&manager, true));
}

// The first curtain survives loads, so a scene that builds its own would leave two. The newcomer
// must go and the Instance stay the same.
TEST_F(LoadingManagerTest, ACurtainBuiltByALaterSceneRemovesItself) {
  LoadingManager& first = BuildCurtain();
  Scenes::Register("WithCurtain", [] { BuildCurtain(); });
  Scenes::Load("WithCurtain");
  Frames(1);
  EXPECT_EQ(LoadingManager::Instance, &first);
  int canvases = 0;
  World::Get().ForEach([&](SceneObject& o) { canvases += o.Name() == "LoadingCanvas"; });
  EXPECT_EQ(canvases, 1);
  // Building again while one exists hands back the existing curtain.
  EXPECT_EQ(&BuildCurtain(), &first);
}

// No tween runs on clouds at rest, so they must be moved to their poses again when the canvas
// changes size.
TEST_F(LoadingManagerTest, RestingCloudsFollowTheirPosesWhenTheWindowIsResized) {
  LoadingManager& manager = BuildCurtain();
  manager.SetActiveLoadingPanel(true);
  Seconds(1.1f);
  const Vec2 before = World::CanvasSize();
  World::SetCanvasSize({540, 1200});
  Frames(1);
  EXPECT_TRUE(AllClouds(&manager, true)) << "still covering the taller screen";
  // The canvas size belongs to World and not to this test, so the old one is put back.
  World::SetCanvasSize(before);
}

// A name that was never registered cannot load. The curtain must still open and stop reporting a
// load, or the player would be left behind the clouds; 2.5 s covers closing and opening.
TEST_F(LoadingManagerTest, FailedLoadStillOpensTheCurtain) {
  LoadingManager& manager = BuildCurtain();
  manager.LoadScene("NoSuchScene");
  Seconds(2.5f);
  EXPECT_TRUE(AllClouds(&manager, false));
  EXPECT_FALSE(manager.IsLoading());
}

}  // namespace
}  // namespace fw
