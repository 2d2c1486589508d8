// The obstacles: the chain's link, the padlocks and the drop treasure.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/Painter.h"
#include "art/Recipes.h"

namespace fw::recipes {

using namespace paint;

// A stadium-shaped link seen from the front: a steel tube bent into a long ring.
void PaintChainPiece(Canvas& cv) {
  const float w = cv.Wf(), h = cv.Hf();
  const Vec2 c{w / 2, h / 2};
  const float tube = h * 0.14f;
  // Radius of the centre line's round ends. Taking off the tube and 2 pixels keeps the steel
  // inside the sheet: at h = 100 the tube is 14 and ry is 34, so the metal stops 48 from the
  // middle.
  const float ry = h / 2 - tube - 2.f;
  // Half the length of the straight sides. It works out to (w - h) / 2, so the sheet has to be
  // wider than tall for the link to have any.
  const float half = w / 2 - tube - 2.f - ry;
  auto centreLine = [=](Vec2 p) {
    // Beside the straight sides dx is clamped to 0 and the distance depends on y alone; past them
    // it grows and the same formula bends into a half circle. The outer abs makes the distance
    // unsigned, as PaintTube expects.
    const float dx = std::max(std::abs(p.x - c.x) - half, 0.f);
    return std::abs(std::sqrt(dx * dx + (p.y - c.y) * (p.y - c.y)) - ry);
  };
  // The shadow goes down first, shifted right and down, so the tube covers all but its outer
  // fringe.
  cv.Soft([&](Vec2 p) { return centreLine(p) - tube; }, Rgb(10, 12, 20, 90), 4.f, {1.5f, 3.f});
  PaintTube(cv, centreLine, tube, Rgb(168, 176, 190), 30.f);
}

// The padlock body is pale steel so a colour tint turns it into the goal's colour while
// the shading survives; the face stays plain to carry a number.
void PaintPadlock(Canvas& cv, Color bodyBase, Color shackleBase, Color rimColor, bool stars) {
  const float w = cv.Wf(), h = cv.Hf();
  const float bodyTop = h * 0.42f;
  // The body runs from bodyTop to 3 pixels above the bottom of the sheet.
  const Vec2 bodyC{w / 2, (bodyTop + h - 3) / 2};
  const Vec2 bodyHalf{w / 2 - 4, (h - 3 - bodyTop) / 2};
  const float shR = w * 0.28f;
  const float shTube = w * 0.075f;
  const Vec2 shC{w / 2, bodyTop - h * 0.02f};
  // The legs reach 12 pixels below the body's top edge, where the body painted later hides their
  // round ends.
  const float shY0 = shC.y, shY1 = bodyTop + 12;
  auto shackle = [=](Vec2 p) {
    // Above shY0 the field is a half ring, below it the nearer of two legs. At shY0 both give the
    // same distance, so the tube shows no joint.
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
    // Runs from 0 at the body's top to 1 at its bottom, darkening the face to 0.78 of its base.
    const float down = (p.y - (bodyC.y - bodyHalf.y)) / (2 * bodyHalf.y);
    const Color face = Mix(bodyBase, Shade(bodyBase, 0.78f), down);
    return ShadeMetal(n, face, 22.f, 0.55f);
  });
  // A broad soft sheen across the upper face.
  cv.Fill(
      [&](Vec2 p) {
        // Adding bevel shrinks the body to its flat face, and max intersects that with the tilted
        // ellipse, so the sheen never runs onto the slope.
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
      // The clip belongs to the canvas and outlives this call. It saves visiting the whole sheet
      // for each rivet, but must be cleared after the loop or later shapes would be cropped.
      cv.SetClip(rc, rr + 2);
      cv.Fill([&](Vec2 p) { return SdCircle(p, rc, rr); },
              [&](Vec2 p, float) {
                const Vec2 q = (p - rc) / rr;
                // Height of a unit hemisphere over q. The max guards the square root at edge
                // pixels, where q can be slightly longer than 1.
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
      // Subtracting 1 grows the star by a pixel, which remains as a dark outline once the pale
      // star is painted over it.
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
  cv.Soft(
      [&](Vec2 p) {
        return SdEllipse(p, {w / 2, bottom + 2}, {w * 0.44f, h * 0.05f});
      },
      Rgb(0, 0, 0, 120), 6.f);
  auto wood = [&](Vec2 p, Color base) {
    // Noise cells are about 17 pixels long and 2 high, so the grain streaks along the planks.
    const float grain = Fbm(p.x * 0.06f, p.y * 0.45f, 7);
    const float ring = 0.5f + 0.5f * std::sin(p.x * 0.11f + grain * 9.f);
    // The weights add up to 1, which keeps the mix between the dark and the full tone.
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
    // The box is 0.44h high, so a step of 0.11h gives four planks, each with a dark groove in its
    // first 1.6 pixels.
    const float plank = std::fmod(p.y - seam, h * 0.11f);
    if (plank < 1.6f) c = Shade(c, 0.6f);
    c = Shade(c, 0.95f - 0.25f * Clamp01((p.y - seam) / (bottom - seam)));
    if (d > -3.f) c = Shade(c, 0.7f);
    return c;
  });
  // Domed lid.
  auto lid = [&](Vec2 p) {
    const float domed = SdEllipse(p, {w / 2, seam}, {(right - left) / 2 + 1, seam - lidTop});
    // Cuts the ellipse at the seam, leaving its upper half as the dome.
    return std::max(domed, p.y - seam);
  };
  cv.Fill(lid, [&](Vec2 p, float d) {
    const float t = Clamp01((p.y - lidTop) / (seam - lidTop));
    // Scaling y by 0.7 makes the grain coarser on the lid than on the box.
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
    // Tilts the normal outwards from the centre as if the plate were slightly domed. v grows
    // downwards while normals use y up, hence the minus.
    const V3 n = Normalize({u * 0.6f, -v * 0.35f, 1});
    return ShadeMetal(n, gold, 18.f, 0.9f);
  };
  for (float fx : {0.26f, 0.74f}) {
    const Vec2 sc{w * fx, (lidTop + bottom) / 2 + h * 0.02f};
    const Vec2 sh{w * 0.055f, (bottom - lidTop) / 2};
    // Intersects the strap with the union of lid and box, so it follows the dome. Its rectangle
    // reaches 0.92h, for example, while the chest ends at 0.9h.
    cv.Fill([&](Vec2 p) { return std::max(SdBox(p, sc, sh, 2), std::min(lid(p), box(p))); },
            [&](Vec2 p, float d) { return goldShade(p, d, sc, sh); });
  }
  // The rim is painted after the straps and covers the joint of lid and box.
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

}  // namespace fw::recipes
