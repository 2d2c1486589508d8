// Box2D behind the physics components: one world, bodies that follow their scene nodes, named
// layers with a collision matrix, queries, and contact events handed to components after the
// step. Debian's Box2D aborts on bad input, so every size and position is checked before it is
// handed over.
#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/ObjectStore.h"

namespace fw {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kDefaultGravityY = -9.81f;
// Box2D aborts on zero-sized shapes: anything thinner than its contact slop is clamped up to it.
constexpr float kMinExtent = b2_linearSlop;
// Box2D welds polygon points closer than half the slop; ours are already farther apart, so the
// hull it computes is the one we checked.
constexpr float kWeldDistance = 0.75f * b2_linearSlop;
constexpr float kMinPolygonArea = 1e-5f;
// A node counts as moved by code when it is this far from where physics last put it.
constexpr float kPositionEpsilon = 1e-5f;
constexpr float kAngleEpsilonDegrees = 1e-4f;
constexpr LayerMask kAllLayers = ~LayerMask{0};
// A field written on a sleeping body takes effect within this many steps.
constexpr size_t kSleepingCheckTurns = 8;
constexpr size_t kPrefetchAhead = 4;
constexpr uint64_t kNever = ~uint64_t{0};

float Sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool Same(Vec2 a, Vec2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
int SafeLayer(int layer) { return layer >= 0 && layer < Physics::kMaxLayers ? layer : 0; }

b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  return b2_dynamicBody;
}

// ---- shapes ----

// One convex piece of a collider in its body's space. Concave polygons and polylines become
// several pieces, one fixture each.
enum class PieceKind { Circle, Polygon, Edge };
struct Piece {
  PieceKind kind = PieceKind::Circle;
  int count = 0;  // polygon vertices; 2 for an edge; 1 for a circle (its centre)
  std::array<Vec2, b2_maxPolygonVertices> v{};
  float radius = 0;
};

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

// The collider's shape in its body's space at a node scale. False when the authored shape had
// no usable area or length and a stand-in was made.
bool BuildPieces(const Collider& c, Vec2 scale, std::vector<Piece>& out) {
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
      return !out.empty();
    }
  }
  return false;
}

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

// Box2D allows a fixture's shape to be edited in place as long as its vertex count stays; that
// keeps the fixture's contacts, so a bubble that grows does not begin new collisions.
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

// ---- bookkeeping ----

// What a collider's fixtures were last built from, to notice fields changed after creation.
struct ColliderRec {
  Collider* collider = nullptr;
  std::vector<b2Fixture*, StoreAllocator<b2Fixture*>> fixtures;
  ShapeKind shape = ShapeKind::Circle;
  float radius = 0;
  Vec2 size, offset, scale;
  std::vector<Vec2> points;
  bool isTrigger = false;
  float friction = 0, restitution = 0, density = 0;
};

// One Box2D body per scene object: the object's RigidBody, or a static body that its colliders
// share when it has none.
struct BodyRec : StoreAllocated {
  b2Body* body = nullptr;
  SceneObject* node = nullptr;
  RigidBody* rigid = nullptr;
  ObjRef ref;
  int instanceId = 0;
  bool rigidAwake = false;  // the RigidBody's own Awake has run
  std::vector<ColliderRec, StoreAllocator<ColliderRec>> colliders;
  size_t index = 0;  // in State::bodies and State::hot
  // Where the node was when it last agreed with the body.
  Vec2 nodePos;
  float nodeRot = 0;  // degrees
  float nodeZ = 0;
};

// What every step looks at for every body, packed together: with a heap of sleeping bubbles,
// chasing each body's record would cost as much as Box2D's own step.
struct Hot {
  b2Body* body = nullptr;
  SceneObject* node = nullptr;
  BodyRec* rec = nullptr;
  // A stamp of the node's transform chain when node and body last agreed: unchanged means
  // nobody moved the node, without computing its world pose.
  uint64_t stamp = 0;
  b2Vec2 bodyPos{0, 0};
  float bodyAngle = 0;
  // Made ahead of any Awake (a velocity set inside a template build): the object could die
  // before its components wake and so without their OnDestroy, so its handle is checked.
  bool early = true;
  // Not static and asleep, as the last write-back found it; it holds while nothing has woken
  // a body since (State::mayHaveWoken), and spares a look into the body.
  bool settled = false;
};

struct Contact {
  Collider* a = nullptr;
  Collider* b = nullptr;
  ObjRef refA, refB;
};

struct PairKey {
  const Collider* a;
  const Collider* b;
  bool operator==(const PairKey&) const = default;
};
struct Touch {
  int count = 0;  // touching fixture pairs of the two colliders
  bool sensor = false;
};

// The touching pairs by collider pair. Contacts begin and end all through play, so the table
// keeps its room (open addressing with linear probing) instead of a heap node per contact.
class TouchTable {
 public:
  // The pair's entry, made (zeroed) when it is not there.
  Touch& operator[](const PairKey& key) {
    if ((size_ + 1) * 4 > cells_.size() * 3) Grow();
    size_t i = Home(key);
    while (cells_[i].used) {
      if (cells_[i].key == key) return cells_[i].value;
      i = (i + 1) & (cells_.size() - 1);
    }
    cells_[i] = {key, Touch{}, true};
    ++size_;
    return cells_[i].value;
  }
  Touch* Find(const PairKey& key) {
    if (cells_.empty()) return nullptr;
    for (size_t i = Home(key); cells_[i].used; i = (i + 1) & (cells_.size() - 1))
      if (cells_[i].key == key) return &cells_[i].value;
    return nullptr;
  }
  void Erase(const PairKey& key) {
    if (cells_.empty()) return;
    const size_t mask = cells_.size() - 1;
    size_t i = Home(key);
    while (cells_[i].used && !(cells_[i].key == key)) i = (i + 1) & mask;
    if (!cells_[i].used) return;
    // Backward shift: later entries of the run move up into the hole, so no marker is left.
    for (size_t j = (i + 1) & mask; cells_[j].used; j = (j + 1) & mask) {
      const size_t home = Home(cells_[j].key);
      const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (between) continue;
      cells_[i] = cells_[j];
      i = j;
    }
    cells_[i].used = false;
    --size_;
  }
  void Clear() {
    for (Cell& c : cells_) c.used = false;
    size_ = 0;
  }

