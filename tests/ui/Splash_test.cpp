// The app's start: reminders, logo fade, then the game scene behind the curtain.
#include "ui/Splash.h"

#include <gtest/gtest.h>

#include "UiTestFrames.h"
#include "ui/LoadingManager.h"
#include "ui/SplashBuilder.h"

namespace fw {
namespace {

using testing::Seconds;

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetEngine();
    // Cleared first, so the later NeverSleep check can pass only if the splash itself turned it
    // on.
    Screen::SetNeverSleep(false);
  }
  void TearDown() override { testing::ResetEngine(); }
};

TEST_F(SplashTest, StartFadesTheLogoAndLoadsTheGameBehindTheCurtainFromThreeSeconds) {
  int reminders = 0, builds = 0;
  double builtAt = -1;
  Scenes::Register("Game", [&] {
    ++builds;
    // Stamps the moment of the load itself, since the checks run only about a second later.
    builtAt = Time::realTime;
    World::Get().Create("GameRoot");
  });
  Scenes::Register("Splash", [&] { BuildSplashScene([&] { ++reminders; }); });
  Scenes::Load("Splash");
  Splash* splash = World::Get().Find("SplashCanvas")->Get<Splash>();
  ASSERT_NE(splash, nullptr);
  UIImage* logo = splash->logo.Get();
  ASSERT_NE(logo, nullptr);
  EXPECT_FLOAT_EQ(logo->color.a, 0.f);

  testing::Frames(1);
  EXPECT_EQ(reminders, 1);
  EXPECT_TRUE(Screen::NeverSleep());
  // Half a second catches the fade midway; 0.6 more makes about 1.1 seconds, when it must be
  // complete.
  Seconds(0.5f);
  EXPECT_GT(logo->color.a, 0.f);
  EXPECT_LT(logo->color.a, 1.f);
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(logo->color.a, 1.f);

  // Now about 4.1 seconds in. The old scene is gone, so splash and logo must not be read from here
  // on.
  Seconds(3);
  EXPECT_EQ(builds, 1);
  EXPECT_GE(builtAt, 3.0);
  EXPECT_LT(builtAt, 3.2);
  EXPECT_EQ(World::Get().Find("SplashCanvas"), nullptr) << "the splash is replaced";
  ASSERT_NE(LoadingManager::Instance, nullptr) << "the curtain stays";
  // Three more seconds would expose a second load or a repeated reminder.
  Seconds(3);
  EXPECT_EQ(reminders, 1);
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace fw
