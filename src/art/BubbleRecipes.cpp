// The bubbles with their colour marks, the explosives and their arrows, and the goal badges of the
// explosive kinds.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/Painter.h"
#include "art/Recipes.h"

namespace fw::recipes {

using namespace paint;

namespace {

// The mark's outline, centred on c with reach r (the shape's outer radius); the polygons are
// made once per mark, not once per pixel.
struct MarkShape {
  ColourMark mark;
  Vec2 c;
  float r;
  std::vector<Vec2> polygon;  // the star's points, the heart's wedge
  MarkShape(ColourMark m, Vec2 centre, float reach) : mark(m), c(centre), r(reach) {
    if (m == ColourMark::Star) polygon = StarPoints(c, 5, r, r * 0.48f, 0.f);
    if (m == ColourMark::Heart)
      polygon = {
          {c.x - r * 0.9f, c.y - r * 0.12f}, {c.x + r * 0.9f, c.y - r * 0.12f}, {c.x, c.y + r * 0.92f}};
  }
  float operator()(Vec2 p) const {
    switch (mark) {
      case ColourMark::Star:
        return SdPolygon(p, polygon) - r * 0.06f;
      case ColourMark::Heart: {
        // Two lobes over a point: the lobes' circles and the wedge under them.
        const float lobe = r * 0.5f;
        const Vec2 left{c.x - r * 0.45f, c.y - r * 0.3f}, right{c.x + r * 0.45f, c.y - r * 0.3f};
        return std::min(
            {SdCircle(p, left, lobe), SdCircle(p, right, lobe), SdPolygon(p, polygon) - r * 0.06f});
      }
      case ColourMark::Square:
        return SdBox(p, c, {r * 0.72f, r * 0.72f}, r * 0.18f);
      case ColourMark::Ring:
        return std::abs(SdCircle(p, c, r * 0.62f)) - r * 0.26f;
      case ColourMark::Moon:  // a crescent: a disc with a bite out of its upper right
        return std::max(SdCircle(p, c, r * 0.92f),
                        -SdCircle(p, {c.x + r * 0.5f, c.y - r * 0.28f}, r * 0.72f));
    }
    return 1e9f;
  }
};

// The mark as if pressed into the glass: a frosted white face on a dark outline of the
// colour's own shadow, so that it reads on the bright side and on the dark side alike.
void PaintMark(Canvas& cv, ColourMark mark, Vec2 c, float r, Color deep) {
  const MarkShape field(mark, c, r);
  const float line = std::max(1.5f, r * 0.12f);
  cv.SetClip(c, r + line + 4);
  cv.Soft([&](Vec2 p) { return field(p) - line; }, Shade(deep, 0.5f).WithAlpha(0.45f), line * 1.5f);
  cv.FillColor([&](Vec2 p) { return field(p) - line; }, Shade(deep, 0.7f).WithAlpha(0.92f), 1.2f);
  cv.Fill(
      field,
      [&](Vec2 p, float) {
        const float t = Clamp01((p.y - (c.y - r)) / (2 * r));
        return Mix(kWhite, Rgb(228, 232, 246), t).WithAlpha(0.9f);
      },
      1.2f);
  cv.ClearClip();
}

}  // namespace

void PaintBubble(Canvas& cv, Color base, Color deep, const ColourMark* mark) {
  const float r = cv.Wf() * 0.5f - 1.f;
  SphereLook look{base, deep};
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  PaintSphere(cv, c, r, look);
  if (mark) PaintMark(cv, *mark, c, r * 0.36f, deep);
}

void PaintExplosive(Canvas& cv, Color base, Color glow, Color core, float sphereFraction, bool fuse,
                    bool crossRays) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float r = cv.Wf() * sphereFraction;
  const float reach = cv.Wf() * 0.5f - r;
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, r * 0.9f); }, glow.WithAlpha(0.85f), reach * 0.75f);
  if (crossRays) {
    const auto rays = StarPoints(c, 4, cv.Wf() * 0.48f, cv.Wf() * 0.1f, 0.f);
    cv.Soft([&](Vec2 p) { return SdPolygon(p, rays); }, Mix(glow, kWhite, 0.4f).WithAlpha(0.75f),
            cv.Wf() * 0.04f);
  }
  SphereLook look{base, {0, 0, 0, 0}, core.WithAlpha(0.95f), 0.3f, 0.45f};
  PaintSphere(cv, c, r, look);
  if (fuse) {
    // A short metal cap and a lit fuse make it read as a bomb at a glance.
    const Vec2 cap{c.x + r * 0.55f, c.y - r * 0.78f};
    cv.Fill(
        [&](Vec2 p) {
          return SdBox(Rotate(p - cap, -35.f) + cap, cap, {r * 0.2f, r * 0.13f}, 2.f);
        },
        [&](Vec2 p, float) {
          const float t = Clamp01((p.y - (cap.y - r * 0.2f)) / (r * 0.4f));
          return Mix(Rgb(200, 205, 215), Rgb(70, 72, 84), t);
        });
    const Vec2 tip{cap.x + r * 0.32f, cap.y - r * 0.3f};
    cv.FillColor([&](Vec2 p) { return SdSegment(p, cap, tip) - r * 0.05f; }, Rgb(110, 80, 50));
    cv.Soft([&](Vec2 p) { return SdCircle(p, tip, r * 0.06f); }, Rgb(255, 230, 120), r * 0.22f);
    const auto glint = StarPoints(tip, 4, r * 0.2f, r * 0.05f, 15.f);
    cv.FillColor([&](Vec2 p) { return SdPolygon(p, glint); }, Rgb(255, 250, 220), 1.2f);
  }
}

