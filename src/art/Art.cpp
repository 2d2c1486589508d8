// The game's sprites registered under their names in the sprite library, each painted by its
// recipe (art/Recipes.h, by family) with the toolkit of art/Painter.h.
#include "art/Art.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/Painter.h"
#include "art/Recipes.h"
#include "platform/Math.h"
#include "platform/Render.h"

namespace fw {
namespace {

using namespace paint;
using namespace recipes;

// Registers one sprite with a callback that paints on a fresh canvas and copies the result out.
// Size and recipe are captured by value, so the callback holds no reference to the caller's
// locals, whenever the library runs it. It uses the captured size and ignores the two integers it
// is handed.
template <class Paint>
void Add(const char* name, int w, int h, Paint paint) {
  SpriteLibrary::Register(name, w, h, [w, h, paint](uint32_t* out, int, int) {
    Canvas cv(w, h);
    paint(cv);
    cv.Store(out);
  });
}

// The one record of how the bubbles look. Returned by reference, so that AddBubbles can update it
// and the other functions can read it.
bool& MarksPainted() {
  static bool painted = true;  // the settings' default, until they are read
  return painted;
}

// Each callback keeps its own copy of the colour entry, and the mark's address points into that
// copy. At 128 pixels PaintBubble gives a sphere of radius 63 and a mark reaching 22.68 from its
// centre.
void AddBubbles(bool marks) {
  for (const BubbleColourArt& b : BubbleColours())
    Add(b.sprite, 128, 128,
        [b, marks](Canvas& cv) { PaintBubble(cv, b.hue, b.deep, marks ? &b.mark : nullptr); });
  MarksPainted() = marks;
}

}  // namespace

const std::array<BubbleColourArt, 5>& BubbleColours() {
  // Hues picked far apart so the five bubble colours stay apart for colour-weak players too:
  // yellow and blue carry most of it, red and green differ in lightness, pink leans to violet.
  // Red and green still meet for some (tests/art/ColourVision_test.cpp): the marks tell them,
  // and the pairs that meet got the marks least alike (green's ring against red's heart).
  static const std::array<BubbleColourArt, 5> colours{{
      {"bubble_yellow", Rgb(255, 210, 30), Rgb(196, 98, 0), ColourMark::Star},
      {"bubble_red", Rgb(232, 40, 48), Rgb(110, 0, 24), ColourMark::Heart},
      {"bubble_blue", Rgb(36, 128, 245), Rgb(8, 30, 120), ColourMark::Square},
      {"bubble_green", Rgb(64, 196, 64), Rgb(6, 86, 34), ColourMark::Ring},
      {"bubble_pink", Rgb(245, 100, 210), Rgb(130, 20, 120), ColourMark::Moon},
  }};
  return colours;
}

void PaintColourMarks(bool on) {
  // The flag alone is not enough: it starts as true before anything is registered, so a first call
  // with true must still paint. The lookup of the first bubble sprite catches that case.
  if (on == MarksPainted() && SpriteLibrary::Find(BubbleColours()[0].sprite) >= 0) return;
  AddBubbles(on);
}

void RegisterGameArt() {
  std::array<Color, 5> hues, deeps;
  for (size_t i = 0; i < hues.size(); ++i)
    hues[i] = BubbleColours()[i].hue, deeps[i] = BubbleColours()[i].deep;
  // Uses the recorded choice, so marks switched off earlier stay off when the art is registered
  // again.
  AddBubbles(MarksPainted());
  // The fraction 0.4 sets the sphere's radius, 51.2 of 128 pixels, which leaves 12.8 to the edge
  // for the glow. The last two arguments turn on the fuse and the cross-shaped rays.
  Add("explosive_horizontal", 128, 128, [](Canvas& cv) {
    PaintExplosive(cv, Rgb(250, 96, 24), Rgb(255, 120, 30), Rgb(255, 230, 120), 0.4f, true, false);
  });
  Add("explosive_cross", 128, 128, [](Canvas& cv) {
    PaintExplosive(cv, Rgb(232, 40, 60), Rgb(255, 90, 60), Rgb(255, 210, 120), 0.4f, true, true);
  });
  // A larger canvas with the same fraction gives a radius of 64 and a margin of 16; this one has
  // neither fuse nor rays.
  Add("explosive_giant", 160, 160, [](Canvas& cv) {
    PaintExplosive(cv, Rgb(140, 60, 220), Rgb(190, 110, 255), Rgb(255, 255, 255), 0.4f, false, false);
  });
  Add("goal_horizontal", 128, 128, [](Canvas& cv) { PaintGoalBadge(cv, Rgb(250, 96, 24), BadgeSign::Band); });
  Add("goal_vertical", 128, 128, [](Canvas& cv) {
    PaintGoalBadge(cv, Rgb(250, 96, 24), BadgeSign::Band);
    // Reuses the horizontal badge for the vertical one; the canvas is square, so its size still
    // fits. The vertical arrows below are made the same way.
    cv.Transpose();
  });
  Add("goal_cross", 128, 128, [](Canvas& cv) { PaintGoalBadge(cv, Rgb(40, 44, 70), BadgeSign::Cross); });
  Add("goal_giant", 128, 128, [](Canvas& cv) { PaintGoalBadge(cv, Rgb(140, 60, 220), BadgeSign::Giant); });
  Add("arrows_h", 128, 128, [](Canvas& cv) { PaintArrowsH(cv); });
  Add("arrows_v", 128, 128, [](Canvas& cv) {
    PaintArrowsH(cv);
    cv.Transpose();
  });
  Add("glow", 128, 128, [](Canvas& cv) { PaintGlow(cv); });
  Add("dot", 128, 128, [](Canvas& cv) { PaintDot(cv); });
  Add("spark", 128, 128, [](Canvas& cv) { PaintSpark(cv); });
  Add("chain_piece", 128, 64, [](Canvas& cv) { PaintChainPiece(cv); });
  Add("padlock", 160, 200,
      [](Canvas& cv) { PaintPadlock(cv, Rgb(236, 238, 244), Rgb(178, 184, 196), Rgb(70, 74, 90), false); });
  Add("padlock_multi", 192, 240,
      [](Canvas& cv) { PaintPadlock(cv, Rgb(255, 204, 70), Rgb(226, 170, 50), Rgb(130, 76, 10), true); });
  Add("drop_object", 160, 160, [](Canvas& cv) { PaintDropObject(cv); });
  Add("cloud", 256, 160, [](Canvas& cv) { PaintCloud(cv); });
  // The logo takes the bubble colours as copied arrays, in the order of BubbleColours, so a change
  // to that table reaches it too.
  Add("logo", 256, 256, [hues, deeps](Canvas& cv) { PaintLogo(cv, hues, deeps); });
  Add("check", 128, 128, [](Canvas& cv) { PaintCheck(cv); });
  Add("panel", 256, 256, [](Canvas& cv) { PaintPanel(cv); });
  Add("button", 256, 112, [](Canvas& cv) { PaintButton(cv); });
  Add("button_blue", 256, 112, [](Canvas& cv) { PaintButton(cv, kBlueButton); });
  Add("button_red", 256, 112, [](Canvas& cv) { PaintButton(cv, kRedButton); });
  Add("hud_bar", 256, 128, [](Canvas& cv) { PaintHudBar(cv); });
  Add("wall", 128, 128, [](Canvas& cv) { PaintWall(cv); });
  // The filled and the empty star share one recipe and size, and differ only in the flag.
  Add("star", 128, 128, [](Canvas& cv) { PaintStar(cv, true); });
  Add("star_empty", 128, 128, [](Canvas& cv) { PaintStar(cv, false); });
  Add("node_open", 128, 128, [](Canvas& cv) { PaintLevelNode(cv, Rgb(84, 170, 250), Rgb(255, 255, 255)); });
  Add("node_done", 128, 128, [](Canvas& cv) { PaintLevelNode(cv, Rgb(96, 200, 90), Rgb(255, 226, 120)); });
  Add("node_locked", 128, 128, [](Canvas& cv) { PaintLevelNode(cv, Rgb(130, 126, 150), Rgb(90, 86, 110)); });
  Add("confetti", 64, 64, [](Canvas& cv) { PaintConfetti(cv); });
  Add("pause", 128, 128, [](Canvas& cv) { PaintPauseIcon(cv); });
  Add("background", 144, 256, [](Canvas& cv) { PaintBackground(cv); });
}

}  // namespace fw
