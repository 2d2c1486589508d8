// A collider's shape as the convex pieces Box2D takes, at the object's scale: circles and boxes
// as they are; polygons cleaned of welded and collinear points, then kept whole or fanned when
// convex, cut into triangles by ear clipping when not, and taken as their hull when the outline
// crosses itself; edges as their segments.
#include <algorithm>
#include <cmath>

#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/PhysicsState.h"

namespace fw {
namespace physics {
namespace {

// Box2D welds polygon points closer than half the slop; ours are already farther apart, so the
// hull it computes is the one we checked.
constexpr float kWeldDistance = 0.75f * b2_linearSlop;
constexpr float kMinPolygonArea = 1e-5f;

float SignedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
  return a * 0.5f;
}

// Drops points Box2D would weld and points on a straight line; leaves the polygon
// counter-clockwise. Fewer than three points left means it has no area.
void CleanPolygon(std::vector<Vec2>& p) {
  std::vector<Vec2> out;
  for (Vec2 q : p)
    if (out.empty() || Distance(out.back(), q) >= kWeldDistance) out.push_back(q);
  while (out.size() > 1 && Distance(out.front(), out.back()) < kWeldDistance) out.pop_back();
  if (SignedArea(out) < 0) std::reverse(out.begin(), out.end());
  bool removed = true;
  while (removed && out.size() >= 3) {
    removed = false;
    for (size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
      const Vec2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
      const Vec2 ab = b - a, bc = c - b;
      // Nearly straight corners: the turn is tiny against the edges meeting there.
      if (std::fabs(Cross(ab, bc)) <= 1e-6f * ab.Length() * bc.Length() + 1e-9f) {
        out.erase(out.begin() + static_cast<long>(i));
        removed = true;
      }
    }
  }
  p = std::move(out);
}

bool ConvexPieceOk(const Vec2* v, int n) {
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2 a = v[i], b = v[(i + 1) % n], c = v[(i + 2) % n];
    if (Distance(a, b) < kWeldDistance) return false;
    if (Cross(b - a, c - b) <= 0) return false;
    area += Cross(a, b);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Distance(v[i], v[j]) < kWeldDistance) return false;
  return area * 0.5f > kMinPolygonArea;
}

void AddPolygonPiece(const Vec2* v, int n, std::vector<Piece>& out) {
  if (!ConvexPieceOk(v, n)) return;
  Piece piece;
  piece.kind = PieceKind::Polygon;
  piece.count = n;
  std::copy(v, v + n, piece.v.begin());
  out.push_back(piece);
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon into triangles. False when no ear is
// found (the outline crosses itself).
bool Triangulate(std::vector<Vec2> p, std::vector<Piece>& out) {
  while (p.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < p.size(); ++i) {
      const size_t ia = (i + p.size() - 1) % p.size(), ic = (i + 1) % p.size();
      const Vec2 a = p[ia], b = p[i], c = p[ic];
      if (Cross(b - a, c - b) <= 0) continue;
      bool ear = true;
      for (size_t j = 0; j < p.size() && ear; ++j)
        if (j != ia && j != i && j != ic && InTriangle(p[j], a, b, c)) ear = false;
      if (!ear) continue;
      const Vec2 tri[3] = {a, b, c};
      AddPolygonPiece(tri, 3, out);
      p.erase(p.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) return false;
  }
  if (p.size() == 3) AddPolygonPiece(p.data(), 3, out);
  return true;
}

std::vector<Vec2> ConvexHull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 1] - h[k - 2], p[i - 1] - h[k - 2]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k > 1 ? k - 1 : k);
  return h;
}

