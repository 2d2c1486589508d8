// The board and the HUD at the shapes of a phone held either way and of desktop windows, read
// through the game's state as the browser and window tests read it: bubbles a fingertip apart,
// the whole board on the screen beside the HUD's column on a screen wider than tall, the start
// panel clear of the bar, and the screen's unsafe edges kept clear of the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/StateReport.h"
#include "platform/Render.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

using nlohmann::json;

struct Shape {
  int w, h;
  bool side;         // the HUD beside the board
  float minSpacing;  // bubble centres at least this many pixels apart
};
// A phone upright and on its side (CSS pixels at a ratio of 1), small and large, and desktop
// windows, two of them squat and upright, where the panel once met the bar. A phone on its side
// is where bubbles used to shrink to 22 pixels.
constexpr Shape kShapes[] = {
    {390, 844, false, 36}, {360, 640, false, 35}, {844, 390, true, 36},  {640, 360, true, 33},
    {1280, 720, true, 60}, {800, 600, true, 36},  {540, 720, false, 36}, {600, 600, false, 33},
};

json State() { return json::parse(StateReport()); }

bool Meets(const json& a, const json& b) {
  return a["left"].get<float>() < b["right"].get<float>() &&
         b["left"].get<float>() < a["right"].get<float>() &&
         a["top"].get<float>() < b["bottom"].get<float>() && b["top"].get<float>() < a["bottom"].get<float>();
}

// The median of each bubble's distance to its nearest neighbour: in a heap at rest, the distance
// of bubbles that touch.
float MedianSpacing(const json& bubbles) {
  std::vector<float> nearest;
  for (const json& a : bubbles) {
    float best = std::numeric_limits<float>::max();
    for (const json& b : bubbles) {
      if (&a == &b) continue;
      best = std::min(best, std::hypot(a["x"].get<float>() - b["x"].get<float>(),
                                       a["y"].get<float>() - b["y"].get<float>()));
    }
    nearest.push_back(best);
  }
  if (nearest.empty()) return 0;
  std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
  return nearest[nearest.size() / 2];
}

class Landscape : public GameFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  void TearDown() override {
    Screen::SetSafeArea({});
    Screen::SetSize(540, 960);
    GameFixture::TearDown();
  }
};

TEST_P(Landscape, BubblesAreAFingertipApartAndTheStartPanelIsClearOfTheBar) {
  const Shape shape = GetParam();
  Screen::SetSize(shape.w, shape.h);
  StartGame();
  Seconds(3);  // the pour has settled and the start panel has grown
  json s = State();
  ASSERT_TRUE(s["panel"].is_object());
  ASSERT_TRUE(s["layout"].is_object());
  EXPECT_EQ(s["layout"]["side"].get<bool>(), shape.side);
  EXPECT_FALSE(Meets(s["layout"]["panel"], s["layout"]["bar"])) << s["layout"].dump();
  for (const char* r : {"bar", "panel"}) {
    SCOPED_TRACE(r);
    const json& rect = s["layout"][r];
    EXPECT_GE(rect["left"].get<float>(), -0.5f);
    EXPECT_GE(rect["top"].get<float>(), -0.5f);
    EXPECT_LE(rect["right"].get<float>(), shape.w + 0.5f);
    EXPECT_LE(rect["bottom"].get<float>(), shape.h + 0.5f);
  }
  ASSERT_GE(s["bubbles"].size(), 20u);
  EXPECT_GE(MedianSpacing(s["bubbles"]), shape.minSpacing);

  PressPlay();
  Seconds(3);  // the opening movement has come to rest on the heap
  s = State();
  // Every bubble of the heap is on the screen and none under the side bar: the board is whole
  // between the columns. (Bubbles poured in from above may still be on their way.)
  float lowest = 0;
  for (const json& b : s["bubbles"]) lowest = std::max(lowest, b["y"].get<float>());
  EXPECT_LT(lowest, static_cast<float>(shape.h)) << "the floor of the heap is off the screen";
  EXPECT_GT(lowest, shape.h * 0.6f) << "the heap floats high on the screen";
  if (shape.side) {
    const float barRight = s["layout"]["bar"]["right"].get<float>();
    for (const json& b : s["bubbles"]) {
      EXPECT_GT(b["x"].get<float>(), barRight) << b.dump();
      EXPECT_LT(b["x"].get<float>(), static_cast<float>(shape.w)) << b.dump();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Landscape, ::testing::ValuesIn(kShapes), [](const auto& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
});

using SafeArea = GameFixture;

// A notch, rounded corners or a home bar: the HUD keeps clear of each edge the screen says it
// may cover, upright and on its side, and goes back when they are gone.
TEST_F(SafeArea, TheHudKeepsClearOfTheUnsafeEdges) {
  struct Case {
    int w, h;
    Screen::Insets insets;
  };
  const Case cases[] = {
      {390, 844, {0, 47, 0, 34}},   // upright: the notch over the top bar, the home bar under the boosters
      {844, 390, {47, 0, 47, 21}},  // on its side: the notch over the left column
      {844, 390, {0, 0, 60, 0}},    // turned the other way
  };
  StartGame();
  Seconds(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::SetSize(c.w, c.h);
    Frames(2);
    const json before = State()["layout"];
    Screen::SetSafeArea(c.insets);
    Frames(2);
    const json s = State();
    const json& bar = s["layout"]["bar"];
    EXPECT_GE(bar["left"].get<float>(), c.insets.left);
    EXPECT_GE(bar["top"].get<float>(), c.insets.top);
    EXPECT_LE(bar["right"].get<float>(), c.w - c.insets.right);
    EXPECT_FALSE(Meets(s["layout"]["panel"], bar));
    for (const json& b : s["buttons"]) {
      SCOPED_TRACE(b["name"].get<std::string>());
      EXPECT_GE(b["x"].get<float>(), c.insets.left);
      EXPECT_GE(b["y"].get<float>(), c.insets.top);
      EXPECT_LE(b["x"].get<float>(), c.w - c.insets.right);
      EXPECT_LE(b["y"].get<float>(), c.h - c.insets.bottom);
    }
    Screen::SetSafeArea({});
    Frames(2);
    EXPECT_EQ(State()["layout"], before) << "the HUD did not go back once the edges were safe again";
  }
}

// What the page hands over is held to what a screen can have.
TEST_F(SafeArea, InsetsOutsideWhatAScreenCanHaveAreHeldToIt) {
  Screen::SetSize(390, 844);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Screen::SetSafeArea({-5, nan, 1e9f, std::numeric_limits<float>::infinity()});
  const Screen::Insets in = Screen::SafeArea();
  EXPECT_EQ(in.left, 0);
  EXPECT_EQ(in.top, 0);
  EXPECT_FLOAT_EQ(in.right, 130);
  EXPECT_FLOAT_EQ(in.bottom, 844.f / 3);
  // A turn to a shorter side holds the inset to the new one.
  Screen::SetSafeArea({0, 200, 0, 0});
  Screen::SetSize(844, 390);
  EXPECT_FLOAT_EQ(Screen::SafeArea().top, 130);
  Screen::SetSafeArea({});
  Screen::SetSize(540, 960);
}

}  // namespace
}  // namespace fw
