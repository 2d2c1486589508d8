// The Box2D side of the physics components, shared by the physics files and by nothing else:
// the records that tie bodies and fixtures to scene objects, the world's state, and the
// operations on them (Physics::Impl), each defined in the file of its concept. This is the
// only header besides the .cpp files that includes Box2D.
#pragma once

#include <box2d/box2d.h>

// A Box2D built without the shared math would part from the browser's (portable/Portable.cmake).
#ifndef FIZZ_MATH_H
#error "this Box2D is not the one built from portable/Portable.cmake"
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Collider.h"
#include "platform/Contacts.h"
#include "platform/Joints.h"
#include "platform/ObjectStore.h"
#include "platform/PhysicsProbe.h"
#include "platform/PhysicsWorld.h"
#include "platform/RigidBody.h"

namespace fw::physics {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kDefaultGravityY = -9.81f;
// Box2D aborts on zero-sized shapes: anything thinner than its contact slop is clamped up to it.
constexpr float kMinExtent = b2_linearSlop;
// A node counts as moved by code when it is this far from where physics last put it.
constexpr float kPositionEpsilon = 1e-5f;
constexpr float kAngleEpsilonDegrees = 1e-4f;
constexpr LayerMask kAllLayers = ~LayerMask{0};

inline float Sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool Same(Vec2 a, Vec2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }
inline Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
// Whether the object behind a record is still there, in whichever life a pool gave it since.
inline bool Exists(ObjRef ref) { return World::Get().ResolveAnyLife(ref) != nullptr; }
inline int SafeLayer(int layer) { return layer >= 0 && layer < Physics::kMaxLayers ? layer : 0; }

inline b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Dynamic:
      return b2_dynamicBody;
  }
  return b2_dynamicBody;
}

// One convex piece of a collider in its body's space. Concave polygons and polylines become
// several pieces, one fixture each (Collider.cpp).
enum class PieceKind { Circle, Polygon, Edge };
struct Piece {
  PieceKind kind = PieceKind::Circle;
  int count = 0;  // polygon vertices; 2 for an edge; 1 for a circle (its centre)
  std::array<Vec2, b2_maxPolygonVertices> v{};
  float radius = 0;
};

// What a collider's fixtures were last built from: a setter compares against it to tell a
// resize in place from a rebuild.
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
  bool moved = false;       // on State::moved: its node (or a parent) was moved by code
  std::vector<ColliderRec, StoreAllocator<ColliderRec>> colliders;
  size_t index = 0;  // in State::bodies and State::hot
};

// What the write-back after a step looks at for every body, packed together: with a heap of
// sleeping bubbles, chasing each body's record would cost as much as Box2D's own step.
struct Hot {
  b2Body* body = nullptr;
  SceneObject* node = nullptr;
  BodyRec* rec = nullptr;
  b2Vec2 bodyPos{0, 0};
  float bodyAngle = 0;
  // Made ahead of any Awake (a velocity set inside a template build): the object could die
  // before its components wake and so without their OnDestroy, so its handle is checked.
  bool early = true;
  // Where the node was when it last agreed with the body: here rather than in the record, as
  // the write-back sets it for every body that moved.
  Vec2 nodePos;
  float nodeRot = 0;  // degrees
  float nodeZ = 0;
};

// A joint component known to physics. Box2D joints point here, not at the component, so a
// joint outliving its component's object is noticed instead of followed.
struct JointEntry {
  Component* component = nullptr;
  ObjRef owner;
  bool hinge = false;
  b2Joint* joint = nullptr;
};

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
      byObject;  // by object id
  std::vector<std::string> layerNames{"Default"};
  std::array<LayerMask, Physics::kMaxLayers> matrix{};
  std::vector<std::unique_ptr<JointEntry>> joints;
  Contacts contacts;
  // Bodies whose nodes were moved by code since they last agreed (SceneObject's move observer).
  std::vector<BodyRec*> moved;
  std::vector<BodyRec*> movedScratch;
  const SceneObject* writing = nullptr;  // the node the write-back is moving to its body
  int earlyBodies = 0;                   // bodies with Hot::early set
  // SceneObject::SceneChanges() when the dead early bodies and joints were last let go.
  uint64_t prunedAt = ~uint64_t{0};
  std::vector<b2Fixture*> candidates;
  std::vector<b2Fixture*> nearby;
  std::vector<Piece> pieces;
  std::vector<Collider*> picks;
  // Bodies switched on and awake after the last step, and whether anything since may have
  // woken one: with none awake a step moves nothing.
  int awakeAfterStep = 0;
  bool mayHaveWoken = true;
  void (*stepObserver)(b2World*, bool) = nullptr;
  PhysicsProbe::ChangeObserver changeObserver = nullptr;
};

// Set once the state has been torn down at exit: components destroyed after it find nothing.
extern bool gStateGone;
// Inline: Box2D's callbacks and every MayWake reach the state, many times a step.
inline State& St() {
  static State state;
  return state;
}

