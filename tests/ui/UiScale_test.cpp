// The HUD, the panel and the splash fit every window shape: the canvas scales with the window's
// smaller side, and every drawn rectangle stays inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UiTestFrames.h"
#include "platform/Render.h"
#include "support/GameFixture.h"
#include "ui/SplashBuilder.h"

namespace fw {
namespace {

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{540, 960}, {800, 600},   {1280, 720}, {1080, 2340},
                             {600, 600}, {2560, 1080}, {360, 640}};

struct Rect {
  std::string name;
  float left, right, bottom, top;
};

bool Under(const SceneObject& o, const std::string& root) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (p->Name() == root) return true;
  return false;
}

// The drawn rectangles of the images under the canvas root named `root`, in canvas pixels;
// images meant to reach past every edge (backgrounds, the dimmer) are left out.
std::vector<Rect> ImageRects(const std::string& root) {
  std::vector<Rect> out;
  const Vec2 canvas = World::CanvasSize();
  World::Get().ForEach([&](const SceneObject& o) {
    if (!o.ActiveInHierarchy() || !o.IsCanvas() || !Under(o, root)) return;
    const UIImage* image = o.Get<UIImage>();
    if (!image) return;
    const Vec2 scale = o.WorldScale();
    const Vec2 size{image->size.x * std::abs(scale.x), image->size.y * std::abs(scale.y)};
    if (size.x >= canvas.x && size.y >= canvas.y) return;
    const Vec2 c = CanvasPointOf(o);
    out.push_back({o.Name(), c.x - size.x / 2, c.x + size.x / 2, c.y - size.y / 2, c.y + size.y / 2});
  });
  return out;
}

void ExpectInside(const std::vector<Rect>& rects, Vec2 canvas) {
  constexpr float kSlack = 1;
  for (const Rect& r : rects) {
    SCOPED_TRACE(r.name);
    EXPECT_GE(r.left, -kSlack);
    EXPECT_LE(r.right, canvas.x + kSlack);
    EXPECT_GE(r.bottom, -kSlack);
    EXPECT_LE(r.top, canvas.y + kSlack);
  }
}

const Rect* Find(const std::vector<Rect>& rects, const std::string& name) {
  auto it = std::find_if(rects.begin(), rects.end(), [&](const Rect& r) { return r.name == name; });
  return it == rects.end() ? nullptr : &*it;
}

class UiScale : public GameFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  void TearDown() override {
    Screen::SetSize(540, 960);
    GameFixture::TearDown();
  }
};

TEST_P(UiScale, TheScaleFollowsTheSmallerSide) {
  const Shape s = GetParam();
  Screen::SetSize(s.w, s.h);
  const float k = Screen::CanvasScale();
  EXPECT_FLOAT_EQ(k, std::min(s.w / 540.f, s.h / 720.f));
  const Vec2 canvas = Screen::CanvasSize();
  EXPECT_GE(canvas.x, 540 - 0.01f);
  EXPECT_GE(canvas.y, 720 - 0.01f);
  // Canvas and screen points map onto each other, corners onto corners.
  const Vec2 corner = Screen::CanvasToScreen(canvas);
  EXPECT_NEAR(corner.x, s.w, 0.01f);
  EXPECT_NEAR(corner.y, 0, 0.01f);
  const Vec2 back = Screen::ScreenToCanvas({s.w * 0.25f, s.h * 0.75f});
  EXPECT_NEAR(back.x, canvas.x * 0.25f, 0.01f);
  EXPECT_NEAR(back.y, canvas.y * 0.25f, 0.01f);
}

TEST_P(UiScale, TheBarAndTheStartPanelFitAndDoNotCoverEachOthersNumbers) {
  const Shape s = GetParam();
  Screen::SetSize(s.w, s.h);
  StartGame();
  Seconds(3);  // the start panel has grown to its full size
  const Vec2 canvas = World::CanvasSize();
  const std::vector<Rect> rects = ImageRects("HUD");
  const Rect* bar = Find(rects, "UpperBar");
  const Rect* panel = Find(rects, "GamePanel");
  const Rect* button = Find(rects, "PlayButton");
  ASSERT_TRUE(bar && panel && button);
  ExpectInside(rects, canvas);
  // Across the top of an upright screen the bar keeps to the top fifth of the height at most:
  // the board is what is played. Beside the board it keeps to the left third, clear of the panel.
  if (s.w <= s.h) {
    EXPECT_LE(canvas.y - bar->bottom, 0.21f * canvas.y);
  } else {
    EXPECT_LE(bar->right, canvas.x / 3);
    EXPECT_LT(bar->right, panel->left);
  }
  // The PLAY button is whole inside the panel.
  EXPECT_GE(button->bottom, panel->bottom);
  EXPECT_LE(button->top, panel->top);
}

TEST_P(UiScale, TheSplashLogoAndTitleFitWithoutOverlapping) {
  const Shape s = GetParam();
  Screen::SetSize(s.w, s.h);
  Scenes::Register("Game", [] { World::Get().Create("GameRoot"); });
  Scenes::Register("Splash", [] { BuildSplashScene([] {}); });
  Scenes::Load("Splash");
  testing::Frames(2);
  const Vec2 canvas = World::CanvasSize();
  // The bubbles round the edge may be cut by it on purpose; the logo and the title may not.
  const std::vector<Rect> rects = ImageRects("SplashCanvas");
  const SceneObject* title = World::Get().Find("Title");
  const Rect* logo = Find(rects, "Logo");
  ASSERT_TRUE(title && logo);
  ExpectInside({*logo}, canvas);
  const UIText* text = title->Get<UIText>();
  ASSERT_NE(text, nullptr);
  // A line of text reaches about half its font size above and below its centre.
  const float titleY = CanvasPointOf(*title).y;
  EXPECT_GE(titleY - 0.5f * text->fontSize, 0.f);
  EXPECT_LT(CanvasPointOf(*title).y + 0.5f * text->fontSize, logo->bottom + 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, UiScale, ::testing::ValuesIn(kShapes), [](const auto& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
});

}  // namespace
}  // namespace fw
