// The game's sprites, one recipe each, painted with the toolkit of art/Painter.h and registered
// under their names in the sprite library.
#include "art/Art.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/Painter.h"
#include "platform/Math.h"
#include "platform/Render.h"

namespace fw {
namespace {

using namespace paint;

// ---------------------------------------------------------------- sprites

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
      polygon = {{c.x - r * 0.9f, c.y - r * 0.12f}, {c.x + r * 0.9f, c.y - r * 0.12f}, {c.x, c.y + r * 0.92f}};
  }
  float operator()(Vec2 p) const {
    switch (mark) {
      case ColourMark::Star: return SdPolygon(p, polygon) - r * 0.06f;
      case ColourMark::Heart: {
        // Two lobes over a point: the lobes' circles and the wedge under them.
        const float lobe = r * 0.5f;
        const Vec2 left{c.x - r * 0.45f, c.y - r * 0.3f}, right{c.x + r * 0.45f, c.y - r * 0.3f};
        return std::min({SdCircle(p, left, lobe), SdCircle(p, right, lobe), SdPolygon(p, polygon) - r * 0.06f});
      }
      case ColourMark::Square: return SdBox(p, c, {r * 0.72f, r * 0.72f}, r * 0.18f);
      case ColourMark::Ring: return std::abs(SdCircle(p, c, r * 0.62f)) - r * 0.26f;
      case ColourMark::Moon:  // a crescent: a disc with a bite out of its upper right
        return std::max(SdCircle(p, c, r * 0.92f), -SdCircle(p, {c.x + r * 0.5f, c.y - r * 0.28f}, r * 0.72f));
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
  cv.Fill(field, [&](Vec2 p, float) {
    const float t = Clamp01((p.y - (c.y - r)) / (2 * r));
    return Mix(kWhite, Rgb(228, 232, 246), t).WithAlpha(0.9f);
  }, 1.2f);
  cv.ClearClip();
}

void PaintBubble(Canvas& cv, Color base, Color deep, const ColourMark* mark = nullptr) {
  const float r = cv.Wf() * 0.5f - 1.f;
  SphereLook look{base, deep};
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  PaintSphere(cv, c, r, look);
  if (mark) PaintMark(cv, *mark, c, r * 0.36f, deep);
}

void PaintExplosive(Canvas& cv, Color base, Color glow, Color core, float sphereFraction, bool fuse, bool crossRays) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float r = cv.Wf() * sphereFraction;
  const float reach = cv.Wf() * 0.5f - r;
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, r * 0.9f); }, glow.WithAlpha(0.85f), reach * 0.75f);
  if (crossRays) {
    const auto rays = StarPoints(c, 4, cv.Wf() * 0.48f, cv.Wf() * 0.1f, 0.f);
    cv.Soft([&](Vec2 p) { return SdPolygon(p, rays); }, Mix(glow, kWhite, 0.4f).WithAlpha(0.75f), cv.Wf() * 0.04f);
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
      const float shaft = SdBox(p, {(baseX + tailX) / 2, cy}, {std::abs(baseX - tailX) / 2 + 2, h * 0.065f}, 3);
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

// The goal icon of an explosive kind: a ball like the bomb it counts, but in a white rim with a
// white sign, so that at HUD size it never reads as the plain bubble of a colour goal (the
// cross bubble is red, too).
enum class BadgeSign { Band, Cross, Giant };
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
    case BadgeSign::Cross: shape = StarPoints(c, 4, h * 0.72f, h * 0.2f, 0.f); break;
    case BadgeSign::Giant: shape = StarPoints(c, 8, h * 0.72f, h * 0.36f, 22.5f); break;
  }
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, shape); }, kWhite, 1.2f);
}

void PaintGlow(Canvas& cv) {
  const Vec2 c{cv.Wf() / 2, cv.Hf() / 2};
  const float r = cv.Wf() / 2;
  cv.Fill([](Vec2) { return -1.f; },
          [&](Vec2 p, float) {
            const float t = Distance(p, c) / r;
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
  const auto small = StarPoints(c, 4, r * 0.5f, r * 0.1f, 45.f);
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, small); }, kWhite.WithAlpha(0.8f), 1.2f);
}

