// The state report the browser test drives the page by: what it says must be where the game is,
// and a tap at a reported place must land on what was reported there.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "app/StateReport.h"
#include "board/Bubble.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "platform/Input.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

using nlohmann::json;

// Parses the JSON text from fizz_state() and holds it against the live scene. One test checks the
// start panel's button and the record. The other feeds a reported group's coordinates back as a
// tap, then compares the reports from before and after it.
class StateReportTest : public GameFixture {
 protected:
  json State() { return json::parse(fizz_state()); }
};

TEST_F(StateReportTest, TheStartPanelNamesItsButtonAndTheRecord) {
  StartGame();
  Seconds(1);
  const json s = State();
  EXPECT_EQ(s["scene"], "Game");
  ASSERT_TRUE(s["panel"].is_object()) << s.dump();
  // The report gives screen coordinates, so the button's canvas position is converted before
  // comparing.
  const Vec2 button =
      Screen::CanvasToScreen(BuiltScene().game->gameUIController->playButton->Object().Position().xy());
  EXPECT_FLOAT_EQ(s["panel"]["button"]["x"].get<float>(), button.x);
  EXPECT_FLOAT_EQ(s["panel"]["button"]["y"].get<float>(), button.y);
  ASSERT_TRUE(s["record"].is_object()) << s.dump();
  EXPECT_FALSE(s["record"]["levelDatas"].empty()) << s.dump();
  EXPECT_EQ(s["level"], kPlainLevel);
}

TEST_F(StateReportTest, ATapOnAReportedGroupCollectsIt) {
  StartOnClearBoard();
  // Reds at x = 0, 0.9 and 1.8 form one chain; the blue at -0.9 adds a fourth bubble but not to
  // their group.
  for (int i = 0; i < 3; ++i) Place(BubbleType::Red, {0.9f * static_cast<float>(i), 0});
  Place(BubbleType::Blue, {-0.9f, 0});
  Frames(2);
  json s = State();
  EXPECT_TRUE(s["panel"].is_null()) << s.dump();
  EXPECT_EQ(s["bubbles"].size(), 4u) << s.dump();
  const auto red =
      std::find_if(s["groups"].begin(), s["groups"].end(), [](const json& g) { return g["kind"] == "Red"; });
  // Stops here when no red group is reported, since red is dereferenced below.
  ASSERT_NE(red, s["groups"].end()) << s.dump();
  EXPECT_EQ((*red)["size"], 3);

  const int popsBefore = s["pops"];
  const int movesBefore = s["moves"];
  // red points into s, so its coordinates must be read before s is assigned the next report.
  Pointer::QueueTap({(*red)["x"].get<float>(), (*red)["y"].get<float>()});
  Frames(3);
  s = State();
  // pops counts bubbles, not groups: one tap on three adds 3 but takes one move.
  EXPECT_EQ(s["pops"].get<int>() - popsBefore, 3) << s.dump();
  EXPECT_EQ(s["moves"].get<int>(), movesBefore - 1) << s.dump();
}

}  // namespace
}  // namespace fw