inline Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Everything that makes, removes, moves, switches or pushes a body says so here.
inline void MayWake() { St().mayHaveWoken = true; }

// Every change the layer makes to Box2D goes through here, so that a benchmark's recording of a
// play hears of each one as it is made and in that order (PhysicsProbe::Change): with no
// recording, one test of a pointer.
struct Edit {
  using Change = PhysicsProbe::Change;
  static void Tell(Change::Kind kind, b2Body* body, b2Fixture* fixture = nullptr, float x = 0, float y = 0,
                   float value = 0, bool flag = false) {
    if (const PhysicsProbe::ChangeObserver o = St().changeObserver) {
      Change c;
      c.kind = kind;
      c.body = body;
      c.fixture = fixture;
      c.x = x;
      c.y = y;
      c.value = value;
      c.flag = flag;
      o(c);
    }
  }

  static b2World& WorldMade(b2World& world) {
    if (const PhysicsProbe::ChangeObserver o = St().changeObserver) {
      Change c;
      c.kind = Change::WorldMade;
      c.world = &world;
      o(c);
    }
    return world;
  }
  static void WorldGone() { Tell(Change::WorldGone, nullptr); }
  static void SetGravity(b2World& world, b2Vec2 g) {
    world.SetGravity(g);
    Tell(Change::Gravity, nullptr, nullptr, g.x, g.y);
  }

  static b2Body* CreateBody(b2World& world, const b2BodyDef& def) {
    b2Body* b = world.CreateBody(&def);
    if (const PhysicsProbe::ChangeObserver o = St().changeObserver) {
      Change c;
      c.kind = Change::BodyMade;
      c.body = b;
      c.def = &def;
      o(c);
    }
    return b;
  }
  static void DestroyBody(b2World& world, b2Body* b) {
    Tell(Change::BodyGoing, b);
    world.DestroyBody(b);
  }
  static void SetType(b2Body* b, b2BodyType type) {
    b->SetType(type);
    Tell(Change::BodyType, b, nullptr, 0, 0, static_cast<float>(type));
  }
  static void SetTransform(b2Body* b, b2Vec2 p, float angle) {
    b->SetTransform(p, angle);
    Tell(Change::Transform, b, nullptr, p.x, p.y, angle);
  }
  static void SetLinearVelocity(b2Body* b, b2Vec2 v) {
    b->SetLinearVelocity(v);
    Tell(Change::LinearVelocity, b, nullptr, v.x, v.y);
  }
  static void SetAngularVelocity(b2Body* b, float w) {
    b->SetAngularVelocity(w);
    Tell(Change::AngularVelocity, b, nullptr, 0, 0, w);
  }
  static void ApplyLinearImpulseToCenter(b2Body* b, b2Vec2 impulse, bool wake) {
    b->ApplyLinearImpulseToCenter(impulse, wake);
    Tell(Change::ImpulseToCenter, b, nullptr, impulse.x, impulse.y, 0, wake);
  }
  static void SetAwake(b2Body* b, bool awake) {
    b->SetAwake(awake);
    Tell(Change::Awake, b, nullptr, 0, 0, 0, awake);
  }
  static void SetEnabled(b2Body* b, bool enabled) {
    b->SetEnabled(enabled);
    Tell(Change::Enabled, b, nullptr, 0, 0, 0, enabled);
  }
  static void SetGravityScale(b2Body* b, float scale) {
    b->SetGravityScale(scale);
    Tell(Change::GravityScale, b, nullptr, 0, 0, scale);
  }
  static void SetLinearDamping(b2Body* b, float damping) {
    b->SetLinearDamping(damping);
    Tell(Change::LinearDamping, b, nullptr, 0, 0, damping);
  }
  static void SetAngularDamping(b2Body* b, float damping) {
    b->SetAngularDamping(damping);
    Tell(Change::AngularDamping, b, nullptr, 0, 0, damping);
  }
  static void SetFixedRotation(b2Body* b, bool fixed) {
    b->SetFixedRotation(fixed);
    Tell(Change::FixedRotation, b, nullptr, 0, 0, 0, fixed);
  }
  static void SetBullet(b2Body* b, bool bullet) {
    b->SetBullet(bullet);
    Tell(Change::Bullet, b, nullptr, 0, 0, 0, bullet);
  }
  static void ResetMassData(b2Body* b) {
    b->ResetMassData();
    Tell(Change::MassReset, b);
  }
  static void ResetContactMaterials(b2Body* b) {
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
      e->contact->ResetFriction();
      e->contact->ResetRestitution();
    }
    Tell(Change::ContactsReset, b);
  }

  static b2Fixture* CreateFixture(b2Body* b, const b2FixtureDef& def) {
    b2Fixture* f = b->CreateFixture(&def);
    if (const PhysicsProbe::ChangeObserver o = St().changeObserver) {
      Change c;
      c.kind = Change::FixtureMade;
      c.body = b;
      c.fixture = f;
      c.def = &def;
      o(c);
    }
    return f;
  }
  static void DestroyFixture(b2Body* b, b2Fixture* f) {
    Tell(Change::FixtureGoing, b, f);
    b->DestroyFixture(f);
  }
  // After the fixture's shape was changed through GetShape().
  static void ShapeChanged(b2Fixture* f) { Tell(Change::FixtureShape, f->GetBody(), f); }
  static void SetFriction(b2Fixture* f, float friction) {
    f->SetFriction(friction);
    Tell(Change::Friction, f->GetBody(), f, 0, 0, friction);
  }
  static void SetRestitution(b2Fixture* f, float restitution) {
    f->SetRestitution(restitution);
    Tell(Change::Restitution, f->GetBody(), f, 0, 0, restitution);
  }
  static void SetDensity(b2Fixture* f, float density) {
    f->SetDensity(density);
    Tell(Change::Density, f->GetBody(), f, 0, 0, density);
  }
  static void SetFilterData(b2Fixture* f, const b2Filter& filter) {
    f->SetFilterData(filter);
    Tell(Change::Filter, f->GetBody(), f);
  }

  static b2Joint* CreateJoint(b2World& world, const b2JointDef& def) {
    b2Joint* j = world.CreateJoint(&def);
    if (const PhysicsProbe::ChangeObserver o = St().changeObserver) {
      Change c;
      c.kind = Change::JointMade;
      c.joint = j;
      c.def = &def;
      o(c);
    }
    return j;
  }
  static void DestroyJoint(b2World& world, b2Joint* j) {
    if (const PhysicsProbe::ChangeObserver o = St().changeObserver) {
      Change c;
      c.kind = Change::JointGoing;
      c.joint = j;
      o(c);
    }
    world.DestroyJoint(j);
  }
};