// A stadium-shaped link seen from the front: a steel tube bent into a long ring.
void PaintChainPiece(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  const Vec2 c{w / 2, h / 2};
  const float tube = h * 0.14f;
  const float ry = h / 2 - tube - 2.f;
  const float half = w / 2 - tube - 2.f - ry;
  auto centreLine = [=](Vec2 p) {
    const float dx = std::max(std::abs(p.x - c.x) - half, 0.f);
    return std::abs(std::sqrt(dx * dx + (p.y - c.y) * (p.y - c.y)) - ry);
  };
  cv.Soft([&](Vec2 p) { return centreLine(p) - tube; }, Rgb(10, 12, 20, 90), 4.f, {1.5f, 3.f});
  PaintTube(cv, centreLine, tube, Rgb(168, 176, 190), 30.f);
}

// The padlock body is pale steel so a colour tint turns it into the goal's colour while
// the shading survives; the face stays plain to carry a number.
void PaintPadlock(Canvas& cv, Color bodyBase, Color shackleBase, Color rimColor, bool stars) {
  const float w = cv.Wf(), h = cv.Hf();
  const float bodyTop = h * 0.42f;
  const Vec2 bodyC{w / 2, (bodyTop + h - 3) / 2};
  const Vec2 bodyHalf{w / 2 - 4, (h - 3 - bodyTop) / 2};
  const float shR = w * 0.28f;
  const float shTube = w * 0.075f;
  const Vec2 shC{w / 2, bodyTop - h * 0.02f};
  const float shY0 = shC.y, shY1 = bodyTop + 12;
  auto shackle = [=](Vec2 p) {
    if (p.y < shY0) return std::abs(Distance(p, shC) - shR);
    return std::min(SdSegment(p, {shC.x - shR, shY0}, {shC.x - shR, shY1}),
                    SdSegment(p, {shC.x + shR, shY0}, {shC.x + shR, shY1}));
  };
  PaintTube(cv, shackle, shTube, shackleBase, 28.f);
  auto body = [=](Vec2 p) { return SdBox(p, bodyC, bodyHalf, w * 0.14f); };
  // Shadow of the body falling on the shackle's legs.
  cv.Soft(body, Rgb(0, 0, 0, 110), 6.f, {0, -3});
  const float bevel = w * 0.07f;
  cv.Fill(body, [&](Vec2 p, float) {
    const V3 n = BevelNormal(body, p, bevel);
    const float down = (p.y - (bodyC.y - bodyHalf.y)) / (2 * bodyHalf.y);
    const Color face = Mix(bodyBase, Shade(bodyBase, 0.78f), down);
    return ShadeMetal(n, face, 22.f, 0.55f);
  });
  // A broad soft sheen across the upper face.
  cv.Fill(
      [&](Vec2 p) {
        return std::max(body(p) + bevel, SdEllipse(p, {bodyC.x - w * 0.12f, bodyC.y - bodyHalf.y * 0.55f},
                                                   {w * 0.36f, bodyHalf.y * 0.32f}, -8));
      },
      [&](Vec2, float d) { return kWhite.WithAlpha(0.22f * SmoothStep(0.f, 10.f, -d)); }, 2.f);
  cv.FillColor([&](Vec2 p) { return std::abs(body(p) + 1.2f) - 1.2f; }, rimColor.WithAlpha(0.85f));
  // Rivets in the corners.
  const float rx = bodyHalf.x - bevel - w * 0.05f, ryv = bodyHalf.y - bevel - w * 0.05f;
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f}) {
      const Vec2 rc{bodyC.x + sx * rx, bodyC.y + sy * ryv};
      const float rr = w * 0.035f;
      cv.SetClip(rc, rr + 2);
      cv.Fill([&](Vec2 p) { return SdCircle(p, rc, rr); },
              [&](Vec2 p, float) {
                const Vec2 q = (p - rc) / rr;
                const float z = std::sqrt(std::max(0.f, 1 - Dot(q, q)));
                return ShadeMetal({q.x, -q.y, z}, bodyBase, 20.f, 0.8f);
              });
    }
  cv.ClearClip();
  if (stars)
    for (float sx : {-1.f, 1.f}) {
      const Vec2 sc{bodyC.x + sx * (bodyHalf.x - bevel * 2.2f), bodyC.y};
      const auto pts = StarPoints(sc, 5, w * 0.055f, w * 0.024f, 0.f);
      cv.SetClip(sc, w * 0.07f);
      cv.FillColor([&](Vec2 p) { return SdPolygon(p, pts) - 1.f; }, Shade(rimColor, 0.8f), 1.f);
      cv.FillColor([&](Vec2 p) { return SdPolygon(p, pts); }, Rgb(255, 248, 200), 1.f);
      cv.ClearClip();
    }
}

