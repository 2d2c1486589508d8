// The painter's toolkit: small maths, distance fields, a floating-point canvas and the
// materials (glass, metal, bevelled slabs) that the sprite recipes of art/Recipes.h are made of. Every
// shape is a signed distance field sampled per pixel, so edges come out anti-aliased, and shading
// is worked out from a surface normal and one light from the upper left, the way a painter would
// keep the light consistent across the sheet.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Render.h"

namespace fw::paint {

// ---------------------------------------------------------------- small maths

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Normalize(V3 v) {
  const float l = std::sqrt(Dot(v, v));
  return l > 0 ? V3{v.x / l, v.y / l, v.z / l} : V3{0, 0, 1};
}

inline Color Rgb(int r, int g, int b, int a = 255) { return Color::Rgb(r, g, b, a); }
inline Color Mix(Color a, Color b, float t) { return Lerp(a, b, Clamp01(t)); }
inline Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color AddLight(Color c, Color light, float k) {
  return {std::min(1.f, c.r + light.r * k), std::min(1.f, c.g + light.g * k),
          std::min(1.f, c.b + light.b * k), c.a};
}
inline constexpr Color kWhite{1, 1, 1, 1};

// One key light for the whole sheet: upper left, in front. Normals use y up.
inline const V3 kLight = Normalize({-0.5f, 0.7f, 0.62f});
inline const V3 kHalf = Normalize({kLight.x, kLight.y, kLight.z + 1});

// Hash-based value noise, optionally periodic so a texture tiles.
inline float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
inline float Noise(float x, float y, int seed, int period = 0) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
  const float a = Hash(wrap(xi), wrap(yi), seed), b = Hash(wrap(xi + 1), wrap(yi), seed);
  const float c = Hash(wrap(xi), wrap(yi + 1), seed), d = Hash(wrap(xi + 1), wrap(yi + 1), seed);
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
}
inline float Fbm(float x, float y, int seed, int period = 0, int octaves = 4) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(x, y, seed + i * 31, period) * amp;
    norm += amp;
    x *= 2, y *= 2, amp *= 0.5f;
    if (period > 0) period *= 2;
  }
  return sum / norm;
}

// ---------------------------------------------------------------- distance fields

inline float SdCircle(Vec2 p, Vec2 c, float r) { return Distance(p, c) - r; }
inline float SdBox(Vec2 p, Vec2 c, Vec2 half, float radius) {
  const float qx = std::abs(p.x - c.x) - half.x + radius;
  const float qy = std::abs(p.y - c.y) - half.y + radius;
  const float outside =
      std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f));
  return outside + std::min(std::max(qx, qy), 0.f) - radius;
}
inline float SdSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = Clamp01(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)));
  return (pa - ba * h).Length();
}
// Ellipse, approximately: exact enough for highlights and soft shapes.
inline float SdEllipse(Vec2 p, Vec2 c, Vec2 radii, float degrees = 0) {
  const Vec2 q = Rotate(p - c, -degrees);
  const float k = Vec2{q.x / radii.x, q.y / radii.y}.Length();
  return (k - 1) * std::min(radii.x, radii.y);
}
// Any simple polygon (points in order).
inline float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
inline std::vector<Vec2> StarPoints(Vec2 c, int points, float outer, float inner, float degrees) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    const float r = (i % 2 == 0) ? outer : inner;
    const float a = (degrees + 180.f * static_cast<float>(i) / static_cast<float>(points)) * kDegToRad;
    v.push_back({c.x + std::sin(a) * r, c.y - std::cos(a) * r});
  }
  return v;
}

// Outward direction of a field at p (y down, pixel space), by central differences.
template <class Sdf>
inline Vec2 Gradient(const Sdf& sdf, Vec2 p) {
  constexpr float e = 0.5f;
  Vec2 g{sdf(Vec2{p.x + e, p.y}) - sdf(Vec2{p.x - e, p.y}),
         sdf(Vec2{p.x, p.y + e}) - sdf(Vec2{p.x, p.y - e})};
  const float l = g.Length();
  return l > 1e-6f ? g / l : Vec2{0, 0};
}

// ---------------------------------------------------------------- the canvas

