// The screens' pieces: the curtain's cloud, the emblem, panels and buttons, the HUD bar, the
// board's wall and backdrop, the stars and the map's level stones.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/Painter.h"
#include "art/Recipes.h"

namespace fw::recipes {

using namespace paint;

// Paints interface sprites, from a cloud and a spiral of spheres to buttons, a tiling wall and a
// backdrop. Each function reads the canvas size, describes its shapes as distances that are
// negative inside, and composites them back to front, so the order of calls decides what stays
// visible. A constant added to a distance shrinks the shape, abs turns it into an outline, and
// BevelNormal with Lit gives it relief. The functions share no state but the canvas, whose clip
// the spiral and the backdrop set and clear again.
void PaintCloud(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  // x is a fraction of the width and y of the height, while r is multiplied by w * 0.62 in both
  // lambdas below: 0.3 on a sheet 100 wide is a radius of 18.6. The two uses must agree or the
  // light would slip off the puffs.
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
    // A pill along the bottom joins the puffs into one flat-based shape; min takes the union.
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
          // Where puffs overlap the brighter one wins, so the light doesn't add up. A negative q.y
          // lies above the puff's centre and raises the value.
          if (Dot(q, q) < 1) light = std::max(light, Clamp01(0.6f - q.y * 0.5f - q.x * 0.2f));
        }
        const float bottom = Clamp01((p.y - h * 0.45f) / (h * 0.45f));
        // Down to 0.45h bottom is 0 and the colour is pure white; the puffs' own shading shows
        // more and more below that.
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
  // Position along the spiral for t from 0 to 1: 1.6 turns, moving from 0.04w to 0.37w from the
  // middle.
  auto spiral = [&](float t) {
    const float angle = -1.2f + t * kTurns * 2 * kPi;
    const float dist = w * (0.04f + 0.33f * t);
    return Vec2{c.x + std::cos(angle) * dist, c.y + std::sin(angle) * dist};
  };
  for (int i = 0; i < kCount; ++i) {
    const float t = static_cast<float>(i) / (kCount - 1);
    const Vec2 bc = spiral(t);
    // The last ball has radius 0.125w and sits 0.37w out, so it reaches 0.495w and just fits the
    // sheet.
    const float r = w * (0.025f + 0.1f * t);
    // Colours repeat in order: with five hues, ball 5 takes the first one again.
    const size_t hue = static_cast<size_t>(i) % hues.size();
    // Soft visits everything inside the clip; at 1.8r the shadow has already faded out.
    cv.SetClip(bc, r * 1.8f);
    cv.Soft([&](Vec2 p) { return SdCircle(p, bc, r); }, Rgb(20, 20, 60, 90), r * 0.3f,
            {r * 0.08f, r * 0.16f});
    cv.ClearClip();
    // Each ball is finished before the next one's shadow is laid, so larger balls shade the
    // smaller ones they follow. PaintSphere sets and clears its own clip.
    PaintSphere(cv, bc, r, SphereLook{hues[hue], deeps[hue]});
  }
}