// A small treasure chest: wooden planks bound in gold, a lock plate, and a gem glinting on it.
void PaintDropObject(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  const float left = w * 0.08f, right = w * 0.92f;
  const float lidTop = h * 0.16f, seam = h * 0.46f, bottom = h * 0.9f;
  cv.Soft([&](Vec2 p) { return SdEllipse(p, {w / 2, bottom + 2}, {w * 0.44f, h * 0.05f}); }, Rgb(0, 0, 0, 120), 6.f);
  auto wood = [&](Vec2 p, Color base) {
    const float grain = Fbm(p.x * 0.06f, p.y * 0.45f, 7);
    const float ring = 0.5f + 0.5f * std::sin(p.x * 0.11f + grain * 9.f);
    Color c = Mix(Shade(base, 0.72f), base, ring * 0.6f + grain * 0.4f);
    return c;
  };
  const Color oak = Rgb(176, 104, 52);
  // Lower box.
  auto box = [&](Vec2 p) {
    return SdBox(p, {w / 2, (seam + bottom) / 2}, {(right - left) / 2, (bottom - seam) / 2}, 6);
  };
  cv.Fill(box, [&](Vec2 p, float d) {
    Color c = wood(p, oak);
    const float plank = std::fmod(p.y - seam, h * 0.11f);
    if (plank < 1.6f) c = Shade(c, 0.6f);
    c = Shade(c, 0.95f - 0.25f * Clamp01((p.y - seam) / (bottom - seam)));
    if (d > -3.f) c = Shade(c, 0.7f);
    return c;
  });
  // Domed lid.
  auto lid = [&](Vec2 p) {
    const float domed = SdEllipse(p, {w / 2, seam}, {(right - left) / 2 + 1, seam - lidTop});
    return std::max(domed, p.y - seam);
  };
  cv.Fill(lid, [&](Vec2 p, float d) {
    const float t = Clamp01((p.y - lidTop) / (seam - lidTop));
    Color c = wood({p.x, p.y * 0.7f}, Mix(Rgb(200, 124, 64), oak, t));
    c = Shade(c, 1.05f - 0.2f * t);
    if (d > -3.f) c = Shade(c, 0.7f);
    return c;
  });
  // Gold straps and rim.
  const Color gold = Rgb(250, 196, 60);
  auto goldShade = [&](Vec2 p, float d, Vec2 centre, Vec2 half) {
    (void)d;
    const float u = (p.x - centre.x) / half.x;
    const float v = (p.y - centre.y) / half.y;
    const V3 n = Normalize({u * 0.6f, -v * 0.35f, 1});
    return ShadeMetal(n, gold, 18.f, 0.9f);
  };
  for (float fx : {0.26f, 0.74f}) {
    const Vec2 sc{w * fx, (lidTop + bottom) / 2 + h * 0.02f};
    const Vec2 sh{w * 0.055f, (bottom - lidTop) / 2};
    cv.Fill([&](Vec2 p) { return std::max(SdBox(p, sc, sh, 2), std::min(lid(p), box(p))); },
            [&](Vec2 p, float d) { return goldShade(p, d, sc, sh); });
  }
  const Vec2 rimC{w / 2, seam};
  const Vec2 rimH{(right - left) / 2 + 2, h * 0.035f};
  cv.Fill([&](Vec2 p) { return SdBox(p, rimC, rimH, 3); },
          [&](Vec2 p, float d) { return goldShade(p, d, rimC, rimH); });
  // Lock plate with a keyhole.
  const Vec2 plateC{w / 2, seam + h * 0.1f};
  const Vec2 plateH{w * 0.1f, h * 0.11f};
  cv.Fill([&](Vec2 p) { return SdBox(p, plateC, plateH, 5); },
          [&](Vec2 p, float d) { return goldShade(p, d, plateC, plateH); });
  cv.FillColor(
      [&](Vec2 p) {
        return std::min(SdCircle(p, {plateC.x, plateC.y + h * 0.01f}, w * 0.028f),
                        SdBox(p, {plateC.x, plateC.y + h * 0.05f}, {w * 0.013f, h * 0.04f}, 1));
      },
      Rgb(60, 30, 10));
  // A gem set in the lid.
  const Vec2 gc{w / 2, lidTop + (seam - lidTop) * 0.55f};
  const float gr = w * 0.1f;
  std::vector<Vec2> gem{{gc.x, gc.y - gr}, {gc.x + gr, gc.y}, {gc.x, gc.y + gr}, {gc.x - gr, gc.y}};
  cv.Soft([&](Vec2 p) { return SdPolygon(p, gem); }, Rgb(120, 255, 230, 120), gr * 0.5f);
  cv.Fill([&](Vec2 p) { return SdPolygon(p, gem); },
          [&](Vec2 p, float) {
            const Vec2 q = p - gc;
            // Four facets, each lit by the key light according to which way it faces.
            const V3 n = Normalize({q.x > 0 ? 0.6f : -0.6f, q.y < 0 ? 0.6f : -0.6f, 1});
            return Lit(n, Rgb(40, 200, 190), 0.35f, 0.9f, 12.f);
          });
  cv.FillColor([&](Vec2 p) { return std::abs(SdPolygon(p, gem) + 0.8f) - 0.8f; }, Rgb(10, 70, 80, 200));
  const auto gemGlint = StarPoints({gc.x - gr * 0.35f, gc.y - gr * 0.35f}, 4, gr * 0.55f, gr * 0.1f, 0.f);
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, gemGlint); }, kWhite.WithAlpha(0.95f));
  const auto sparkle = StarPoints({right - w * 0.05f, lidTop + h * 0.05f}, 4, w * 0.08f, w * 0.015f, 0.f);
  cv.FillColor([&](Vec2 p) { return SdPolygon(p, sparkle); }, Rgb(255, 250, 220));
}