 private:
  struct Cell {
    PairKey key{nullptr, nullptr};
    Touch value;
    bool used = false;
  };
  // Pointers share their low bits (alignment): mix them all into the bits the mask keeps.
  size_t Home(const PairKey& key) const {
    uint64_t h = reinterpret_cast<uintptr_t>(key.a) * 0x9E3779B97F4A7C15ull ^
                 reinterpret_cast<uintptr_t>(key.b) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & (cells_.size() - 1);
  }
  void Grow() {
    std::vector<Cell> old = std::move(cells_);
    cells_.assign(old.empty() ? 256 : old.size() * 2, Cell{});
    size_ = 0;
    for (const Cell& c : old)
      if (c.used) (*this)[c.key] = c.value;
  }
  std::vector<Cell> cells_;
  size_t size_ = 0;
};

PairKey KeyOf(const Collider* a, const Collider* b) {
  return std::less<const Collider*>()(a, b) ? PairKey{a, b} : PairKey{b, a};
}

// A joint component known to physics. Box2D joints point here, not at the component, so a
// joint outliving its component's object is noticed instead of followed.
struct JointEntry {
  Component* component = nullptr;
  ObjRef owner;
  bool hinge = false;
  b2Joint* joint = nullptr;
};

class Listener;

struct State {
  State();
  ~State();
  std::unique_ptr<Listener> listener;
  std::unique_ptr<b2World> world;
  b2Vec2 gravity{0, kDefaultGravityY};
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<Hot> hot;  // same order as bodies
  std::unordered_map<int, BodyRec*, std::hash<int>, std::equal_to<int>,
                     StoreAllocator<std::pair<const int, BodyRec*>>>
      byObject;  // by instance id
  std::vector<std::string> layerNames{"Default"};
  std::vector<std::string> refusedLayers;
  std::array<LayerMask, Physics::kMaxLayers> matrix{};
  std::vector<std::unique_ptr<JointEntry>> joints;
  // Collision-begin pairs of the current step, and the sensor pairs touching now, in the order
  // Box2D reported them (deterministic for the same inputs).
  std::vector<Contact> begins;
  std::vector<Contact> sensors;
  TouchTable touching;
  std::vector<Contact> scratch;
  std::vector<b2Fixture*> candidates;
  std::vector<b2Fixture*> nearby;
  std::vector<Piece> pieces;
  size_t turn = 0;  // steps so far, to take sleeping bodies' field checks in turns
  // SceneObject::SceneChanges() when every body last agreed with its node; kNever before.
  uint64_t syncedAt = kNever;
  // Bodies switched on and awake after the last step, and whether anything since may have
  // woken one: with none awake a step moves nothing.
  int awakeAfterStep = 0;
  bool mayHaveWoken = true;
  std::vector<Collider*> picks;
  Physics::StepObserver stepObserver = nullptr;
};

// Set once the state has been torn down at exit: components destroyed after it find nothing.
bool gStateGone = false;

State& St() {
  static State state;
  return state;
}

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Everything that makes, removes, moves, switches or pushes a body says so here.
void MayWake() { St().mayHaveWoken = true; }

// Box2D calls these from inside the step: they only record, never call into the game.
class Listener : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
 public:
  void BeginContact(b2Contact* contact) override {
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    Touch& t = St().touching[KeyOf(a, b)];
    if (t.count++ > 0) return;
    t.sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    Contact c{a, b, a->Object().Handle(), b->Object().Handle()};
    (t.sensor ? St().sensors : St().begins).push_back(c);
  }

  void EndContact(b2Contact* contact) override {
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    State& s = St();
    const PairKey key = KeyOf(a, b);
    Touch* t = s.touching.Find(key);
    if (!t || --t->count > 0) return;
    if (t->sensor) {
      auto pos = std::find_if(s.sensors.begin(), s.sensors.end(), [&](const Contact& c) {
        return (c.a == a && c.b == b) || (c.a == b && c.b == a);
      });
      if (pos != s.sensors.end()) s.sensors.erase(pos);
    }
    s.touching.Erase(key);
  }

  // Layers live in the filter's group index: Box2D's own category bits are only 16 wide.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return Physics::LayersCollide(a->GetFilterData().groupIndex, b->GetFilterData().groupIndex);
  }

  // A body went and took its joints with it: the joint component's handle must not dangle.
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
};

State::State() : listener(std::make_unique<Listener>()) { matrix.fill(kAllLayers); }
State::~State() {
  gStateGone = true;
  world.reset();
}

b2Filter FilterFor(int layer) {
  layer = SafeLayer(layer);
  b2Filter f;
  f.groupIndex = static_cast<int16>(layer);
  // Informative only (the contact filter decides): the low sixteen layers as Box2D bits.
  f.categoryBits = layer < 16 ? static_cast<uint16>(1u << layer) : 0;
  f.maskBits = static_cast<uint16>(St().matrix[static_cast<size_t>(layer)] & 0xFFFFu);
  return f;
}

// Versions only grow, so the sum changes whenever any node of the chain changed; the node
// addresses make a new parent chain count too.
uint64_t ChainStamp(const SceneObject* n) {
  uint64_t h = 0;
  for (; n; n = n->Parent()) h += n->TransformVersion() + static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
  return h;
}

int ComponentIndex(const Collider* c) {
  const auto& list = c->Object().Components();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c) return static_cast<int>(i);
  return 0;
}

// Results in a fixed order: by object creation, then by the collider's place on its object.
bool Before(const Collider* a, const Collider* b) {
  const int ia = a->Object().InstanceId(), ib = b->Object().InstanceId();
  if (ia != ib) return ia < ib;
  return ComponentIndex(a) < ComponentIndex(b);
}

// Whether the object behind a record is still there, in whichever life a pool gave it since.
bool Exists(ObjRef ref) { return World::Get().ResolveAnyLife(ref) != nullptr; }

bool Live(ObjRef ref) {
  SceneObject* o = ref.Get();
  return o && o->ActiveInHierarchy();
}

// Calls fn on every component of self's object while both objects stay alive and active: an
// earlier component may destroy or deactivate either of them.
template <class Fn>
void DeliverTo(ObjRef selfRef, Collider& self, ObjRef otherRef, Collider& other, Fn fn) {
  SceneObject* obj = selfRef.Get();
  if (!obj) return;
  for (size_t i = 0; i < obj->Components().size(); ++i) {
    if (!Live(selfRef) || !Live(otherRef)) return;
    fn(*obj->Components()[i], self, other);
  }
}