// Premultiplied floating-point pixels; shapes are composited over what is there.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.f) {}
  // Shapes that cover a small part of the sheet say so, and only that part is visited.
  struct Box {
    float x0, y0, x1, y1;
  };
  void SetClip(Box b) { clip_ = b; }
  void SetClip(Vec2 centre, float reach) {
    clip_ = {centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach};
  }
  void ClearClip() { clip_ = {0, 0, 1e9f, 1e9f}; }
  int W() const { return w_; }
  int H() const { return h_; }
  float Wf() const { return static_cast<float>(w_); }
  float Hf() const { return static_cast<float>(h_); }

  // Paints shade(p, d) wherever sdf(p) < 0, with a soft edge `feather` pixels wide.
  template <class Sdf, class ShadeFn>
  void Fill(const Sdf& sdf, const ShadeFn& shade, float feather = 1.f) {
    const int x0 = std::max(0, static_cast<int>(std::floor(clip_.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(clip_.y0)));
    const int x1 = std::min(w_, static_cast<int>(std::ceil(clip_.x1)));
    const int y1 = std::min(h_, static_cast<int>(std::ceil(clip_.y1)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        const float d = sdf(p);
        const float cover = Clamp01(0.5f - d / feather);
        if (cover <= 0) continue;
        Over(x, y, shade(p, d), cover);
      }
  }
  template <class Sdf>
  void FillColor(const Sdf& sdf, Color c, float feather = 1.f) {
    Fill(
        sdf, [c](Vec2, float) { return c; }, feather);
  }
  // A soft shadow or glow: colour c, alpha falling off over `soft` pixels outside the shape.
  template <class Sdf>
  void Soft(const Sdf& sdf, Color c, float soft, Vec2 offset = {}) {
    Fill([](Vec2) { return -1.f; },
         [&](Vec2 p, float) {
           const float d = sdf(p - offset);
           const float t = d <= 0 ? 1.f : std::exp(-3.f * (d / soft) * (d / soft));
           return c.WithAlpha(c.a * t);
         });
  }
  // Mirrors the sheet across the diagonal (a horizontal design made vertical).
  void Transpose() {
    std::vector<float> out(px_.size());
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        for (int k = 0; k < 4; ++k)
          out[(static_cast<size_t>(x) * static_cast<size_t>(h_) + static_cast<size_t>(y)) * 4 + k] =
              px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4 + k];
    px_.swap(out);
    std::swap(w_, h_);
  }
  void Store(uint32_t* out) const {
    for (size_t i = 0; i < static_cast<size_t>(w_) * static_cast<size_t>(h_); ++i) {
      const float a = Clamp01(px_[i * 4 + 3]);
      auto channel = [&](int k) {
        const float v = a > 0 ? px_[i * 4 + static_cast<size_t>(k)] / a : 0.f;
        return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.f));
      };
      out[i] = (static_cast<uint32_t>(std::lround(a * 255.f)) << 24) | (channel(0) << 16) |
               (channel(1) << 8) | channel(2);
    }
  }

 private:
  void Over(int x, int y, Color c, float cover) {
    const float a = Clamp01(c.a * cover);
    if (a <= 0) return;
    float* q = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
    q[0] = c.r * a + q[0] * (1 - a);
    q[1] = c.g * a + q[1] * (1 - a);
    q[2] = c.b * a + q[2] * (1 - a);
    q[3] = a + q[3] * (1 - a);
  }

  int w_, h_;
  std::vector<float> px_;
  Box clip_{0, 0, 1e9f, 1e9f};
};

// ---------------------------------------------------------------- materials

// Glossy sphere: wrapped diffuse, light passing through to the far side as in coloured glass,
// rim darkening and a broad specular lobe. Emissive light glows from the core (explosives).
struct SphereLook {
  Color base;
  Color deep{0, 0, 0, 0};  // the colour of the shadowed side; a darker base when unset
  Color emissive{0, 0, 0, 0};
  float emissiveSpread = 0.35f;
  float rimDark = 0.55f;
};

inline Color ShadeSphere(Vec2 p, Vec2 c, float r, const SphereLook& s) {
  const float qx = (p.x - c.x) / r, qy = (p.y - c.y) / r;
  const float r2 = qx * qx + qy * qy;
  const float z = std::sqrt(std::max(0.f, 1 - r2));
  const V3 n{qx, -qy, z};
  const float nl = Dot(n, kLight);
  const float wrap = Clamp01((nl + 0.45f) / 1.45f);
  const Color deep = s.deep.a > 0 ? s.deep : Shade(Mix(s.base, Rgb(20, 10, 60), 0.18f), 0.42f);
  Color col = Mix(deep, s.base, wrap);
  col = Mix(col, Mix(s.base, kWhite, 0.3f), std::pow(Clamp01(nl), 3.f) * 0.55f);
  // Light entering at the top left leaves the glass at the bottom right.
  const float through = std::pow(Clamp01(Dot(n, Normalize({0.55f, -0.7f, 0.25f}))), 2.f);
  col = Mix(col, Mix(s.base, kWhite, 0.45f), through * 0.45f);
  const float fresnel = std::pow(1 - z, 2.2f);
  col = Mix(col, Shade(deep, 0.75f), fresnel * s.rimDark);
  col = AddLight(col, kWhite, std::pow(std::max(0.f, Dot(n, kHalf)), 48.f) * 0.85f);
  if (s.emissive.a > 0) col = AddLight(col, s.emissive, s.emissive.a * std::exp(-r2 / s.emissiveSpread));
  col.a = 1;
  return col;
}