void PaintCloud(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  struct Puff {
    float x, y, r;
  };
  const std::array<Puff, 7> puffs{{{0.22f, 0.62f, 0.2f},
                                   {0.38f, 0.45f, 0.26f},
                                   {0.58f, 0.38f, 0.3f},
                                   {0.76f, 0.55f, 0.22f},
                                   {0.5f, 0.66f, 0.22f},
                                   {0.12f, 0.74f, 0.11f},
                                   {0.88f, 0.72f, 0.11f}}};
  auto cloud = [&](Vec2 p) {
    float d = SdBox(p, {w * 0.5f, h * 0.75f}, {w * 0.42f, h * 0.12f}, h * 0.12f);
    for (const Puff& f : puffs) d = std::min(d, SdCircle(p, {f.x * w, f.y * h}, f.r * w * 0.62f));
    return d;
  };
  cv.Soft(cloud, Rgb(60, 80, 130, 60), 8.f, {0, 5});
  cv.Fill(
      cloud,
      [&](Vec2 p, float d) {
        // Each puff is a soft ball: lit from above, shadowed where it tucks under the next one.
        float light = 0;
        for (const Puff& f : puffs) {
          const Vec2 q = (p - Vec2{f.x * w, f.y * h}) / (f.r * w * 0.62f);
          if (Dot(q, q) < 1) light = std::max(light, Clamp01(0.6f - q.y * 0.5f - q.x * 0.2f));
        }
        const float bottom = Clamp01((p.y - h * 0.45f) / (h * 0.45f));
        Color c = Mix(Rgb(205, 215, 238), kWhite, std::max(light, 1 - bottom));
        if (d > -4.f) c = Mix(c, Rgb(225, 232, 248), 0.5f);
        return c;
      },
      1.5f);
}

