// The five bubble colours as players with a colour-vision deficiency see them: every pair must
// stay apart by colour, or else by mark. Colour is compared in CIELAB with the CIEDE2000
// difference; the deficiencies are simulated with the matrices of Machado, Oliveira and
// Fernandes, "A Physiologically-based Model for Simulation of Color Vision Deficiency" (IEEE
// TVCG 15(6), 2009), at severity 1.0 (dichromacy), applied to linear sRGB.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "art/Art.h"
#include "platform/Render.h"

namespace fw {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
  const char* name;
  Matrix m;
};

constexpr Matrix kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Vision kVisions[] = {
    {"normal", kIdentity},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Two colours this far apart (CIEDE2000) are told apart at a glance on a busy board; closer,
// the player has to look twice, and the mark must do the work.
constexpr double kApart = 20;

double ToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

struct Lab {
  double l, a, b;
};

Lab Seen(Color c, const Matrix& m) {
  const double lin[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
  double rgb[3];
  for (int i = 0; i < 3; ++i)
    rgb[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
  // Linear sRGB to XYZ (D65), then to CIELAB.
  const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIEDE2000 (Sharma, Wu and Dalal, 2005), with kL = kC = kH = 1.
double DeltaE2000(Lab p, Lab q) {
  constexpr double kPi = 3.14159265358979323846;
  auto deg = [](double r) { return r * 180 / kPi; };
  auto rad = [](double d) { return d * kPi / 180; };
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
  const double cm = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dl = q.l - p.l, dc = c2p - c1p;
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double lm = (p.l + q.l) / 2, cmp = (c1p + c2p) / 2;
  double hm = h1 + h2;
  if (c1p * c2p != 0) {
    if (std::abs(h1 - h2) <= 180)
      hm = (h1 + h2) / 2;
    else
      hm = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                   0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
  const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
  const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
  const double rt = -std::sin(rad(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                   rt * (dc / sc) * (dH / sh));
}

TEST(ColourVision, TheDifferenceFormulaGivesThePublishedValues) {
  // Pairs 1, 7 and 17 of Sharma, Wu and Dalal's test data.
  EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
  EXPECT_NEAR(DeltaE2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
  EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
}

// The mark's white face on a bubble: the pixels the mark turned near white (its dark outline
// is left out, as it blurs every shape into a disc).
std::vector<bool> MarkMask(const std::vector<uint32_t>& plain, const std::vector<uint32_t>& marked) {
  std::vector<bool> mask(plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    int diff = 0, low = 255;
    for (int shift : {0, 8, 16}) {
      const int m = static_cast<int>((marked[i] >> shift) & 0xFF);
      diff += std::abs(static_cast<int>((plain[i] >> shift) & 0xFF) - m);
      low = std::min(low, m);
    }
    mask[i] = diff > 90 && low > 170;
  }
  return mask;
}

// A mark's outline as seen from its middle: at each of 72 directions, how far out its face
// begins and where it ends, both in parts of its mean reach. A turn of the mark only shifts the
// rows, so two marks compared at every shift are compared at every turn.
struct Outline {
  std::array<double, 72> from{}, to{};
};

Outline OutlineOf(const std::vector<bool>& mask, int side) {
  double cx = 0, cy = 0, n = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (mask[static_cast<size_t>(y * side + x)]) cx += x, cy += y, ++n;
  Outline o;
  if (n == 0) return o;
  cx /= n, cy /= n;
  double mean = 0;
  for (size_t k = 0; k < o.to.size(); ++k) {
    const double a = static_cast<double>(k) * 5 * 3.14159265358979 / 180;
    double first = -1, last = 0;
    for (double d = 0; d < side / 2.0; d += 0.25) {
      const int x = static_cast<int>(std::lround(cx + d * std::cos(a))),
                y = static_cast<int>(std::lround(cy + d * std::sin(a)));
      if (x < 0 || y < 0 || x >= side || y >= side) break;
      if (!mask[static_cast<size_t>(y * side + x)]) continue;
      if (first < 0) first = d;
      last = d;
    }
    o.from[k] = std::max(first, 0.0), o.to[k] = last;
    mean += last;
  }
  mean /= static_cast<double>(o.to.size());
  for (size_t k = 0; k < o.to.size(); ++k) o.from[k] /= mean, o.to[k] /= mean;
  return o;
}

// How unlike two marks are at the turn that makes them most alike: the mean gap between their
// outlines, in parts of the mark's reach (0: the same shape).
double Unlike(const Outline& a, const Outline& b) {
  const size_t n = a.to.size();
  double best = 1e9;
  for (size_t shift = 0; shift < n; ++shift) {
    double sum = 0;
    for (size_t k = 0; k < n; ++k)
      sum += std::abs(a.to[k] - b.to[(k + shift) % n]) + std::abs(a.from[k] - b.from[(k + shift) % n]);
    best = std::min(best, sum / static_cast<double>(n));
  }
  return best;
}

class BubbleMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    SpriteLibrary::Reset();
    RegisterGameArt();
    const auto& colours = BubbleColours();
    PaintColourMarks(false);
    for (size_t i = 0; i < colours.size(); ++i)
      plain[i] = SpriteLibrary::Pixels(SpriteLibrary::Find(colours[i].sprite));
    PaintColourMarks(true);
    for (size_t i = 0; i < colours.size(); ++i) {
      const int id = SpriteLibrary::Find(colours[i].sprite);
      side = SpriteLibrary::Width(id);
      masks[i] = MarkMask(plain[i], SpriteLibrary::Pixels(id));
      outlines[i] = OutlineOf(masks[i], side);
    }
  }
  void TearDown() override { SpriteLibrary::Reset(); }
  std::array<std::vector<uint32_t>, 5> plain;
  std::array<std::vector<bool>, 5> masks;
  std::array<Outline, 5> outlines;
  int side = 0;
};

// Outlines closer than this (an eighth of the mark's reach on average, at the turn that makes
// them most alike) are too alike to tell apart at the size of a goal icon.
constexpr double kAlike = 0.125;

TEST_F(BubbleMarks, EveryPairStaysApartByColourOrByMarkUnderEachDeficiency) {
  const auto& colours = BubbleColours();
  int byMarkOnly = 0;
  for (const Vision& v : kVisions) {
    for (size_t i = 0; i < colours.size(); ++i)
      for (size_t j = i + 1; j < colours.size(); ++j) {
        SCOPED_TRACE(std::string(v.name) + ": " + colours[i].sprite + " and " + colours[j].sprite);
        const double de = DeltaE2000(Seen(colours[i].hue, v.m), Seen(colours[j].hue, v.m));
        if (de >= kApart) continue;
        ++byMarkOnly;
        EXPECT_NE(colours[i].mark, colours[j].mark);
        EXPECT_GT(Unlike(outlines[i], outlines[j]), kAlike)
            << "colour difference " << de << " and marks alike";
      }
  }
  // The simulation sees what players report: without the marks red and green are one olive.
  EXPECT_LT(DeltaE2000(Seen(colours[1].hue, kVisions[2].m), Seen(colours[3].hue, kVisions[2].m)), kApart);
  EXPECT_GT(byMarkOnly, 0);
}

TEST_F(BubbleMarks, NormalVisionTellsEveryColourApartWithoutMarks) {
  const auto& colours = BubbleColours();
  for (size_t i = 0; i < colours.size(); ++i)
    for (size_t j = i + 1; j < colours.size(); ++j)
      EXPECT_GE(DeltaE2000(Seen(colours[i].hue, kIdentity), Seen(colours[j].hue, kIdentity)), kApart)
          << colours[i].sprite << " and " << colours[j].sprite;
}

TEST_F(BubbleMarks, EachMarkIsItsOwnShapeAtAnyTurnAndLeavesTheBubbleMostlyGlass) {
  const auto& colours = BubbleColours();
  for (size_t i = 0; i < colours.size(); ++i) {
    const auto covered = std::count(masks[i].begin(), masks[i].end(), true);
    const double share = static_cast<double>(covered) / static_cast<double>(masks[i].size());
    // Big enough to read on a goal icon, small enough to keep the bubble a bubble.
    EXPECT_GT(share, 0.02) << colours[i].sprite;
    EXPECT_LT(share, 0.15) << colours[i].sprite;
    EXPECT_LT(Unlike(outlines[i], outlines[i]), 1e-9);
    for (size_t j = i + 1; j < colours.size(); ++j)
      EXPECT_GT(Unlike(outlines[i], outlines[j]), kAlike)
          << colours[i].sprite << " and " << colours[j].sprite;
  }
}

}  // namespace
}  // namespace fw
