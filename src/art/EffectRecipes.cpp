// The particles of a pop and a win: the glow, the dot, the spark and the confetti.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/Painter.h"
#include "art/Recipes.h"

namespace fw::recipes {

using namespace paint;

// Paints small white sprites as layers composited from soft to sharp, with sizes taken as
// fractions of the canvas. Glow and dot give Fill a constant distance of -1, so each pixel is
// visited and the alpha alone draws the shape; spark and confetti use distance fields with
// feathered edges instead.
void PaintGlow(Canvas& cv) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float r = cv.Wf() / 2;
  cv.Fill([](Vec2) { return -1.f; },
          [&](Vec2 p, float) {
            const float t = Distance(p, c) / r;
            // The factor 1 - t * t brings the curve to zero at the radius; the exponential alone
            // would still be about 0.011 there and leave a faint rim.
            const float a = t >= 1 ? 0.f : std::exp(-4.5f * t * t) * (1 - t * t);
            return kWhite.WithAlpha(a);
          });
}

void PaintDot(Canvas& cv) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float r = cv.Wf() / 2;
  cv.Fill([](Vec2) { return -1.f; },
          [&](Vec2 p, float) {
            const float t = Distance(p, c) / r;
            // Solid out to 0.45 of the radius, half transparent at 0.725.
            return kWhite.WithAlpha(1 - SmoothStep(0.45f, 1.f, t));
          });
}

void PaintSpark(Canvas& cv) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float r = cv.Wf() / 2;
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, r * 0.12f); }, kWhite.WithAlpha(0.7f), r * 0.35f);
  const auto star = StarPoints(c, 4, r * 0.96f, r * 0.16f, 0.f);
  cv.Soft([&](Vec2 p) { return SdPolygon(p, star); }, kWhite.WithAlpha(0.5f), r * 0.08f);
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, star); }, kWhite, 1.2f);
  // Turned by 45 degrees, the short rays fall between the long ones.
  const auto small = StarPoints(c, 4, r * 0.5f, r * 0.1f, 45.f);
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, small); }, kWhite.WithAlpha(0.8f), 1.2f);
}

// A strip of paper, white so that each burst tints it its own colour.
void PaintConfetti(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  cv.FillColor(
      [&](Vec2 p) {
        return SdBox(p, {w / 2, h / 2}, {w * 0.42f, h * 0.22f}, h * 0.06f);
      },
      kWhite, 1.2f);
  cv.FillColor(
      [&](Vec2 p) {
        return SdBox(p, {w / 2, h * 0.42f}, {w * 0.38f, h * 0.05f}, h * 0.04f);
      },
      Rgb(255, 255, 255, 255), 1.f);
}

}  // namespace fw::recipes