// The emblem: a swirl of bubbles of every colour, growing as they wind out from the middle.
void PaintLogo(Canvas& cv, const std::array<Color, 5>& hues, const std::array<Color, 5>& deeps) {
  const float w = cv.Wf();
  const Vec2 c{w / 2, w / 2};
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, w * 0.2f); }, Rgb(255, 255, 255, 70), w * 0.22f);
  constexpr int kCount = 14;
  constexpr float kTurns = 1.6f;
  auto spiral = [&](float t) {
    const float angle = -1.2f + t * kTurns * 2 * kPi;
    const float dist = w * (0.04f + 0.33f * t);
    return Vec2{c.x + std::cos(angle) * dist, c.y + std::sin(angle) * dist};
  };
  for (int i = 0; i < kCount; ++i) {
    const float t = static_cast<float>(i) / (kCount - 1);
    const Vec2 bc = spiral(t);
    const float r = w * (0.025f + 0.1f * t);
    const size_t hue = static_cast<size_t>(i) % hues.size();
    cv.SetClip(bc, r * 1.8f);
    cv.Soft([&](Vec2 p) { return SdCircle(p, bc, r); }, Rgb(20, 20, 60, 90), r * 0.3f, {r * 0.08f, r * 0.16f});
    cv.ClearClip();
    PaintSphere(cv, bc, r, SphereLook{hues[hue], deeps[hue]});
  }
}

void PaintCheck(Canvas& cv) {
  const float w = cv.Wf();
  const Vec2 a{w * 0.2f, w * 0.52f}, b{w * 0.42f, w * 0.74f}, d{w * 0.82f, w * 0.26f};
  auto tick = [&](Vec2 p) { return std::min(SdSegment(p, a, b), SdSegment(p, b, d)); };
  cv.Soft([&](Vec2 p) { return tick(p) - w * 0.1f; }, Rgb(0, 40, 0, 100), 5.f, {1.5f, 3.f});
  cv.FillColor([&](Vec2 p) { return tick(p) - w * 0.1f; }, kWhite, 1.2f);
  cv.FillColor([&](Vec2 p) { return tick(p) - w * 0.075f; }, Rgb(30, 120, 40), 1.2f);
  cv.Fill([&](Vec2 p) { return tick(p) - w * 0.055f; },
          [&](Vec2 p, float dd) {
            const float t = Clamp01(-dd / (w * 0.055f));
            const float up = Clamp01((w * 0.8f - p.y) / (w * 0.6f));
            return Mix(Rgb(60, 180, 60), Rgb(150, 240, 110), t * 0.5f + up * 0.5f);
          },
          1.2f);
}

void PaintPanel(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  const float radius = w * 0.16f;
  auto outer = [&](Vec2 p) { return SdBox(p, {w / 2, h / 2}, {w / 2 - 2, h / 2 - 2}, radius); };
  auto inner = [&](Vec2 p) { return outer(p) + w * 0.045f; };
  cv.Fill(outer, [&](Vec2 p, float) {
    const V3 n = BevelNormal(outer, p, w * 0.045f, 0.7f);
    return Lit(n, Rgb(92, 78, 170), 0.6f, 0.35f);
  });
  cv.Fill(inner, [&](Vec2 p, float d) {
    const float t = p.y / h;
    Color c = Mix(Rgb(255, 254, 250), Rgb(232, 232, 246), t);
    // A faint inner shadow under the border gives the face some depth.
    c = Shade(c, 1 - 0.12f * std::exp(d / 5.f));
    return c;
  });
  cv.FillColor([&](Vec2 p) { return std::abs(inner(p)) - 1.f; }, Rgb(60, 50, 120, 200));
}

// The glossy button in one of three hues: green for going on, blue for the shell's own
// choices, red for leaving.
struct ButtonHues {
  Color rim, lip, top, bottom;
};
constexpr ButtonHues kGreenButton{Color::Rgb(24, 90, 26), Color::Rgb(44, 130, 36), Color::Rgb(150, 235, 90),
                                  Color::Rgb(60, 175, 45)};
