// Colliders: the shapes made from their definitions (split into the convex pieces Box2D takes),
// the fixtures built from them on the object's body, and the setters that rebuild or resize
// them at once.
#include "platform/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/PhysicsState.h"

namespace fw {
namespace physics {
namespace {

// Box2D welds polygon points closer than half the slop; ours are already farther apart, so the
// hull it computes is the one we checked.
constexpr float kWeldDistance = 0.75f * b2_linearSlop;
constexpr float kMinPolygonArea = 1e-5f;

// ---- shapes ----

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

namespace {

void ShapeOf(const Piece& p, b2CircleShape& circle, b2PolygonShape& polygon, b2EdgeShape& edge,
             const b2Shape*& shape) {
  switch (p.kind) {
    case PieceKind::Circle:
      circle.m_radius = p.radius;
      circle.m_p = ToB2(p.v[0]);
      shape = &circle;
      break;
    case PieceKind::Polygon: {
      b2Vec2 v[b2_maxPolygonVertices];
      for (int i = 0; i < p.count; ++i) v[i] = ToB2(p.v[i]);
      polygon.Set(v, p.count);
      shape = &polygon;
      break;
    }
    case PieceKind::Edge:
      // Two-sided: walls are authored in either direction, and one-sided chains would let
      // bubbles through from the back.
      edge.SetTwoSided(ToB2(p.v[0]), ToB2(p.v[1]));
      shape = &edge;
      break;
  }
}

bool Matches(const b2Fixture* f, const Piece& p) {
  const b2Shape* s = f->GetShape();
  switch (p.kind) {
    case PieceKind::Circle: return s->GetType() == b2Shape::e_circle;
    case PieceKind::Edge: return s->GetType() == b2Shape::e_edge;
    case PieceKind::Polygon:
      return s->GetType() == b2Shape::e_polygon && static_cast<const b2PolygonShape*>(s)->m_count == p.count;
  }
  return false;
}

// Box2D's fixture hands out its shape to be changed as long as the vertex count stays (more
// would break its collision caches); that keeps the fixture's contacts, so a bubble that grows
// does not begin new collisions. The caller then resets the body's mass and moves the
// fixtures' broad-phase boxes (SetTransform), as Box2D asks.
void UpdateInPlace(b2Fixture* f, const Piece& p) {
  b2Shape* s = f->GetShape();
  switch (p.kind) {
    case PieceKind::Circle: {
      auto* c = static_cast<b2CircleShape*>(s);
      c->m_radius = p.radius;
      c->m_p = ToB2(p.v[0]);
      break;
    }
    case PieceKind::Polygon: {
      b2Vec2 v[b2_maxPolygonVertices];
      for (int i = 0; i < p.count; ++i) v[i] = ToB2(p.v[i]);
      static_cast<b2PolygonShape*>(s)->Set(v, p.count);
      break;
    }
    case PieceKind::Edge: static_cast<b2EdgeShape*>(s)->SetTwoSided(ToB2(p.v[0]), ToB2(p.v[1])); break;
  }
}
}  // namespace
}  // namespace physics

using namespace physics;

namespace {

void CopyConfig(ColliderRec& cr, Vec2 scale) {
  const ColliderDef& c = cr.collider->Def();
  cr.shape = c.shape;
  cr.radius = c.radius;
  cr.size = c.size;
  cr.offset = c.offset;
  cr.points = c.points;
  cr.scale = scale;
  cr.isTrigger = c.isTrigger;
  cr.friction = c.friction;
  cr.restitution = c.restitution;
  cr.density = c.density;
}

bool ShapeSame(const ColliderRec& cr, Vec2 scale) {
  const ColliderDef& c = cr.collider->Def();
  return c.shape == cr.shape && Same(scale, cr.scale) && Same(c.offset, cr.offset) &&
         (c.shape != ShapeKind::Circle || Same(c.radius, cr.radius)) &&
         (c.shape != ShapeKind::Box || Same(c.size, cr.size)) &&
         ((c.shape != ShapeKind::Polygon && c.shape != ShapeKind::Edges) || c.points == cr.points);
}

bool MaterialSame(const ColliderRec& cr) {
  const ColliderDef& c = cr.collider->Def();
  return c.isTrigger == cr.isTrigger && Same(c.friction, cr.friction) && Same(c.restitution, cr.restitution) &&
         Same(c.density, cr.density);
}

b2FixtureDef FixtureDefFor(const Collider& collider) {
  const ColliderDef& c = collider.Def();
  b2FixtureDef def;
  def.friction = std::max(Sane(c.friction, 0.2f), 0.f);
  def.restitution = std::max(Sane(c.restitution, 0), 0.f);
  def.density = std::max(Sane(c.density, 1), 0.f);
  def.isSensor = c.isTrigger;
  def.filter = FilterFor(collider.Object().Layer());
  def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
  return def;
}

}  // namespace

// ---- fixtures ----

Physics::Impl::ColliderRec* Physics::Impl::FindCollider(BodyRec& r, const Collider& c) {
  for (ColliderRec& cr : r.colliders)
    if (cr.collider == &c) return &cr;
  return nullptr;
}

void Physics::Impl::BuildFixtures(BodyRec& r, ColliderRec& cr, bool warn) {
  Collider& c = *cr.collider;
  const Vec2 scale = r.node->WorldScale();
  std::vector<Piece>& pieces = St().pieces;
  if (!BuildPieces(c.def_, scale, pieces) && warn)
    Log::Warning("physics: collider on '" + c.Object().Name() +
                 "' has no area or length (too few or repeated points); using a tiny stand-in");
  b2FixtureDef def = FixtureDefFor(c);
  b2CircleShape circle;
  b2PolygonShape polygon;
  b2EdgeShape edge;
  for (const Piece& p : pieces) {
    ShapeOf(p, circle, polygon, edge, def.shape);
    cr.fixtures.push_back(r.body->CreateFixture(&def));
  }
  CopyConfig(cr, scale);
  Woken(r);
  SceneObject::NoteSceneChange();  // queries find something else now
}

void Physics::Impl::DestroyFixtures(BodyRec& r, ColliderRec& cr) {
  MayWake();
  for (b2Fixture* f : cr.fixtures) r.body->DestroyFixture(f);  // ends the fixture's contacts
  cr.fixtures.clear();
  SceneObject::NoteSceneChange();
}

// Brings the fixtures up to the collider's definition and the node's world scale.
void Physics::Impl::Refresh(BodyRec& r, ColliderRec& cr, Vec2 scale) {
  Collider& c = *cr.collider;
  const bool shapeSame = ShapeSame(cr, scale);
  const bool materialSame = MaterialSame(cr);
  if (shapeSame && materialSame) return;
  if (!c.def_.enabled) return CopyConfig(cr, scale);  // built from the definition when enabled again
  if (c.def_.isTrigger != cr.isTrigger) {
    // Sensors and solids track their contacts differently: a fresh fixture starts clean.
    DestroyFixtures(r, cr);
    return BuildFixtures(r, cr, false);
  }
  if (!shapeSame) {
    std::vector<Piece>& pieces = St().pieces;
    BuildPieces(c.def_, scale, pieces);
    bool inPlace = pieces.size() == cr.fixtures.size();
    for (size_t i = 0; inPlace && i < pieces.size(); ++i) inPlace = Matches(cr.fixtures[i], pieces[i]);
    if (!inPlace) {
      DestroyFixtures(r, cr);
      return BuildFixtures(r, cr, false);
    }
    for (size_t i = 0; i < pieces.size(); ++i) UpdateInPlace(cr.fixtures[i], pieces[i]);
  }
  const b2FixtureDef def = FixtureDefFor(c);
  for (b2Fixture* f : cr.fixtures) {
    f->SetFriction(def.friction);
    f->SetRestitution(def.restitution);
    f->SetDensity(def.density);
  }
  for (b2ContactEdge* e = r.body->GetContactList(); e; e = e->next) {
    e->contact->ResetFriction();
    e->contact->ResetRestitution();
  }
  r.body->ResetMassData();
  // Moves the fixtures' broad-phase boxes to the new shape.
  r.body->SetTransform(r.body->GetPosition(), r.body->GetAngle());
  CopyConfig(cr, scale);
  Woken(r);
  SceneObject::NoteSceneChange();
}

void Physics::Impl::AddCollider(Collider& c) {
  SceneObject& obj = c.Object();
  BodyRec& r = EnsureBody(obj, obj.Get<RigidBody>());
  if (FindCollider(r, c)) return;
  r.colliders.push_back(ColliderRec{});
  ColliderRec& cr = r.colliders.back();
  cr.collider = &c;
  if (c.def_.enabled)
    BuildFixtures(r, cr, true);
  else
    CopyConfig(cr, r.node->WorldScale());
}

void Physics::Impl::RemoveCollider(Collider& c) {
  BodyRec* r = Find(c.Object());
  if (!r) return;
  ColliderRec* cr = FindCollider(*r, c);
  if (!cr) return;
  DestroyFixtures(*r, *cr);
  r->colliders.erase(r->colliders.begin() + (cr - r->colliders.data()));
  // A RigidBody that never woke gets no OnDestroy: the last collider takes the body along.
  if ((!r->rigid || !r->rigidAwake) && r->colliders.empty()) DestroyBody(*r);
}

void Physics::Impl::Refilter(Collider& c) {
  BodyRec* r = Find(c.Object());
  ColliderRec* cr = r ? FindCollider(*r, c) : nullptr;
  if (!cr) return;
  const b2Filter filter = FilterFor(c.Object().Layer());
  MayWake();
  for (b2Fixture* f : cr->fixtures) f->SetFilterData(filter);  // also re-checks its contacts
  Woken(*r);
}

// ---- ColliderDef ----

ColliderDef ColliderDef::Circle(float radius, Vec2 offset) {
  ColliderDef d;
  d.shape = ShapeKind::Circle;
  d.radius = radius;
  d.offset = offset;
  return d;
}

ColliderDef ColliderDef::Box(Vec2 size, Vec2 offset) {
  ColliderDef d;
  d.shape = ShapeKind::Box;
  d.size = size;
  d.offset = offset;
  return d;
}

ColliderDef ColliderDef::Polygon(std::vector<Vec2> points) {
  ColliderDef d;
  d.shape = ShapeKind::Polygon;
  d.points = std::move(points);
  return d;
}

ColliderDef ColliderDef::Edges(std::vector<Vec2> points) {
  ColliderDef d;
  d.shape = ShapeKind::Edges;
  d.points = std::move(points);
  return d;
}

// ---- Collider ----

Collider& Collider::Circle(SceneObject& obj, float radius, Vec2 offset) {
  return obj.Add<Collider>(ColliderDef::Circle(radius, offset));
}

Collider& Collider::Box(SceneObject& obj, Vec2 size, Vec2 offset) {
  return obj.Add<Collider>(ColliderDef::Box(size, offset));
}

Collider& Collider::Polygon(SceneObject& obj, std::vector<Vec2> points) {
  return obj.Add<Collider>(ColliderDef::Polygon(std::move(points)));
}

Collider& Collider::Edges(SceneObject& obj, std::vector<Vec2> points) {
  return obj.Add<Collider>(ColliderDef::Edges(std::move(points)));
}

void Collider::SetEnabled(bool enabled) {
  if (def_.enabled == enabled) return;
  def_.enabled = enabled;
  SceneObject::NoteSceneChange();  // queries see it differently now
  if (gStateGone) return;
  Physics::Impl::BodyRec* r = Physics::Impl::Find(Object());
  Physics::Impl::ColliderRec* cr = r ? Physics::Impl::FindCollider(*r, *this) : nullptr;
  if (!cr) return;  // not built yet: Awake builds it as the flag says
  if (enabled)
    Physics::Impl::BuildFixtures(*r, *cr, false);
  else
    Physics::Impl::DestroyFixtures(*r, *cr);
}

// The fixtures follow the definition now; before the collider is built there are none.
void Collider::Changed() {
  if (gStateGone) return;
  Physics::Impl::BodyRec* r = Physics::Impl::Find(Object());
  if (Physics::Impl::ColliderRec* cr = r ? Physics::Impl::FindCollider(*r, *this) : nullptr)
    Physics::Impl::Refresh(*r, *cr, cr->scale);
}

void Collider::SetRadius(float radius) {
  def_.radius = radius;
  Changed();
}

void Collider::SetSize(Vec2 size) {
  def_.size = size;
  Changed();
}

void Collider::SetOffset(Vec2 offset) {
  def_.offset = offset;
  Changed();
}

void Collider::SetPoints(std::vector<Vec2> points) {
  def_.points = std::move(points);
  Changed();
}

void Collider::SetTrigger(bool isTrigger) {
  def_.isTrigger = isTrigger;
  Changed();
}

void Collider::SetFriction(float friction) {
  def_.friction = friction;
  Changed();
}

void Collider::SetRestitution(float restitution) {
  def_.restitution = restitution;
  Changed();
}

void Collider::SetDensity(float density) {
  def_.density = density;
  Changed();
}

Rect Collider::Bounds() const {
  const SceneObject& n = Object();
  const Vec3 pos3 = n.Position();
  const Vec2 pos = pos3.xy();
  const float rot = n.Rotation();
  // Asked for during play (a map's size): the pieces' room is kept from one call to the next.
  static std::vector<Piece> pieces;
  BuildPieces(def_, n.WorldScale(), pieces);
  Rect r{pos, pos};
  bool first = true;
  auto add = [&](Vec2 p, float pad) {
    const Vec2 lo = p - Vec2{pad, pad}, hi = p + Vec2{pad, pad};
    if (first) {
      r = {lo, hi};
      first = false;
      return;
    }
    r.min = {std::min(r.min.x, lo.x), std::min(r.min.y, lo.y)};
    r.max = {std::max(r.max.x, hi.x), std::max(r.max.y, hi.y)};
  };
  for (const Piece& p : pieces) {
    if (p.kind == PieceKind::Circle) {
      add(pos + Rotate(p.v[0], rot), p.radius);
      continue;
    }
    for (int i = 0; i < p.count; ++i) add(pos + Rotate(p.v[i], rot), 0);
  }
  return r;
}

RigidBody* Collider::AttachedBody() const { return Object().Get<RigidBody>(); }

void Collider::Awake() {
  if (!gStateGone) Physics::Impl::AddCollider(*this);
}

void Collider::OnDestroy() {
  if (!gStateGone) Physics::Impl::RemoveCollider(*this);
}

void Collider::OnEnable() {
  if (!gStateGone) Physics::Impl::UpdateEnabled(Object());
}

void Collider::OnDisable() {
  if (!gStateGone) Physics::Impl::UpdateEnabled(Object());
}

void Collider::OnLayerChanged() {
  if (!gStateGone) Physics::Impl::Refilter(*this);
}

void Collider::OnTransformChanged() {
  if (gStateGone) return;
  Physics::Impl::BodyRec* r = Physics::Impl::Find(Object());
  if (Physics::Impl::ColliderRec* cr = r ? Physics::Impl::FindCollider(*r, *this) : nullptr)
    Physics::Impl::Refresh(*r, *cr, Object().WorldScale());
}

}  // namespace fw