void SplitPolygon(std::vector<Vec2> p, std::vector<Piece>& out) {
  CleanPolygon(p);
  if (p.size() < 3) return;
  bool convex = true;
  for (size_t i = 0; i < p.size() && convex; ++i)
    convex = Cross(p[(i + 1) % p.size()] - p[i], p[(i + 2) % p.size()] - p[(i + 1) % p.size()]) > 0;
  if (!convex) {
    std::vector<Piece> tris;
    if (Triangulate(p, tris)) {
      out.insert(out.end(), tris.begin(), tris.end());
      return;
    }
    p = ConvexHull(p);  // a crossing outline: its hull is the nearest solid we can make
    CleanPolygon(p);
    if (p.size() < 3) return;
  }
  const int n = static_cast<int>(p.size());
  if (n <= b2_maxPolygonVertices) return AddPolygonPiece(p.data(), n, out);
  // A convex outline with more corners than Box2D takes: a fan of pieces sharing p[0].
  for (size_t start = 1; start + 1 < p.size(); start += b2_maxPolygonVertices - 2) {
    Vec2 piece[b2_maxPolygonVertices];
    int n = 0;
    piece[n++] = p[0];
    for (size_t i = start; i < p.size() && n < b2_maxPolygonVertices; ++i) piece[n++] = p[i];
    AddPolygonPiece(piece, n, out);
  }
}

}  // namespace

bool BuildPieces(const ColliderDef& c, Vec2 scale, std::vector<Piece>& out) {
  out.clear();
  if (!Finite(scale)) scale = {1, 1};
  Vec2 offset = Finite(c.offset) ? Mul(c.offset, scale) : Vec2{};
  if (!Finite(offset)) offset = {};
  const Vec2 absScale{std::fabs(scale.x), std::fabs(scale.y)};
  auto box = [&](Vec2 center, float hx, float hy) {
    Piece p;
    p.kind = PieceKind::Polygon;
    p.count = 4;
    p.v[0] = center + Vec2{-hx, -hy};
    p.v[1] = center + Vec2{hx, -hy};
    p.v[2] = center + Vec2{hx, hy};
    p.v[3] = center + Vec2{-hx, hy};
    out.push_back(p);
  };
  switch (c.shape) {
    case ShapeKind::Circle: {
      Piece p;
      p.kind = PieceKind::Circle;
      p.count = 1;
      p.v[0] = offset;
      p.radius = std::max(Sane(std::fabs(c.radius * absScale.x), 0), kMinExtent);
      out.push_back(p);
      return true;
    }
    case ShapeKind::Box: {
      const Vec2 size = Finite(c.size) ? Mul(c.size, absScale) : Vec2{};
      box(offset, std::max(Sane(std::fabs(size.x) * 0.5f, 0), kMinExtent),
          std::max(Sane(std::fabs(size.y) * 0.5f, 0), kMinExtent));
      return true;
    }
    case ShapeKind::Polygon: {
      std::vector<Vec2> pts;
      pts.reserve(c.points.size());
      for (Vec2 q : c.points) {
        const Vec2 s = Mul(q, scale) + offset;
        if (Finite(s)) pts.push_back(s);
      }
      SplitPolygon(pts, out);
      if (!out.empty()) return true;
      Vec2 center = offset;
      if (!pts.empty()) {
        center = {};
        for (Vec2 q : pts) center += q;
        center = center / static_cast<float>(pts.size());
      }
      box(center, kMinExtent, kMinExtent);
      return false;
    }
    case ShapeKind::Edges: {
      for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        const Vec2 a = Mul(c.points[i], scale) + offset, b = Mul(c.points[i + 1], scale) + offset;
        // Box2D divides by a segment's length: a point repeated in the outline is skipped.
        if (!Finite(a) || !Finite(b) || Distance(a, b) < kMinExtent) continue;
        Piece p;
        p.kind = PieceKind::Edge;
        p.count = 2;
        p.v[0] = a;
        p.v[1] = b;
        out.push_back(p);
      }
      if (!out.empty()) return true;
      // Like a polygon without area: a tiny stand-in where the outline is, so that the
      // object still takes part in collisions and queries.
      Vec2 at = offset;
      for (Vec2 q : c.points)
        if (const Vec2 s = Mul(q, scale) + offset; Finite(s)) {
          at = s;
          break;
        }
      box(at, kMinExtent, kMinExtent);
      return false;
    }
  }
  return false;
}

}  // namespace physics
}  // namespace fw