constexpr ButtonHues kBlueButton{Color::Rgb(20, 50, 120), Color::Rgb(36, 86, 180), Color::Rgb(120, 200, 255),
                                 Color::Rgb(40, 120, 230)};
constexpr ButtonHues kRedButton{Color::Rgb(110, 20, 24), Color::Rgb(170, 40, 44), Color::Rgb(255, 150, 130),
                                Color::Rgb(220, 60, 60)};

void PaintButton(Canvas& cv, const ButtonHues& hues = kGreenButton) {
  const float w = cv.Wf(), h = cv.Hf();
  const float lip = h * 0.1f;
  const float radius = h * 0.36f;
  auto base = [&](Vec2 p) { return SdBox(p, {w / 2, h / 2}, {w / 2 - 2, h / 2 - 2}, radius); };
  auto face = [&](Vec2 p) { return SdBox(p, {w / 2, h / 2 - lip / 2}, {w / 2 - 5, h / 2 - 5 - lip / 2}, radius - 3); };
  cv.FillColor(base, hues.rim);
  cv.FillColor([&](Vec2 p) { return base(p) + 2.f; }, hues.lip);
  cv.Fill(face, [&](Vec2 p, float) {
    const float t = Clamp01((p.y - 5) / (h - lip - 10));
    const V3 n = BevelNormal(face, p, h * 0.12f, 0.6f);
    return Lit(n, Mix(hues.top, hues.bottom, t), 0.7f, 0.3f);
  });
  // Gloss on the upper half.
  cv.Fill([&](Vec2 p) { return std::max(face(p) + 5.f, p.y - h * 0.42f); },
          [&](Vec2 p, float) {
            const float t = Clamp01((p.y - 6) / (h * 0.4f));
            return kWhite.WithAlpha(0.42f * (1 - t) + 0.08f);
          },
          1.5f);
}

void PaintHudBar(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  const float edge = h * 0.88f;
  cv.Fill([&](Vec2 p) { return p.y - edge; },
          [&](Vec2 p, float) {
            const float t = p.y / edge;
            Color c = Mix(Rgb(92, 76, 190), Rgb(52, 40, 128), t);
            if (p.y < 3) c = Mix(c, kWhite, 0.25f);
            // Glass sheen over the upper half.
            if (p.y < edge * 0.45f) c = Mix(c, kWhite, 0.14f * (1 - p.y / (edge * 0.45f)));
            (void)w;
            return c;
          });
  cv.Fill([&](Vec2 p) { return std::abs(p.y - edge - h * 0.025f) - h * 0.03f; },
          [&](Vec2 p, float) {
            const float t = Clamp01((p.y - edge + h * 0.005f) / (h * 0.06f));
            return Mix(Rgb(255, 226, 120), Rgb(200, 140, 40), t);
          });
  cv.Fill([&](Vec2 p) { return edge + h * 0.055f - p.y; },
          [&](Vec2 p, float) {
            const float t = Clamp01((p.y - edge - h * 0.055f) / (h - edge - h * 0.055f));
            return Rgb(10, 10, 40).WithAlpha(0.45f * (1 - t));
          });
}

// Stone blocks with a bevel; the noise is periodic so the texture tiles.
void PaintWall(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  auto slab = [&](Vec2 p) { return SdBox(p, {w / 2, h / 2}, {w / 2 - 1, h / 2 - 1}, w * 0.08f); };
  cv.Fill(slab, [&](Vec2 p, float) {
    const float n = Fbm(p.x / w * 8.f, p.y / h * 8.f, 11, 8);
    const float speck = Fbm(p.x / w * 32.f, p.y / h * 32.f, 5, 32, 2);
    Color stone = Mix(Rgb(120, 112, 130), Rgb(170, 160, 175), n);
    stone = Shade(stone, 0.9f + 0.2f * speck);
    const V3 nn = BevelNormal(slab, p, w * 0.1f, 0.8f);
    return Lit(nn, stone, 0.55f, 0.15f);
  });
  cv.FillColor([&](Vec2 p) { return std::abs(slab(p) + 1.f) - 1.f; }, Rgb(40, 34, 50, 200));
}