// Two arrows pointing out to the left and right, white with a dark rim, to sit on a bubble.
void PaintArrowsH(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  const float cy = h / 2;
  auto arrow = [&](float dir) {
    const float tipX = w / 2 + dir * w * 0.46f;
    const float baseX = w / 2 + dir * w * 0.24f;
    const float tailX = w / 2 + dir * w * 0.08f;
    std::vector<Vec2> head{{tipX, cy}, {baseX, cy - h * 0.17f}, {baseX, cy + h * 0.17f}};
    return [=](Vec2 p) {
      const float shaft =
          SdBox(p, {(baseX + tailX) / 2, cy}, {std::abs(baseX - tailX) / 2 + 2, h * 0.065f}, 3);
      return std::min(SdPolygon(p, head), shaft);
    };
  };
  for (float dir : {-1.f, 1.f}) {
    const auto shape = arrow(dir);
    cv.Soft(shape, Rgb(40, 10, 0, 140), 5.f, {1.5f, 2.5f});
    cv.FillColor([&](Vec2 p) { return shape(p) - 3.f; }, Rgb(90, 25, 10), 1.2f);
    cv.Fill(shape, [&](Vec2 p, float) {
      return Mix(kWhite, Rgb(255, 225, 170), Clamp01((p.y - cy + h * 0.17f) / (h * 0.34f)));
    });
  }
}

void PaintGoalBadge(Canvas& cv, Color base, BadgeSign sign) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float h = cv.Wf() * 0.46f;
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, h); }, Rgb(10, 8, 30, 150), 4.f, {1.5f, 3.f});
  cv.FillColor([&](Vec2 p) { return SdCircle(p, c, h); }, kWhite, 1.2f);
  cv.Fill([&](Vec2 p) { return SdCircle(p, c, h * 0.86f); },
          [&](Vec2 p, float) {
            const float t = Clamp01((p.y - (c.y - h)) / (2 * h));
            return Mix(Mix(base, kWhite, 0.25f), Mix(base, Rgb(0, 0, 0), 0.4f), t);
          });
  std::vector<Vec2> shape;
  switch (sign) {
    case BadgeSign::Band: {
      // A double arrow: the band the blast sweeps.
      const float y = c.y, tip = h * 0.7f, base = h * 0.3f, half = h * 0.3f, shaft = h * 0.11f;
      auto arrows = [=](Vec2 p) {
        std::vector<Vec2> left{{c.x - tip, y}, {c.x - base, y - half}, {c.x - base, y + half}};
        std::vector<Vec2> right{{c.x + tip, y}, {c.x + base, y - half}, {c.x + base, y + half}};
        return std::min({SdPolygon(p, left), SdPolygon(p, right), SdBox(p, c, {base + 1, shaft}, 1)});
      };
      cv.FillColor(arrows, kWhite, 1.2f);
      return;
    }
    case BadgeSign::Cross:
      shape = StarPoints(c, 4, h * 0.72f, h * 0.2f, 0.f);
      break;
    case BadgeSign::Giant:
      shape = StarPoints(c, 8, h * 0.72f, h * 0.36f, 22.5f);
      break;
  }
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, shape); }, kWhite, 1.2f);
}

}  // namespace fw::recipes