class Collect : public b2QueryCallback {
 public:
  explicit Collect(std::vector<b2Fixture*>& out) : out_(out) {}
  bool ReportFixture(b2Fixture* f) override {
    out_.push_back(f);
    return true;
  }

 private:
  std::vector<b2Fixture*>& out_;
};

}  // namespace

// ---- the Box2D side ----

struct Physics::Impl {
  static b2World& B2World() {
    State& s = St();
    if (!s.world) {
      s.world = std::make_unique<b2World>(s.gravity);
      s.world->SetContactListener(s.listener.get());
      s.world->SetContactFilter(s.listener.get());
      s.world->SetDestructionListener(s.listener.get());
      s.world->SetAllowSleeping(true);
    }
    return *s.world;
  }

  static BodyRec* Find(const SceneObject& obj) {
    auto& m = St().byObject;
    auto it = m.find(obj.InstanceId());
    return it == m.end() ? nullptr : it->second;
  }

  static ColliderRec* FindCollider(BodyRec& r, const Collider& c) {
    for (ColliderRec& cr : r.colliders)
      if (cr.collider == &c) return &cr;
    return nullptr;
  }

  static void ApplyBodySettings(BodyRec& r) {
    RigidBody* rb = r.rigid;
    if (!rb) return;
    b2Body* b = r.body;
    const float gravity = Sane(rb->gravityScale, 1);
    const float linear = std::max(Sane(rb->linearDamping, 0), 0.f);
    const float angular = std::max(Sane(rb->angularDamping, 0), 0.f);
    if (b->GetGravityScale() != gravity) b->SetGravityScale(gravity);
    if (b->GetLinearDamping() != linear) b->SetLinearDamping(linear);
    if (b->GetAngularDamping() != angular) b->SetAngularDamping(angular);
    if (b->IsFixedRotation() != rb->fixedRotation) b->SetFixedRotation(rb->fixedRotation);
    if (b->IsBullet() != rb->bullet) b->SetBullet(rb->bullet);
  }

  static Hot& HotOf(const BodyRec& r) { return St().hot[r.index]; }

  static void Remember(BodyRec& r, Vec3 pos, float rot) {
    r.nodePos = pos.xy();
    r.nodeZ = pos.z;
    r.nodeRot = rot;
    Hot& h = HotOf(r);
    h.bodyPos = r.body->GetPosition();
    h.bodyAngle = r.body->GetAngle();
    h.stamp = ChainStamp(r.node);
  }

  static BodyRec& EnsureBody(SceneObject& obj, RigidBody* rb, bool early = false) {
    BodyRec& r = FindOrMakeBody(obj, rb);
    if (!early) HotOf(r).early = false;
    return r;
  }

  static BodyRec& FindOrMakeBody(SceneObject& obj, RigidBody* rb) {
    State& s = St();
    MayWake();
    if (BodyRec* r = Find(obj)) {
      if (rb && !r->rigid) {
        // The object's colliders came first and made a static body: it becomes this body.
        r->rigid = rb;
        rb->body_ = r->body;
        r->body->SetType(ToB2(rb->type_));
        ApplyBodySettings(*r);
        if (r->body->GetType() != b2_staticBody) r->body->SetAwake(true);
      } else if (rb && r->rigid != rb && !rb->body_) {
        Log::Warning("physics: '" + obj.Name() + "' has a second RigidBody; only the first one moves it");
      }
      return *r;
    }
    const Vec3 pos = obj.Position();
    const float rot = obj.Rotation();
    b2BodyDef def;
    def.type = rb ? ToB2(rb->type_) : b2_staticBody;
    if (Finite(pos.xy())) def.position = ToB2(pos.xy());
    def.angle = std::isfinite(rot) ? rot * kDegToRad : 0.f;
    def.enabled = obj.ActiveInHierarchy();
    def.allowSleep = true;
    def.bullet = false;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& r = *rec;
    r.node = &obj;
    r.ref = obj.Handle();
    r.instanceId = obj.InstanceId();
    r.rigid = rb;
    r.index = s.bodies.size();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    r.body = B2World().CreateBody(&def);
    s.hot.push_back(Hot{r.body, &obj, &r});
    Remember(r, pos, rot);
    if (rb) {
      rb->body_ = r.body;
      ApplyBodySettings(r);
    }
    s.byObject[obj.InstanceId()] = &r;
    s.bodies.push_back(std::move(rec));
    return r;
  }

  // objectGone: the object went without its components' OnDestroy (it died before their Awake),
  // so they are not touched.
  static void DestroyBody(BodyRec& r, bool objectGone = false) {
    State& s = St();
    MayWake();
    if (!objectGone) {
      for (ColliderRec& cr : r.colliders) cr.collider->fixture_ = nullptr;
      if (r.rigid) r.rigid->body_ = nullptr;
    }
    if (s.world) s.world->DestroyBody(r.body);  // ends its contacts, says goodbye to its joints
    s.byObject.erase(r.instanceId);
    const size_t i = r.index;
    if (i + 1 != s.bodies.size()) {
      std::swap(s.bodies[i], s.bodies.back());
      std::swap(s.hot[i], s.hot.back());
      s.bodies[i]->index = i;
    }
    s.bodies.pop_back();
    s.hot.pop_back();
  }