void PaintCheck(Canvas& cv) {
  const float w = cv.Wf();
  // All coordinates come from the width, so the sheet is taken to be square.
  const Vec2 a{w * 0.2f, w * 0.52f}, b{w * 0.42f, w * 0.74f}, d{w * 0.82f, w * 0.26f};
  auto tick = [&](Vec2 p) { return std::min(SdSegment(p, a, b), SdSegment(p, b, d)); };
  cv.Soft([&](Vec2 p) { return tick(p) - w * 0.1f; }, Rgb(0, 40, 0, 100), 5.f, {1.5f, 3.f});
  // The same tick is painted three times, thinner each time (0.1w, 0.075w, 0.055w), leaving a
  // white rim and a dark green line around the lit face.
  cv.FillColor([&](Vec2 p) { return tick(p) - w * 0.1f; }, kWhite, 1.2f);
  cv.FillColor([&](Vec2 p) { return tick(p) - w * 0.075f; }, Rgb(30, 120, 40), 1.2f);
  cv.Fill([&](Vec2 p) { return tick(p) - w * 0.055f; },
          [&](Vec2 p, float dd) {
            // 0 at the stroke's edge and 1 on its centre line, which makes the stroke look
            // rounded.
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
  // Shrinks the panel by the same 0.045w as the bevel below, so the slope fills exactly the border
  // left visible.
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

void PaintButton(Canvas& cv, const ButtonHues& hues) {
  const float w = cv.Wf(), h = cv.Hf();
  const float lip = h * 0.1f;
  const float radius = h * 0.36f;
  auto base = [&](Vec2 p) { return SdBox(p, {w / 2, h / 2}, {w / 2 - 2, h / 2 - 2}, radius); };
  auto face = [&](Vec2 p) {
    // At h = 100 the face spans y from 5 to 85 while the base reaches 98, so a thicker lip shows
    // below than above.
    return SdBox(p, {w / 2, h / 2 - lip / 2}, {w / 2 - 5, h / 2 - 5 - lip / 2}, radius - 3);
  };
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
            // Lightens the top three rows of pixels as a highlight.
            if (p.y < 3) c = Mix(c, kWhite, 0.25f);
            // Glass sheen over the upper half.
            if (p.y < edge * 0.45f) c = Mix(c, kWhite, 0.14f * (1 - p.y / (edge * 0.45f)));
            (void)w;
            return c;
          });
  // The gold band runs from edge - 0.005h to edge + 0.055h; the slight overlap with the bar leaves
  // no gap between them.
  cv.Fill([&](Vec2 p) { return std::abs(p.y - edge - h * 0.025f) - h * 0.03f; },
          [&](Vec2 p, float) {
            const float t = Clamp01((p.y - edge + h * 0.005f) / (h * 0.06f));
            return Mix(Rgb(255, 226, 120), Rgb(200, 140, 40), t);
          });
  // The shadow starts where the band ends and fades to nothing at the bottom of the sheet.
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
    // The factor 8 has to match the period of 8: at p.x = w the lattice wraps round to its first
    // column. Fbm doubles the period with each octave, which keeps the finer layers seamless too.
    const float n = Fbm(p.x / w * 8.f, p.y / h * 8.f, 11, 8);
    const float speck = Fbm(p.x / w * 32.f, p.y / h * 32.f, 5, 32, 2);
    Color stone = Mix(Rgb(120, 112, 130), Rgb(170, 160, 175), n);
    // Varies the brightness between 0.9 and 1.1.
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
            // Both halves meet in the same colour at t = 0.55, so the gradient shows no step.
            Color c = t < 0.55f ? Mix(Rgb(120, 190, 245), Rgb(110, 130, 225), t / 0.55f)
                                : Mix(Rgb(110, 130, 225), Rgb(84, 74, 170), (t - 0.55f) / 0.45f);
            return c;
          });
  // Faint bubbles drifting up: a fixed scatter so the sheet is the same on every run.
  for (int i = 0; i < 16; ++i) {
    // The second argument of Hash picks separate values for x, y and radius; changing it or the
    // seed moves the whole scatter.
    const Vec2 c{Hash(i, 1, 91) * w, Hash(i, 2, 91) * h};
    const float r = 3.f + Hash(i, 3, 91) * w * 0.07f;
    cv.SetClip(c, r + 2);
    cv.FillColor([&](Vec2 p) { return SdCircle(p, c, r); }, kWhite.WithAlpha(0.06f), 1.2f);
    cv.FillColor([&](Vec2 p) { return std::abs(SdCircle(p, c, r - 0.8f)) - 0.8f; }, kWhite.WithAlpha(0.16f),
                 1.2f);
    cv.FillColor(
        [&](Vec2 p) {
          return SdCircle(p, {c.x - r * 0.4f, c.y - r * 0.4f}, r * 0.18f);
        },
        kWhite.WithAlpha(0.22f), 1.2f);
  }
  // Without this, the clip of the last bubble would stay on the canvas.
  cv.ClearClip();
}

// A five-pointed star, gold and lit like the bubbles, or an empty socket for one not earned.
void PaintStar(Canvas& cv, bool earned) {
  const float w = cv.Wf();
  // The centre sits below the middle because the star reaches 0.47w up but its lower tips go just
  // 0.38w down.
  const Vec2 c{w / 2, w * 0.53f};
  const auto pts = StarPoints(c, 5, w * 0.47f, w * 0.21f, 0.f);
  // Subtracting 0.02w grows the star and rounds its points.
  auto star = [&](Vec2 p) { return SdPolygon(p, pts) - w * 0.02f; };
  if (!earned) {
    cv.FillColor(star, Rgb(70, 56, 120, 150), 1.2f);
    // The lighter inner star leaves a darker border 0.05w wide, and both layers are translucent so
    // the backdrop shows through.
    cv.FillColor([&](Vec2 p) { return star(p) + w * 0.05f; }, Rgb(150, 140, 190, 160), 1.2f);
    return;
  }
  cv.Soft(star, Rgb(60, 30, 0, 110), w * 0.04f, {w * 0.02f, w * 0.04f});
  cv.FillColor(star, Rgb(160, 84, 0), 1.2f);
  cv.Fill([&](Vec2 p) { return star(p) + w * 0.035f; },
          [&](Vec2 p, float) {
            // The normal is taken from the same shrunken star that is being filled, so the slope
            // begins at the face's own edge and not at the brown border's.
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
  // The rim stays visible as a ring 0.16r wide.
  cv.Fill([&](Vec2 p) { return SdCircle(p, c, r * 0.84f); },
          [&](Vec2 p, float) {
            // With a slope of 0.5r the disc is flat within 0.34r of its centre.
            const V3 n = BevelNormal([&](Vec2 q) { return SdCircle(q, c, r * 0.84f); }, p, r * 0.5f, 0.6f);
            return Lit(n, base, 0.62f, 0.4f);
          });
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
    cv.FillColor(
        [&](Vec2 p) {
          // The bars' inner edges lie 0.045w either side of the centre, a gap of 0.09w.
          return SdBox(p, {c.x + dx * w * 0.1f, c.y}, {w * 0.055f, w * 0.17f}, w * 0.03f);
        },
        kWhite, 1.2f);
}

}  // namespace fw::recipes