b2Filter FilterFor(PhysicsLayer layer);

// The collider's shape in its body's space at a node scale (Collider.cpp). False when the
// authored shape had no usable area or length and a stand-in was made.
bool BuildPieces(const ColliderDef& c, Vec2 scale, std::vector<Piece>& out);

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

}  // namespace fw::physics

namespace fw {

// Members of Physics, so that they may reach the components' private state.
struct Physics::Impl {
  using BodyRec = physics::BodyRec;
  using ColliderRec = physics::ColliderRec;
  using JointEntry = physics::JointEntry;

  // PhysicsWorld.cpp
  static b2World& B2World();
  static void NodeMoved(SceneObject& node);  // the scene's move observer
  static void SyncAll();
  static void SyncFromNode(BodyRec& r);
  static void SyncIfMoved(BodyRec& r);
  static void WriteBack();
  static bool AnyMayBeAwake();
  static void RefilterAll();

  // RigidBody.cpp
  static BodyRec* Find(const SceneObject& obj);
  static b2Body* BodyOf(const RigidBody& rb) { return static_cast<b2Body*>(rb.body_); }
  static BodyRec& EnsureBody(SceneObject& obj, RigidBody* rb, bool early = false);
  static BodyRec& FindOrMakeBody(SceneObject& obj, RigidBody* rb);
  static void DestroyBody(BodyRec& r, bool objectGone = false);
  static void ApplyBodySettings(BodyRec& r);
  static void Remember(BodyRec& r, Vec3 pos, float rot);
  static void Woken(BodyRec& r);
  static void WakeOverlapping(BodyRec& r);
  static void UpdateEnabled(SceneObject& obj);
  static void PruneEarlyBodies();
  static void ForgetBodies();

  // Collider.cpp
  static ColliderRec* FindCollider(BodyRec& r, const Collider& c);
  static void BuildFixtures(BodyRec& r, ColliderRec& cr, bool warn);
  static void DestroyFixtures(BodyRec& r, ColliderRec& cr);
  static void Refresh(BodyRec& r, ColliderRec& cr, Vec2 scale);
  static void AddCollider(Collider& c);
  static void RemoveCollider(Collider& c);
  static void Refilter(Collider& c);

  // Joints.cpp
  static void SetJointHandle(JointEntry& e, b2Joint* joint);
  static void JointGone(JointEntry& e);
  static void DestroyJoint(Component& j);
  static JointEntry& RegisterJoint(Component& j, bool hinge);
  static void UnregisterJoint(Component& j);
  static void PruneJoints();
  static void TryCreate(HingeJoint& j);
  static void TryCreate(DistanceJoint& j);
  static void CreatePendingJoints();
  static void ForgetJoints();

  // PhysicsQueries.cpp
  static void Overlap(const b2Shape& shape, LayerMask mask, std::vector<Collider*>& out);
  static bool Reaches(const b2Shape& shape, LayerMask mask, const SceneObject& obj);
  static Collider* Pick(b2Vec2 point, LayerMask mask);
};

}  // namespace fw
