// Queries: overlap of a circle or a box, and the collider under a point, answered from Box2D's
// broad phase with an exact test, against the world as it is at the call (nodes moved by code
// this frame are found where they now are).
#include "platform/PhysicsQueries.h"

#include <algorithm>

#include "platform/PhysicsState.h"

namespace fw {
namespace physics {

namespace {

int ComponentIndex(const Collider* c) {
  const auto& list = c->Object().Components();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c) return static_cast<int>(i);
  return 0;
}

// Whether a query on the mask looks at the fixture at all.
bool Sees(b2Fixture* f, LayerMask mask) {
  const Collider* c = ColliderOf(f);
  if (!c || !c->Enabled()) return false;
  const SceneObject& obj = c->Object();
  if (!obj.IsAlive() || !obj.ActiveInHierarchy()) return false;
  return (mask >> SafeLayer(obj.Layer().index)) & 1u;
}

// Whether a query on the mask whose exact test is `exact` sees the fixture.
template <class Exact>
bool Passes(b2Fixture* f, LayerMask mask, Exact& exact) {
  return Sees(f, mask) && exact(f);
}

// The candidates of the last Gather that pass the mask and the exact test, in order.
template <class Exact>
void Filter(LayerMask mask, std::vector<Collider*>& out, Exact exact) {
  State& s = St();
  for (b2Fixture* f : s.candidates)
    if (Passes(f, mask, exact)) out.push_back(ColliderOf(f));
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return Before(a, b); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool Gather(const b2AABB& box) {
  State& s = St();
  s.candidates.clear();
  if (!s.world) return false;
  Physics::Impl::SyncAll();
  s.candidates.clear();
  Collect collect(s.candidates);
  s.world->QueryAABB(&collect, box);
  return true;
}

// Two circles: clear overlaps and clear misses are told apart by their centres' distance;
// only a pair within a hair of touching goes to Box2D's general test, whose answer stands.
bool CirclesOverlap(const b2CircleShape& a, const b2CircleShape& b, const b2Transform& xfB,
                    const b2Transform& identity) {
  const b2Vec2 pb = b2Mul(xfB, b.m_p);
  const double dx = static_cast<double>(pb.x) - a.m_p.x, dy = static_cast<double>(pb.y) - a.m_p.y;
  const double reach = static_cast<double>(a.m_radius) + b.m_radius;
  // Far above float rounding at the game's coordinates.
  const double hair =
      1e-3 + 1e-5 * (std::fabs(a.m_p.x) + std::fabs(a.m_p.y) + std::fabs(pb.x) + std::fabs(pb.y));
  const double d2 = dx * dx + dy * dy;
  if (reach > hair && d2 < (reach - hair) * (reach - hair)) return true;
  if (d2 > (reach + hair) * (reach + hair)) return false;
  return b2TestOverlap(&a, 0, &b, 0, identity, xfB);
}

}  // namespace

bool Before(const Collider* a, const Collider* b) {
  const int ia = a->Object().Id(), ib = b->Object().Id();
  if (ia != ib) return ia < ib;
  return ComponentIndex(a) < ComponentIndex(b);
}

}  // namespace physics

using namespace physics;

namespace {

// The exact test of an overlap query for `shape`.
auto OverlapTest(const b2Shape& shape) {
  b2Transform identity;
  identity.SetIdentity();
  const bool circle = shape.GetType() == b2Shape::e_circle;
  return [&shape, identity, circle](b2Fixture* f) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    if (circle && f->GetType() == b2Shape::e_circle)
      return CirclesOverlap(static_cast<const b2CircleShape&>(shape),
                            *static_cast<const b2CircleShape*>(f->GetShape()), xf, identity);
    return b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, xf);
  };
}

}  // namespace

void Physics::Impl::Overlap(const b2Shape& shape, LayerMask mask, std::vector<Collider*>& out) {
  out.clear();
  b2AABB box;
  b2Transform identity;
  identity.SetIdentity();
  shape.ComputeAABB(&box, identity, 0);
  if (!Gather(box)) return;
  Filter(mask, out, OverlapTest(shape));
}

// The object's own fixtures stand in for what the broad phase would hand the query: those in
// its tree (not those of a switched-off body), and of them the query keeps the ones that pass
// the exact test, which all lie within the query's box. An object's colliders all hang on its
// own body.
bool Physics::Impl::Reaches(const b2Shape& shape, LayerMask mask, const SceneObject& obj) {
  State& s = St();
  if (!s.world) return false;
  SyncAll();
  const BodyRec* r = Find(obj);
  if (!r) return false;
  auto exact = OverlapTest(shape);
  for (const ColliderRec& cr : r->colliders)
    for (b2Fixture* f : cr.fixtures)
      // The exact test first: most objects asked about are clear of the circle.
      if (f && exact(f) && f->GetBody()->IsEnabled() && Sees(f, mask)) return true;
  return false;
}

Collider* Physics::Impl::Pick(b2Vec2 p, LayerMask mask) {
  b2AABB box;
  box.lowerBound = p - b2Vec2(kMinExtent, kMinExtent);
  box.upperBound = p + b2Vec2(kMinExtent, kMinExtent);
  if (!Gather(box)) return nullptr;
  std::vector<Collider*>& hits = St().picks;
  hits.clear();
  Filter(mask, hits, [&](b2Fixture* f) { return f->TestPoint(p); });
  return hits.empty() ? nullptr : hits.front();
}

void Physics::OverlapCircle(Vec2 center, float radius, LayerMask mask, std::vector<Collider*>& out) {
  out.clear();
  if (gStateGone || !Finite(center) || !std::isfinite(radius)) return;
  b2CircleShape shape;
  shape.m_p = ToB2(center);
  shape.m_radius = std::max(std::fabs(radius), kMinExtent);
  Impl::Overlap(shape, mask, out);
}

void Physics::OverlapBox(Vec2 center, Vec2 size, LayerMask mask, std::vector<Collider*>& out) {
  out.clear();
  if (gStateGone || !Finite(center) || !Finite(size)) return;
  b2PolygonShape shape;
  shape.SetAsBox(std::max(std::fabs(size.x) * 0.5f, kMinExtent),
                 std::max(std::fabs(size.y) * 0.5f, kMinExtent), ToB2(center), 0);
  Impl::Overlap(shape, mask, out);
}

bool Physics::CircleReaches(Vec2 center, float radius, LayerMask mask, const SceneObject& obj) {
  if (gStateGone || !Finite(center) || !std::isfinite(radius)) return false;
  b2CircleShape shape;
  shape.m_p = ToB2(center);
  shape.m_radius = std::max(std::fabs(radius), kMinExtent);
  return Impl::Reaches(shape, mask, obj);
}

Collider* Physics::PointPick(Vec2 point, LayerMask mask) {
  if (gStateGone || !Finite(point)) return nullptr;
  return Impl::Pick(ToB2(point), mask);
}

}  // namespace fw