  // Wakes the bodies near a static body that appeared or moved: Box2D leaves sleeping bodies
  // where they are, even when a wall now passes through them.
  static void WakeOverlapping(BodyRec& r) {
    if (!r.body->IsEnabled()) return;
    State& s = St();
    for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
      s.nearby.clear();
      Collect collect(s.nearby);
      s.world->QueryAABB(&collect, f->GetAABB(0));
      for (b2Fixture* other : s.nearby)
        if (other->GetBody()->GetType() != b2_staticBody) other->GetBody()->SetAwake(true);
    }
  }

  static void Woken(BodyRec& r) {
    MayWake();
    if (r.body->GetType() != b2_staticBody) return r.body->SetAwake(true);
    // Those that rested on it where it was: a floor moved away leaves nothing floating.
    for (b2ContactEdge* e = r.body->GetContactList(); e; e = e->next)
      if (e->other->GetType() != b2_staticBody) e->other->SetAwake(true);
    WakeOverlapping(r);
  }

  static void CopyConfig(ColliderRec& cr, Vec2 scale) {
    const Collider& c = *cr.collider;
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

  static bool ShapeSame(const ColliderRec& cr, Vec2 scale) {
    const Collider& c = *cr.collider;
    return c.shape == cr.shape && Same(scale, cr.scale) && Same(c.offset, cr.offset) &&
           (c.shape != ShapeKind::Circle || Same(c.radius, cr.radius)) &&
           (c.shape != ShapeKind::Box || Same(c.size, cr.size)) &&
           ((c.shape != ShapeKind::Polygon && c.shape != ShapeKind::Edges) || c.points == cr.points);
  }

  static bool MaterialSame(const ColliderRec& cr) {
    const Collider& c = *cr.collider;
    return c.isTrigger == cr.isTrigger && Same(c.friction, cr.friction) && Same(c.restitution, cr.restitution) &&
           Same(c.density, cr.density);
  }

  static b2FixtureDef FixtureDefFor(const Collider& c) {
    b2FixtureDef def;
    def.friction = std::max(Sane(c.friction, 0.2f), 0.f);
    def.restitution = std::max(Sane(c.restitution, 0), 0.f);
    def.density = std::max(Sane(c.density, 1), 0.f);
    def.isSensor = c.isTrigger;
    def.filter = FilterFor(c.Object().Layer());
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    return def;
  }

  static void BuildFixtures(BodyRec& r, ColliderRec& cr, bool warn) {
    Collider& c = *cr.collider;
    const Vec2 scale = r.node->WorldScale();
    std::vector<Piece>& pieces = St().pieces;
    if (!BuildPieces(c, scale, pieces) && warn)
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
    c.fixture_ = cr.fixtures.empty() ? nullptr : cr.fixtures.front();
    c.builtScale_ = scale;
    CopyConfig(cr, scale);
    Woken(r);
    SceneObject::NoteSceneChange();  // queries find something else now
  }

  static void DestroyFixtures(BodyRec& r, ColliderRec& cr) {
    MayWake();
    for (b2Fixture* f : cr.fixtures) r.body->DestroyFixture(f);  // ends the fixture's contacts
    cr.fixtures.clear();
    cr.collider->fixture_ = nullptr;
    SceneObject::NoteSceneChange();
  }

  // Brings the fixtures up to the collider's fields and the node's world scale.
  static void Refresh(BodyRec& r, ColliderRec& cr, Vec2 scale) {
    Collider& c = *cr.collider;
    const bool shapeSame = ShapeSame(cr, scale);
    const bool materialSame = MaterialSame(cr);
    if (shapeSame && materialSame) return;
    if (!c.enabled_) {
      c.builtScale_ = scale;
      return CopyConfig(cr, scale);  // built from the fields when enabled again
    }
    if (c.isTrigger != cr.isTrigger) {
      // Sensors and solids track their contacts differently: a fresh fixture starts clean.
      DestroyFixtures(r, cr);
      return BuildFixtures(r, cr, false);
    }
    if (!shapeSame) {
      std::vector<Piece>& pieces = St().pieces;
      BuildPieces(c, scale, pieces);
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
    c.builtScale_ = scale;
    CopyConfig(cr, scale);
    Woken(r);
    SceneObject::NoteSceneChange();
  }

  static void AddCollider(Collider& c) {
    SceneObject& obj = c.Object();
    BodyRec& r = EnsureBody(obj, obj.Get<RigidBody>());
    if (FindCollider(r, c)) return;
    r.colliders.push_back(ColliderRec{});
    ColliderRec& cr = r.colliders.back();
    cr.collider = &c;
    if (c.enabled_)
      BuildFixtures(r, cr, true);
    else
      CopyConfig(cr, r.node->WorldScale());
  }

  static void RemoveCollider(Collider& c) {
    BodyRec* r = Find(c.Object());
    if (!r) return;
    ColliderRec* cr = FindCollider(*r, c);
    if (!cr) return;
    DestroyFixtures(*r, *cr);
    r->colliders.erase(r->colliders.begin() + (cr - r->colliders.data()));
    // A RigidBody that never woke gets no OnDestroy: the last collider takes the body along.
    if ((!r->rigid || !r->rigidAwake) && r->colliders.empty()) DestroyBody(*r);
  }

  // Makes the body follow its node if code moved the node (or a parent) since physics last
  // wrote it; a scale change resizes the colliders.
  static void SyncFromNode(BodyRec& r) {
    const uint64_t stamp = ChainStamp(r.node);
    if (stamp != HotOf(r).stamp) SyncFromNode(r, stamp);
  }

  static void SyncFromNode(BodyRec& r, uint64_t stamp) {
    HotOf(r).stamp = stamp;
    const Vec3 pos = r.node->Position();
    const float rot = r.node->Rotation();
    r.nodeZ = pos.z;
    if (Finite(pos.xy()) && std::isfinite(rot)) {
      const float tolerance = kPositionEpsilon * std::max(1.f, std::fabs(pos.x) + std::fabs(pos.y));
      if (std::fabs(pos.x - r.nodePos.x) > tolerance || std::fabs(pos.y - r.nodePos.y) > tolerance ||
          std::fabs(rot - r.nodeRot) > kAngleEpsilonDegrees) {
        MayWake();
        r.body->SetTransform(ToB2(pos.xy()), rot * kDegToRad);
        Remember(r, pos, rot);
        Woken(r);
      }
    }
    if (r.colliders.empty()) return;
    const Vec2 scale = r.node->WorldScale();
    for (ColliderRec& cr : r.colliders)
      if (!Same(scale, cr.scale)) Refresh(r, cr, scale);
  }

  static void SyncAll(bool fields) {
    State& s = St();
    // No node moved, none was re-parented and nothing died since every body last agreed with
    // its node: the nodes need no look (a board at rest, or one query after another).
    const uint64_t changes = SceneObject::SceneChanges();
    const bool nodes = changes != s.syncedAt;
    if (!nodes && !fields) return;
    if (fields) ++s.turn;
    if (nodes) PruneJoints();
    for (size_t i = 0; i < s.hot.size();) {
      const Hot& h = s.hot[i];
      BodyRec& r = *h.rec;
      if (nodes && h.early && !Exists(r.ref)) {
        DestroyBody(r, true);  // the last body moved into slot i
        continue;
      }
      ++i;
      const bool settled =
          s.mayHaveWoken ? h.body->GetType() != b2_staticBody && !h.body->IsAwake() : h.settled;
      if (nodes) {
        // The nodes lie all over the heap: ask for the next ones while this one is looked at.
        if (i + kPrefetchAhead < s.hot.size()) __builtin_prefetch(s.hot[i + kPrefetchAhead].node);
        const uint64_t stamp = ChainStamp(h.node);
        if (stamp != h.stamp) SyncFromNode(r, stamp);
      }
      if (!fields) continue;
      // Fields written after creation. A sleeping body is looked at in turns, a few each step.
      if (settled && (i + s.turn) % kSleepingCheckTurns != 0) continue;
      ApplyBodySettings(r);
      for (ColliderRec& cr : r.colliders)
        if (!ShapeSame(cr, cr.scale) || !MaterialSame(cr)) Refresh(r, cr, cr.scale);
    }
    if (nodes) s.syncedAt = changes;
  }

  static void WriteBack() {
    State& s = St();
    // Bodies agree with their nodes once written back, unless a moved node carries others.
    const bool synced = s.syncedAt == SceneObject::SceneChanges();
    bool carries = false;
    int awake = 0;
    for (Hot& h : s.hot) {
      const b2Body* b = h.body;
      h.settled = b->GetType() != b2_staticBody && !b->IsAwake();
      if (b->GetType() == b2_staticBody) continue;
      if (b->IsAwake() && b->IsEnabled()) ++awake;
      const b2Vec2 p = b->GetPosition();
      const float angle = b->GetAngle();
      // A sleeping body has not moved; the comparison also catches the step it fell asleep in.
      if (p == h.bodyPos && angle == h.bodyAngle) continue;
      BodyRec& r = *h.rec;
      const float degrees = angle * kRadToDeg;
      h.node->SetPosition(Vec3(p.x, p.y, r.nodeZ));
      h.node->SetRotation(degrees);
      h.bodyPos = p;
      h.bodyAngle = angle;
      r.nodePos = {p.x, p.y};
      r.nodeRot = degrees;
      h.stamp = ChainStamp(h.node);
      if (!h.node->Children().empty()) carries = true;
    }
    if (synced && !carries) s.syncedAt = SceneObject::SceneChanges();
    s.awakeAfterStep = awake;
    s.mayHaveWoken = false;
  }

  static bool AnyMayBeAwake() {
    const State& s = St();
    return s.mayHaveWoken || s.awakeAfterStep > 0;
  }

  static void UpdateEnabled(SceneObject& obj) {
    BodyRec* r = Find(obj);
    if (!r) return;
    const bool active = obj.ActiveInHierarchy();
    if (r->body->IsEnabled() == active) return;
    if (active) SyncFromNode(*r);  // it may have been moved while switched off
    MayWake();
    r->body->SetEnabled(active);
    if (active) Woken(*r);
  }

  static void Refilter(Collider& c) {
    BodyRec* r = Find(c.Object());
    ColliderRec* cr = r ? FindCollider(*r, c) : nullptr;
    if (!cr) return;
    const b2Filter filter = FilterFor(c.Object().Layer());
    MayWake();
    for (b2Fixture* f : cr->fixtures) f->SetFilterData(filter);  // also re-checks its contacts
    Woken(*r);
  }

  static void RefilterAll() {
    SceneObject::NoteSceneChange();
    SyncAll(false);
    for (auto& rec : St().bodies)
      for (b2Fixture* f = rec->body->GetFixtureList(); f; f = f->GetNext())
        if (Collider* c = ColliderOf(f)) f->SetFilterData(FilterFor(c->Object().Layer()));
    for (auto& rec : St().bodies) Woken(*rec);
  }

  // ---- joints ----

  static JointEntry* EntryOf(const Component& j) {
    for (auto& e : St().joints)
      if (e->component == &j) return e.get();
    return nullptr;
  }

  static void SetHandle(JointEntry& e, b2Joint* joint) {
    MayWake();  // Box2D wakes the bodies of a joint it removes
    e.joint = joint;
    if (e.hinge)
      static_cast<HingeJoint*>(e.component)->joint_ = joint;
    else
      static_cast<DistanceJoint*>(e.component)->joint_ = joint;
  }

  static void JointGone(JointEntry& e) {
    e.joint = nullptr;
    if (Exists(e.owner)) SetHandle(e, nullptr);
  }

  static void DestroyJoint(Component& j) {
    JointEntry* e = EntryOf(j);
    if (!e || !e->joint) return;
    if (St().world) St().world->DestroyJoint(e->joint);
    SetHandle(*e, nullptr);
  }

  static JointEntry& RegisterJoint(Component& j, bool hinge) {
    if (JointEntry* e = EntryOf(j)) return *e;
    auto e = std::make_unique<JointEntry>();
    e->component = &j;
    e->owner = j.Object().Handle();
    e->hinge = hinge;
    St().joints.push_back(std::move(e));
    return *St().joints.back();
  }

  static void UnregisterJoint(Component& j) {
    DestroyJoint(j);
    auto& list = St().joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e->component == &j; }),
               list.end());
  }

  // Entries of objects that died before their joint component woke (so no OnDestroy came).
  static void PruneJoints() {
    auto& list = St().joints;
    for (size_t i = 0; i < list.size();) {
      if (Exists(list[i]->owner)) {
        ++i;
        continue;
      }
      MayWake();
      if (list[i]->joint && St().world) St().world->DestroyJoint(list[i]->joint);
      list.erase(list.begin() + static_cast<long>(i));
    }
  }

  template <class J>
  static bool JointReady(J& j, b2Body*& a, b2Body*& b) {
    if (j.joint_ || !j.enabled_) return false;
    SceneObject& owner = j.Object();
    if (!owner.IsAlive() || !owner.ActiveInHierarchy()) return false;
    RigidBody* other = j.connected_.Get();
    RigidBody* mine = owner.Get<RigidBody>();
    if (!other || !mine || !mine->body_ || !other->body_ || mine->body_ == other->body_) return false;
    if (!Finite(j.anchor) || !Finite(j.connectedAnchor)) return false;
    // Both bodies where their nodes are now, so anchors and lengths are measured right.
    if (BodyRec* r = Find(owner)) SyncFromNode(*r);
    if (BodyRec* r = Find(other->Object())) SyncFromNode(*r);
    a = static_cast<b2Body*>(mine->body_);
    b = static_cast<b2Body*>(other->body_);
    return true;
  }

  static void TryCreate(HingeJoint& j) {
    b2Body *a = nullptr, *b = nullptr;
    if (!JointReady(j, a, b)) return;
    JointEntry& e = RegisterJoint(j, true);
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = ToB2(j.anchor);
    def.localAnchorB = ToB2(j.connectedAnchor);
    def.referenceAngle = b->GetAngle() - a->GetAngle();
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    SetHandle(e, B2World().CreateJoint(&def));
  }

  static void TryCreate(DistanceJoint& j) {
    b2Body *a = nullptr, *b = nullptr;
    if (!JointReady(j, a, b)) return;
    JointEntry& e = RegisterJoint(j, false);
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = ToB2(j.anchor);
    def.localAnchorB = ToB2(j.connectedAnchor);
    const float measured = b2Distance(a->GetWorldPoint(def.localAnchorA), b->GetWorldPoint(def.localAnchorB));
    float length = std::isfinite(j.distance) && j.distance >= 0 ? j.distance : measured;
    length = std::max(length, b2_linearSlop);
    def.length = length;
    def.maxLength = length;
    def.minLength = j.maxDistanceOnly ? 0.f : length;
    def.stiffness = 0;  // rigid at its limits
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    SetHandle(e, B2World().CreateJoint(&def));
  }

  static void TryCreate(const JointEntry& e) {
    if (e.hinge)
      TryCreate(*static_cast<HingeJoint*>(e.component));
    else
      TryCreate(*static_cast<DistanceJoint*>(e.component));
  }

  static void CreatePendingJoints() {
    auto& list = St().joints;
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i]->joint && Exists(list[i]->owner)) TryCreate(*list[i]);
  }

  static void ForgetJoints() {
    for (auto& e : St().joints)
      if (Exists(e->owner)) SetHandle(*e, nullptr);
  }

  // ---- queries ----

  template <class Exact>
  static void Filter(LayerMask mask, std::vector<Collider*>& out, Exact exact) {
    State& s = St();
    for (b2Fixture* f : s.candidates) {
      Collider* c = ColliderOf(f);
      if (!c || !c->enabled_) continue;
      const SceneObject& obj = c->Object();
      if (!obj.IsAlive() || !obj.ActiveInHierarchy()) continue;
      if (!((mask >> SafeLayer(obj.Layer())) & 1u)) continue;
      if (!exact(f)) continue;
      out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return Before(a, b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

  static bool Gather(const b2AABB& box) {
    State& s = St();
    s.candidates.clear();
    if (!s.world) return false;
    SyncAll(false);  // a node moved by code this frame is found where it now is
    s.candidates.clear();
    Collect collect(s.candidates);
    s.world->QueryAABB(&collect, box);
    return true;
  }

  // Two circles: clear overlaps and clear misses are told apart by their centres' distance;
  // only a pair within a hair of touching goes to Box2D's general test, whose answer stands.
  static bool CirclesOverlap(const b2CircleShape& a, const b2CircleShape& b, const b2Transform& xfB,
                             const b2Transform& identity) {
    const b2Vec2 pb = b2Mul(xfB, b.m_p);
    const double dx = static_cast<double>(pb.x) - a.m_p.x, dy = static_cast<double>(pb.y) - a.m_p.y;
    const double reach = static_cast<double>(a.m_radius) + b.m_radius;
    // Far above float rounding at the game's coordinates.
    const double hair = 1e-3 + 1e-5 * (std::fabs(a.m_p.x) + std::fabs(a.m_p.y) + std::fabs(pb.x) + std::fabs(pb.y));
    const double d2 = dx * dx + dy * dy;
    if (reach > hair && d2 < (reach - hair) * (reach - hair)) return true;
    if (d2 > (reach + hair) * (reach + hair)) return false;
    return b2TestOverlap(&a, 0, &b, 0, identity, xfB);
  }

  static void Overlap(const b2Shape& shape, LayerMask mask, std::vector<Collider*>& out) {
    out.clear();
    b2AABB box;
    b2Transform identity;
    identity.SetIdentity();
    shape.ComputeAABB(&box, identity, 0);
    if (!Gather(box)) return;
    const bool circle = shape.GetType() == b2Shape::e_circle;
    Filter(mask, out, [&](b2Fixture* f) {
      const b2Transform& xf = f->GetBody()->GetTransform();
      if (circle && f->GetType() == b2Shape::e_circle)
        return CirclesOverlap(static_cast<const b2CircleShape&>(shape), *static_cast<const b2CircleShape*>(f->GetShape()),
                              xf, identity);
      return b2TestOverlap(&shape, 0, f->GetShape(), 0, identity, xf);
    });
  }
};

namespace {
void Listener::SayGoodbye(b2Joint* joint) {
  if (auto* e = reinterpret_cast<JointEntry*>(joint->GetUserData().pointer)) Physics::Impl::JointGone(*e);
}
}  // namespace

// ---- RigidBody ----

void RigidBody::Awake() {
  if (gStateGone) return;
  Physics::Impl::EnsureBody(Object(), this).rigidAwake = true;
}

void RigidBody::OnDestroy() {
  if (gStateGone) return;
  if (BodyRec* r = Physics::Impl::Find(Object()); r && r->rigid == this) Physics::Impl::DestroyBody(*r);
}

void RigidBody::OnEnable() {
  if (!gStateGone) Physics::Impl::UpdateEnabled(Object());
}

void RigidBody::OnDisable() {
  if (!gStateGone) Physics::Impl::UpdateEnabled(Object());
}

void RigidBody::SetType(BodyType type) {
  type_ = type;
  if (gStateGone || !body_) return;
  MayWake();
  auto* b = static_cast<b2Body*>(body_);
  b->SetType(ToB2(type));
  if (type == BodyType::Kinematic) {
    b->SetLinearVelocity(b2Vec2_zero);
    b->SetAngularVelocity(0);
  }
  if (type != BodyType::Static) b->SetAwake(true);
}

namespace {
// Bodies may be asked for before their Awake (inside a template build): make them at once.
b2Body* BodyFor(RigidBody& rb) {
  if (gStateGone) return nullptr;
  if (!rb.NativeBody()) Physics::Impl::EnsureBody(rb.Object(), &rb, true);
  return static_cast<b2Body*>(rb.NativeBody());
}
}  // namespace

Vec2 RigidBody::Velocity() const {
  return body_ && !gStateGone ? FromB2(static_cast<b2Body*>(body_)->GetLinearVelocity()) : Vec2{};
}

void RigidBody::SetVelocity(Vec2 v) {
  if (!Finite(v)) return;
  MayWake();
  if (b2Body* b = BodyFor(*this)) b->SetLinearVelocity(ToB2(v));
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  MayWake();
  if (b2Body* b = BodyFor(*this)) b->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void RigidBody::ApplyImpulse(Vec2 impulse) {
  if (!Finite(impulse)) return;
  MayWake();
  if (b2Body* b = BodyFor(*this)) b->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void RigidBody::Sleep() {
  if (b2Body* b = BodyFor(*this)) b->SetAwake(false);
}

void RigidBody::WakeUp() {
  MayWake();
  if (b2Body* b = BodyFor(*this)) b->SetAwake(true);
}

bool RigidBody::IsAwake() const { return body_ && !gStateGone && static_cast<b2Body*>(body_)->IsAwake(); }

// ---- Collider ----

namespace {
// Fields are set before the collider's Awake builds its fixtures.
template <class Init>
Collider& MakeCollider(SceneObject& obj, Init init) {
  World::Get().BeginBuild();
  Collider& c = obj.Add<Collider>();
  init(c);
  World::Get().EndBuild();
  return c;
}
}  // namespace

Collider& Collider::Circle(SceneObject& obj, float radius, Vec2 offset) {
  return MakeCollider(obj, [&](Collider& c) {
    c.shape = ShapeKind::Circle;
    c.radius = radius;
    c.offset = offset;
  });
}

Collider& Collider::Box(SceneObject& obj, Vec2 size, Vec2 offset) {
  return MakeCollider(obj, [&](Collider& c) {
    c.shape = ShapeKind::Box;
    c.size = size;
    c.offset = offset;
  });
}

Collider& Collider::Polygon(SceneObject& obj, std::vector<Vec2> points) {
  return MakeCollider(obj, [&](Collider& c) {
    c.shape = ShapeKind::Polygon;
    c.points = std::move(points);
  });
}

Collider& Collider::Edges(SceneObject& obj, std::vector<Vec2> points) {
  return MakeCollider(obj, [&](Collider& c) {
    c.shape = ShapeKind::Edges;
    c.points = std::move(points);
  });
}

void Collider::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SceneObject::NoteSceneChange();  // queries see it differently now
  if (gStateGone) return;
  BodyRec* r = Physics::Impl::Find(Object());
  ColliderRec* cr = r ? Physics::Impl::FindCollider(*r, *this) : nullptr;
  if (!cr) return;  // not built yet: Awake builds it as the flag says
  if (enabled)
    Physics::Impl::BuildFixtures(*r, *cr, false);
  else
    Physics::Impl::DestroyFixtures(*r, *cr);
}

Rect Collider::Bounds() const {
  const SceneObject& n = Object();
  const Vec3 pos3 = n.Position();
  const Vec2 pos = pos3.xy();
  const float rot = n.Rotation();
  std::vector<Piece> pieces;
  BuildPieces(*this, n.WorldScale(), pieces);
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
  BodyRec* r = Physics::Impl::Find(Object());
  if (ColliderRec* cr = r ? Physics::Impl::FindCollider(*r, *this) : nullptr)
    Physics::Impl::Refresh(*r, *cr, Object().WorldScale());
}

// ---- joints ----

void HingeJoint::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (gStateGone) return;
  if (!enabled) return Physics::Impl::DestroyJoint(*this);
  Physics::Impl::RegisterJoint(*this, true);
  Physics::Impl::TryCreate(*this);
}

void HingeJoint::SetConnectedBody(RigidBody* body) {
  if (gStateGone) return;
  Physics::Impl::DestroyJoint(*this);
  connected_ = body;
  if (!body) return;
  Physics::Impl::RegisterJoint(*this, true);
  Physics::Impl::TryCreate(*this);
}

void HingeJoint::OnDestroy() {
  if (gStateGone) return;
  Physics::Impl::UnregisterJoint(*this);
}

void HingeJoint::OnDisable() {
  if (!gStateGone) Physics::Impl::DestroyJoint(*this);
}

void HingeJoint::OnEnable() {
  if (!gStateGone && connected_) Physics::Impl::TryCreate(*this);
}

void DistanceJoint::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (gStateGone) return;
  if (!enabled) return Physics::Impl::DestroyJoint(*this);
  Physics::Impl::RegisterJoint(*this, false);
  Physics::Impl::TryCreate(*this);
}

void DistanceJoint::SetConnectedBody(RigidBody* body) {
  if (gStateGone) return;
  Physics::Impl::DestroyJoint(*this);
  connected_ = body;
  if (!body) return;
  Physics::Impl::RegisterJoint(*this, false);
  Physics::Impl::TryCreate(*this);
}

void DistanceJoint::OnDestroy() {
  if (gStateGone) return;
  Physics::Impl::UnregisterJoint(*this);
}

void DistanceJoint::OnDisable() {
  if (!gStateGone) Physics::Impl::DestroyJoint(*this);
}

void DistanceJoint::OnEnable() {
  if (!gStateGone && connected_) Physics::Impl::TryCreate(*this);
}

// ---- Physics ----

int Physics::LayerFromName(std::string_view name) {
  if (gStateGone) return 0;
  State& s = St();
  for (size_t i = 0; i < s.layerNames.size(); ++i)
    if (s.layerNames[i] == name) return static_cast<int>(i);
  if (name.empty()) return 0;
  if (s.layerNames.size() < static_cast<size_t>(kMaxLayers)) {
    s.layerNames.emplace_back(name);
    return static_cast<int>(s.layerNames.size() - 1);
  }
  if (std::find(s.refusedLayers.begin(), s.refusedLayers.end(), name) == s.refusedLayers.end()) {
    s.refusedLayers.emplace_back(name);
    Log::Warning("physics: no room for layer '" + std::string(name) + "' (32 are in use); it acts as Default");
  }
  return 0;
}

LayerMask Physics::MaskOf(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  for (std::string_view n : names) mask |= LayerMask{1} << LayerFromName(n);
  return mask;
}

void Physics::SetLayersCollide(int a, int b, bool collide) {
  if (gStateGone || a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return;
  auto& m = St().matrix;
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (collide) {
    m[ua] |= LayerMask{1} << b;
    m[ub] |= LayerMask{1} << a;
  } else {
    m[ua] &= ~(LayerMask{1} << b);
    m[ub] &= ~(LayerMask{1} << a);
  }
  if (St().world) Impl::RefilterAll();
}

bool Physics::LayersCollide(int a, int b) {
  if (gStateGone || a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
  return (St().matrix[static_cast<size_t>(a)] >> b) & 1u;
}

void Physics::SetGravity(Vec2 g) {
  if (gStateGone || !Finite(g)) return;
  State& s = St();
  s.gravity = ToB2(g);
  if (!s.world) return;
  s.world->SetGravity(s.gravity);
  MayWake();
  for (auto& r : s.bodies)
    if (r->body->GetType() == b2_dynamicBody) r->body->SetAwake(true);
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
  shape.SetAsBox(std::max(std::fabs(size.x) * 0.5f, kMinExtent), std::max(std::fabs(size.y) * 0.5f, kMinExtent),
                 ToB2(center), 0);
  Impl::Overlap(shape, mask, out);
}

Collider* Physics::PointPick(Vec2 point, LayerMask mask) {
  if (gStateGone || !Finite(point)) return nullptr;
  b2AABB box;
  box.lowerBound = ToB2(point - Vec2{kMinExtent, kMinExtent});
  box.upperBound = ToB2(point + Vec2{kMinExtent, kMinExtent});
  if (!Impl::Gather(box)) return nullptr;
  std::vector<Collider*>& hits = St().picks;
  hits.clear();
  const b2Vec2 p = ToB2(point);
  Impl::Filter(mask, hits, [&](b2Fixture* f) { return f->TestPoint(p); });
  return hits.empty() ? nullptr : hits.front();
}

void Physics::Step(float dt) {
  if (gStateGone || !std::isfinite(dt) || dt <= 0) return;
  State& s = St();
  b2World& world = Impl::B2World();
  Impl::SyncAll(true);
  Impl::CreatePendingJoints();
  s.begins.clear();
  // Every body slept through the last step and nothing has touched the world since (each
  // change that could wake a body, make or end a contact, or re-filter one says so through
  // MayWake): Box2D's step would look at every contact and body and change none of them, so a
  // board at rest costs no physics at all.
  const bool moving = Impl::AnyMayBeAwake();
  if (s.stepObserver) s.stepObserver(&world, false);
  if (moving) world.Step(dt, kVelocityIterations, kPositionIterations);
  if (s.stepObserver) s.stepObserver(&world, true);
  if (moving) Impl::WriteBack();

  // Delivery: every call may destroy or deactivate objects, or add and remove bodies, so the
  // lists are copied first and every object is checked before each call.
  std::vector<Contact>& events = s.scratch;
  events.swap(s.begins);
  s.begins.clear();
  auto collision = [](Component& comp, Collider& self, Collider& other) { comp.OnCollisionBegin(self, other); };
  for (size_t i = 0; i < events.size(); ++i) {
    const Contact c = events[i];
    DeliverTo(c.refA, *c.a, c.refB, *c.b, collision);
    DeliverTo(c.refB, *c.b, c.refA, *c.a, collision);
  }
  events.assign(s.sensors.begin(), s.sensors.end());
  auto stay = [](Component& comp, Collider& self, Collider& other) { comp.OnTriggerStay(self, other); };
  for (size_t i = 0; i < events.size(); ++i) {
    const Contact c = events[i];
    // A pair switched off by an earlier call no longer overlaps.
    auto still = [&] { return Live(c.refA) && Live(c.refB) && c.a->Enabled() && c.b->Enabled(); };
    if (!still()) continue;
    DeliverTo(c.refA, *c.a, c.refB, *c.b, stay);
    if (!still()) continue;
    DeliverTo(c.refB, *c.b, c.refA, *c.a, stay);
  }
  events.clear();
}

void Physics::KeepRoom(size_t count) {
  if (gStateGone) return;
  State& s = St();
  if (s.bodies.capacity() < s.bodies.size() + count) s.bodies.reserve(s.bodies.size() + 2 * count);
  if (s.hot.capacity() < s.hot.size() + count) s.hot.reserve(s.hot.size() + 2 * count);
  s.byObject.reserve(s.byObject.size() + 2 * count);
}

void Physics::Reset() {
  if (gStateGone) return;
  State& s = St();
  // Components that outlive the world keep no pointers into it.
  for (auto& r : s.bodies) {
    if (!Exists(r->ref)) continue;
    if (r->rigid) r->rigid->body_ = nullptr;
    for (ColliderRec& cr : r->colliders) cr.collider->fixture_ = nullptr;
  }
  Impl::ForgetJoints();
  s.world.reset();
  s.bodies.clear();
  s.hot.clear();
  s.byObject.clear();
  s.joints.clear();
  s.begins.clear();
  s.sensors.clear();
  s.touching.Clear();
  s.scratch.clear();
  s.syncedAt = kNever;
  s.awakeAfterStep = 0;
  s.mayHaveWoken = true;
  s.matrix.fill(kAllLayers);
  s.gravity = b2Vec2(0, kDefaultGravityY);
}

int Physics::BodyCount() {
  if (gStateGone || !St().world) return 0;
  return St().world->GetBodyCount();
}

void* Physics::NativeWorld() { return gStateGone ? nullptr : St().world.get(); }

void Physics::SetStepObserver(StepObserver observer) {
  if (!gStateGone) St().stepObserver = observer;
}

bool Physics::AnyBodyMayBeAwake() { return gStateGone || Impl::AnyMayBeAwake(); }

int Physics::AwakeBodyCount() {
  if (gStateGone) return 0;
  int n = 0;
  for (auto& r : St().bodies)
    if (r->body->GetType() != b2_staticBody && r->body->IsEnabled() && r->body->IsAwake()) ++n;
  return n;
}

}  // namespace fw