inline void PaintSphere(Canvas& cv, Vec2 c, float r, const SphereLook& look, bool outline = true) {
  cv.SetClip(c, r + 2);
  cv.Fill([&](Vec2 p) { return SdCircle(p, c, r); },
          [&](Vec2 p, float) { return ShadeSphere(p, c, r, look); });
  // Light gathered by the glass comes out as a soft crescent inside the far rim.
  const Vec2 shift{-0.16f * r, -0.16f * r};
  cv.FillColor([&](Vec2 p) { return std::max(SdCircle(p, c, r * 0.9f), -SdCircle(p, c + shift, r * 0.92f)); },
               Mix(look.base, kWhite, 0.55f).WithAlpha(0.4f), r * 0.12f);
  // Window reflection: a soft crescent of white at the top left, brighter at its top.
  const Vec2 hc{c.x - 0.3f * r, c.y - 0.44f * r};
  const Vec2 hr{0.42f * r, 0.25f * r};
  cv.Fill([&](Vec2 p) { return SdEllipse(p, hc, hr, -32.f); },
          [&](Vec2 p, float d) {
            const float top = Clamp01(0.85f - (p.y - (hc.y - hr.y)) / (2.2f * hr.y));
            const float edge = SmoothStep(0.f, 0.35f * hr.y, -d);
            return kWhite.WithAlpha(0.75f * top * edge + 0.08f);
          },
          1.5f);
  cv.FillColor(
      [&](Vec2 p) {
        return SdCircle(p, {c.x - 0.5f * r, c.y - 0.22f * r}, 0.07f * r);
      },
      kWhite.WithAlpha(0.85f), 1.5f);
  if (outline)
    cv.FillColor([&](Vec2 p) { return std::abs(SdCircle(p, c, r - 1.1f)) - 1.1f; },
                 Shade(look.base, 0.32f).WithAlpha(0.75f));
  cv.ClearClip();
}

// Polished metal lit by the key light, with the dark horizon band of a reflected room.
inline Color ShadeMetal(V3 n, Color base, float shininess = 36.f, float specular = 0.9f) {
  const float nl = std::max(0.f, Dot(n, kLight));
  Color col = Shade(base, 0.38f + 0.72f * nl);
  const float horizon = 1 - std::abs(n.y);
  col = Mix(col, Shade(base, 0.5f), horizon * horizon * (n.y < 0 ? 0.45f : 0.2f));
  col = AddLight(col, kWhite, std::pow(std::max(0.f, Dot(n, kHalf)), shininess) * specular);
  col.a = 1;
  return col;
}

// A tube around a centre line: `dist` is the unsigned distance to that line.
template <class DistFn>
inline void PaintTube(Canvas& cv, const DistFn& dist, float halfThickness, Color base,
                      float shininess = 36.f) {
  cv.Fill([&](Vec2 p) { return dist(p) - halfThickness; },
          [&](Vec2 p, float) {
            const float u = Clamp01(dist(p) / halfThickness);
            const Vec2 g = Gradient(dist, p);
            const V3 n{g.x * u, -g.y * u, std::sqrt(std::max(0.f, 1 - u * u))};
            return ShadeMetal(n, base, shininess);
          });
  cv.FillColor([&](Vec2 p) { return std::abs(dist(p) - halfThickness + 0.9f) - 0.9f; },
               Shade(base, 0.25f).WithAlpha(0.7f));
}

// Normal of a bevelled slab: flat on top, sloping down over `bevel` pixels at the edge.
template <class Sdf>
inline V3 BevelNormal(const Sdf& sdf, Vec2 p, float bevel, float steep = 0.85f) {
  const float d = sdf(p);
  if (d < -bevel) return {0, 0, 1};
  const float s = Clamp01(1 + d / bevel);  // 0 where the slope starts, 1 at the rim
  const float tilt = std::sin(s * 1.5707963f) * steep;
  const Vec2 g = Gradient(sdf, p);
  return Normalize({g.x * tilt, -g.y * tilt, std::sqrt(std::max(0.05f, 1 - tilt * tilt))});
}

inline Color Lit(V3 n, Color base, float ambient = 0.55f, float specular = 0.25f, float shininess = 24.f) {
  const float nl = std::max(0.f, Dot(n, kLight));
  Color col = Shade(base, ambient + (1 - ambient) * nl / kLight.z);
  col = AddLight(col, kWhite, std::pow(std::max(0.f, Dot(n, kHalf)), shininess) * specular);
  col.r = std::min(col.r, 1.f), col.g = std::min(col.g, 1.f), col.b = std::min(col.b, 1.f);
  col.a = base.a;
  return col;
}

}  // namespace fw::paint