void PaintBackground(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  cv.Fill([](Vec2) { return -1.f; },
          [&](Vec2 p, float) {
            const float t = p.y / h;
            Color c = t < 0.55f ? Mix(Rgb(120, 190, 245), Rgb(110, 130, 225), t / 0.55f)
                                : Mix(Rgb(110, 130, 225), Rgb(84, 74, 170), (t - 0.55f) / 0.45f);
            return c;
          });
  // Faint bubbles drifting up: a fixed scatter so the sheet is the same on every run.
  for (int i = 0; i < 16; ++i) {
    const Vec2 c{Hash(i, 1, 91) * w, Hash(i, 2, 91) * h};
    const float r = 3.f + Hash(i, 3, 91) * w * 0.07f;
    cv.SetClip(c, r + 2);
    cv.FillColor([&](Vec2 p) { return SdCircle(p, c, r); }, kWhite.WithAlpha(0.06f), 1.2f);
    cv.FillColor([&](Vec2 p) { return std::abs(SdCircle(p, c, r - 0.8f)) - 0.8f; }, kWhite.WithAlpha(0.16f), 1.2f);
    cv.FillColor(
        [&](Vec2 p) {
          return SdCircle(p, {c.x - r * 0.4f, c.y - r * 0.4f}, r * 0.18f);
        },
        kWhite.WithAlpha(0.22f), 1.2f);
  }
  cv.ClearClip();
}

// A five-pointed star, gold and lit like the bubbles, or an empty socket for one not earned.
void PaintStar(Canvas& cv, bool earned) {
  const float w = cv.Wf();
  const Vec2 c{w / 2, w * 0.53f};
  const auto pts = StarPoints(c, 5, w * 0.47f, w * 0.21f, 0.f);
  auto star = [&](Vec2 p) { return SdPolygon(p, pts) - w * 0.02f; };
  if (!earned) {
    cv.FillColor(star, Rgb(70, 56, 120, 150), 1.2f);
    cv.FillColor([&](Vec2 p) { return star(p) + w * 0.05f; }, Rgb(150, 140, 190, 160), 1.2f);
    return;
  }
  cv.Soft(star, Rgb(60, 30, 0, 110), w * 0.04f, {w * 0.02f, w * 0.04f});
  cv.FillColor(star, Rgb(160, 84, 0), 1.2f);
  cv.Fill([&](Vec2 p) { return star(p) + w * 0.035f; },
          [&](Vec2 p, float) {
            const V3 n = BevelNormal([&](Vec2 q) { return star(q) + w * 0.035f; }, p, w * 0.12f, 0.7f);
            return Lit(n, Rgb(255, 196, 30), 0.7f, 0.5f);
          });
}

// A level's stone on the map: a lit disc with a rim, in the colour of its state.
void PaintLevelNode(Canvas& cv, Color base, Color rim) {
  const float w = cv.Wf();
  const Vec2 c{w / 2, w / 2};
  const float r = w * 0.44f;
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, r); }, Rgb(10, 10, 40, 120), w * 0.05f, {0, w * 0.04f});
  cv.FillColor([&](Vec2 p) { return SdCircle(p, c, r); }, rim, 1.2f);
  cv.Fill([&](Vec2 p) { return SdCircle(p, c, r * 0.84f); },
          [&](Vec2 p, float) {
            const V3 n = BevelNormal([&](Vec2 q) { return SdCircle(q, c, r * 0.84f); }, p, r * 0.5f, 0.6f);
            return Lit(n, base, 0.62f, 0.4f);
          });
}

// A strip of paper, white so that each burst tints it its own colour.
void PaintConfetti(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  cv.FillColor([&](Vec2 p) { return SdBox(p, {w / 2, h / 2}, {w * 0.42f, h * 0.22f}, h * 0.06f); }, kWhite, 1.2f);
  cv.FillColor([&](Vec2 p) { return SdBox(p, {w / 2, h * 0.42f}, {w * 0.38f, h * 0.05f}, h * 0.04f); },
               Rgb(255, 255, 255, 255), 1.f);
}

