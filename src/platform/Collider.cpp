// Colliders: the fixtures built on the object's body from the convex pieces of their shapes
// (platform/ColliderPieces.cpp), and the setters that rebuild or resize them at once.
#include "platform/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/PhysicsState.h"

namespace fw {
namespace physics {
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
    case PieceKind::Circle:
      return s->GetType() == b2Shape::e_circle;
    case PieceKind::Edge:
      return s->GetType() == b2Shape::e_edge;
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
    case PieceKind::Edge:
      static_cast<b2EdgeShape*>(s)->SetTwoSided(ToB2(p.v[0]), ToB2(p.v[1]));
      break;
  }
  Edit::ShapeChanged(f);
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
  return c.isTrigger == cr.isTrigger && Same(c.friction, cr.friction) &&
         Same(c.restitution, cr.restitution) && Same(c.density, cr.density);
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
    cr.fixtures.push_back(Edit::CreateFixture(r.body, def));
  }
  CopyConfig(cr, scale);
  Woken(r);
  SceneObject::NoteSceneChange();  // queries find something else now
}

void Physics::Impl::DestroyFixtures(BodyRec& r, ColliderRec& cr) {
  MayWake();
  for (b2Fixture* f : cr.fixtures) Edit::DestroyFixture(r.body, f);  // ends the fixture's contacts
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
    Edit::SetFriction(f, def.friction);
    Edit::SetRestitution(f, def.restitution);
    Edit::SetDensity(f, def.density);
  }
  Edit::ResetContactMaterials(r.body);
  Edit::ResetMassData(r.body);
  // Moves the fixtures' broad-phase boxes to the new shape.
  Edit::SetTransform(r.body, r.body->GetPosition(), r.body->GetAngle());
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
  for (b2Fixture* f : cr->fixtures) Edit::SetFilterData(f, filter);  // also re-checks its contacts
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
