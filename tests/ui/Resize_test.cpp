// What is laid out at one size of screen follows every later resize and turn, at any moment of
// its motion: the curtain's clouds while they open over a new play, and the level map's path.
// Read through the game's state, as the window and browser tests read it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/GameScene.h"
#include "app/StateReport.h"
#include "core/GameManager.h"
#include "platform/Render.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"
#include "ui/LevelMap.h"
#include "ui/LoadingManager.h"

namespace fw {
namespace {

using nlohmann::json;

class Resize : public GameFixture {
 protected:
  static json State() { return json::parse(StateReport()); }
  // Plays on until the state says the start panel of a new play is up (the curtain still opening).
  bool WaitForStartPanel() {
    for (int i = 0; i < 10 * 60; ++i) {
      const json s = State();
      if (!s["loading"].get<bool>() && s["panel"].is_object()) return true;
      Frames(1);
    }
    return false;
  }
};

// NEXT or RETRY reloads the game behind the curtain; the start panel is up while the clouds are
// still going. A resize or a turn at any moment of that must leave no cloud over the screen.
TEST_F(Resize, NoCloudStaysOverTheBoardAfterAResizeOrATurnDuringALoad) {
  struct Case {
    const char* what;
    int fromW, fromH, toW, toH;
  } shapes[] = {{"a phone turned", 390, 844, 844, 390}, {"a desktop window resized", 540, 960, 800, 600}};
  for (const Case& c : shapes) {
    for (float after : {0.2f, 0.5f, 1.0f}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(after) + " s after the start panel");
      TearDown();
      SetUp();
      Screen::SetSize(c.fromW, c.fromH);
      StartGame();
      BuiltScene().game->gameUIController->Reload(false);
      Frames(2);
      ASSERT_TRUE(State()["loading"].get<bool>());
      ASSERT_TRUE(WaitForStartPanel());
      ASSERT_GT(State()["cloudsInView"].get<int>(), 0) << "the clouds are still opening";
      Seconds(after);
      Screen::SetSize(c.toW, c.toH);
      Seconds(2);
      json s = State();
      EXPECT_EQ(s["width"], c.toW);
      EXPECT_EQ(s["cloudsInView"], 0) << "a cloud stayed over the board";
      ASSERT_TRUE(s["panel"].is_object()) << "the start panel is still up";
      // And turned back: still clear.
      Screen::SetSize(c.fromW, c.fromH);
      Frames(2);
      EXPECT_EQ(State()["cloudsInView"], 0);
    }
  }
}

// A resize while the clouds close still covers the new screen, and they open from there.
TEST_F(Resize, CloudsClosingThroughAResizeCoverTheNewScreen) {
  Screen::SetSize(540, 960);
  StartGame();
  LoadingManager& curtain = *BuiltScene().curtain;
  curtain.SetActiveLoadingPanel(true);
  Seconds(0.4f);
  Screen::SetSize(1280, 720);
  Seconds(0.8f);
  EXPECT_FLOAT_EQ(curtain.Closure(), 1.f);
  EXPECT_EQ(State()["cloudsInView"].get<int>(), static_cast<int>(curtain.clouds.size()))
      << "every cloud over the screen";
  curtain.SetActiveLoadingPanel(false);
  Seconds(0.5f);
  Screen::SetSize(540, 960);
  Seconds(0.7f);
  EXPECT_EQ(State()["cloudsInView"], 0);
}

// The map's stones hang from the bottom edge of the screen as it is now, not as it was when the
// map was opened.
TEST_F(Resize, TheLevelMapFollowsAResizeWhileOpen) {
  Screen::SetSize(540, 960);
  StartGame();
  LevelMapController& map = *BuiltScene().game->gameUIController->levelMap;
  map.Open();
  Frames(2);
  for (const auto& [w, h] : {std::pair{844, 390}, std::pair{540, 1170}, std::pair{540, 960}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    Frames(2);
    const SceneObject* stone = nullptr;
    World::Get().ForEach([&](const SceneObject& o) {
      if (o.Name() == "LevelNode1") stone = &o;
    });
    ASSERT_NE(stone, nullptr);
    const float canvasH = Screen::CanvasSize().y;
    EXPECT_NEAR(CanvasPointOf(*stone).y, map.StoneY(1, map.Scroll()) + canvasH * 0.5f, 0.5f);
    EXPECT_GT(CanvasPointOf(*stone).y, 0.f) << "level 1's stone is on the screen";
  }
}

}  // namespace
}  // namespace fw