// Two bars on a round button: pause.
void PaintPauseIcon(Canvas& cv) {
  const float w = cv.Wf();
  const Vec2 c{w / 2, w / 2};
  cv.Soft([&](Vec2 p) { return SdCircle(p, c, w * 0.44f); }, Rgb(10, 10, 40, 120), w * 0.05f, {0, w * 0.04f});
  cv.Fill([&](Vec2 p) { return SdCircle(p, c, w * 0.44f); },
          [&](Vec2 p, float) {
            const V3 n = BevelNormal([&](Vec2 q) { return SdCircle(q, c, w * 0.44f); }, p, w * 0.16f, 0.6f);
            return Lit(n, Rgb(104, 86, 206), 0.65f, 0.35f);
          });
  for (float dx : {-1.f, 1.f})
    cv.FillColor([&](Vec2 p) { return SdBox(p, {c.x + dx * w * 0.1f, c.y}, {w * 0.055f, w * 0.17f}, w * 0.03f); },
                 kWhite, 1.2f);
}

template <class Paint>
void Add(const char* name, int w, int h, Paint paint) {
  SpriteLibrary::Register(name, w, h, [w, h, paint](uint32_t* out, int, int) {
    Canvas cv(w, h);
    paint(cv);
    cv.Store(out);
  });
}

bool& MarksPainted() {
  static bool painted = true;  // the settings' default, until they are read
  return painted;
}

void AddBubbles(bool marks) {
  for (const BubbleColourArt& b : BubbleColours())
    Add(b.sprite, 128, 128, [b, marks](Canvas& cv) { PaintBubble(cv, b.hue, b.deep, marks ? &b.mark : nullptr); });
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
  if (on == MarksPainted() && SpriteLibrary::Find(BubbleColours()[0].sprite) >= 0) return;
  AddBubbles(on);
}

void RegisterGameArt() {
  std::array<Color, 5> hues, deeps;
  for (size_t i = 0; i < hues.size(); ++i) hues[i] = BubbleColours()[i].hue, deeps[i] = BubbleColours()[i].deep;
  AddBubbles(MarksPainted());
  Add("explosive_horizontal", 128, 128, [](Canvas& cv) {
    PaintExplosive(cv, Rgb(250, 96, 24), Rgb(255, 120, 30), Rgb(255, 230, 120), 0.4f, true, false);
  });
  Add("explosive_cross", 128, 128, [](Canvas& cv) {
    PaintExplosive(cv, Rgb(232, 40, 60), Rgb(255, 90, 60), Rgb(255, 210, 120), 0.4f, true, true);
  });
  Add("explosive_giant", 160, 160, [](Canvas& cv) {
    PaintExplosive(cv, Rgb(140, 60, 220), Rgb(190, 110, 255), Rgb(255, 255, 255), 0.4f, false, false);
  });
  Add("goal_horizontal", 128, 128, [](Canvas& cv) { PaintGoalBadge(cv, Rgb(250, 96, 24), BadgeSign::Band); });
  Add("goal_vertical", 128, 128, [](Canvas& cv) {
    PaintGoalBadge(cv, Rgb(250, 96, 24), BadgeSign::Band);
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
  Add("logo", 256, 256, [hues, deeps](Canvas& cv) { PaintLogo(cv, hues, deeps); });
  Add("check", 128, 128, [](Canvas& cv) { PaintCheck(cv); });
  Add("panel", 256, 256, [](Canvas& cv) { PaintPanel(cv); });
  Add("button", 256, 112, [](Canvas& cv) { PaintButton(cv); });
  Add("button_blue", 256, 112, [](Canvas& cv) { PaintButton(cv, kBlueButton); });
  Add("button_red", 256, 112, [](Canvas& cv) { PaintButton(cv, kRedButton); });
  Add("hud_bar", 256, 128, [](Canvas& cv) { PaintHudBar(cv); });
  Add("wall", 128, 128, [](Canvas& cv) { PaintWall(cv); });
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
