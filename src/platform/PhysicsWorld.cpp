// The world and its step: layers and their matrix, gravity, bodies brought to the nodes that
// code moved, Box2D's step (left out while nothing can move), the write-back to the nodes, and
// the events after it. Debian's Box2D aborts on bad input, so every size and position is
// checked before it is handed over.
#include "platform/PhysicsWorld.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"
#include "platform/PhysicsProbe.h"
#include "platform/PhysicsState.h"

namespace fw {
namespace physics {

bool gStateGone = false;

State::State() : listener(std::make_unique<Listener>()) {
  matrix.fill(kAllLayers);
  SceneObject::SetMoveObserver(&Physics::Impl::NodeMoved);
}

State::~State() {
  gStateGone = true;
  SceneObject::SetMoveObserver(nullptr);
  world.reset();
}

b2Filter FilterFor(PhysicsLayer layer) {
  const int index = SafeLayer(layer.index);
  b2Filter f;
  f.groupIndex = static_cast<int16>(index);
  // Informative only (the contact filter decides): the low sixteen layers as Box2D bits.
  f.categoryBits = index < 16 ? static_cast<uint16>(1u << index) : 0;
  f.maskBits = static_cast<uint16>(St().matrix[static_cast<size_t>(index)] & 0xFFFFu);
  return f;
}

}  // namespace physics

using namespace physics;

// ---- the world ----

b2World& Physics::Impl::B2World() {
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

// A watched node (one with a body, or above one) changed its transform or its parent. Its
// body, and the bodies below it, go where the nodes now are before the next step or query.
void Physics::Impl::NodeMoved(SceneObject& node) {
  if (gStateGone) return;
  State& s = St();
  if (&node != s.writing) {
    if (BodyRec* r = Find(node); r && !r->moved) {
      r->moved = true;
      s.moved.push_back(r);
    }
  }
  // A new parent watches too, so that moving it is heard of.
  for (SceneObject* p = node.Parent(); p && !p->MovesWatched(); p = p->Parent()) p->WatchMoves();
  for (SceneObject* child : node.Children())
    if (child->MovesWatched()) NodeMoved(*child);
}

// Makes the body follow its node if code moved the node (or a parent) since physics last
// wrote it; a scale change resizes the colliders.
void Physics::Impl::SyncFromNode(BodyRec& r) {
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

void Physics::Impl::SyncIfMoved(BodyRec& r) {
  if (!r.moved) return;
  State& s = St();
  s.moved.erase(std::find(s.moved.begin(), s.moved.end(), &r));
  r.moved = false;
  SyncFromNode(r);
}

void Physics::Impl::SyncAll() {
  State& s = St();
  // Objects that died without their components' OnDestroy (before they woke) leave now.
  const uint64_t changes = SceneObject::SceneChanges();
  if (changes != s.prunedAt) {
    if (!s.joints.empty()) PruneJoints();
    if (s.earlyBodies > 0) PruneEarlyBodies();
    s.prunedAt = changes;
  }
  if (s.moved.empty()) return;
  // In the order of the bodies, as Box2D met them: the order of its broad-phase moves decides
  // the order of new contacts, and so play.
  std::vector<BodyRec*>& list = s.movedScratch;
  list.swap(s.moved);
  if (list.size() > 1)
    std::sort(list.begin(), list.end(),
              [](const BodyRec* a, const BodyRec* b) { return a->index < b->index; });
  for (BodyRec* r : list) {
    r->moved = false;
    SyncFromNode(*r);
  }
  list.clear();
}

namespace {

// A root node that leaves its children's coordinates as they are.
bool IsPlainRoot(const SceneObject& n) {
  const Vec3 p = n.LocalPosition(), s = n.LocalScale();
  return !n.Parent() && !n.IsCanvas() && p.x == 0 && p.y == 0 && n.LocalRotation() == 0 && s.x == 1 &&
         s.y == 1;
}

}  // namespace

void Physics::Impl::WriteBack() {
  State& s = St();
  int awake = 0;
  // Most moving bodies share one parent (the bubbles'): whether it leaves coordinates as they
  // are is asked once. Nothing in this loop makes a parent a canvas or gives it a parent, and
  // a parent's own move bumps its transform version, so the answer holds until then.
  const SceneObject* lastParent = nullptr;
  uint32_t lastParentVersion = 0;
  bool lastParentPlain = false;
  for (Hot& h : s.hot) {
    const b2Body* b = h.body;
    if (b->GetType() == b2_staticBody) continue;
    if (b->IsAwake() && b->IsEnabled()) ++awake;
    const b2Vec2 p = b->GetPosition();
    const float angle = b->GetAngle();
    // A sleeping body has not moved; the comparison also catches the step it fell asleep in.
    if (p == h.bodyPos && angle == h.bodyAngle) continue;
    BodyRec& r = *h.rec;
    const float degrees = angle * kRadToDeg;
    // The node's own move is no news to its body; the bodies of its children hear of it.
    // Without children there is no one else to tell (see SetLocalPoseUnheard).
    const bool heard = !h.node->Children().empty();
    s.writing = h.node;
    const SceneObject* parent = h.node->Parent();
    if (parent && (parent != lastParent || parent->TransformVersion() != lastParentVersion)) {
      lastParent = parent;
      lastParentVersion = parent->TransformVersion();
      lastParentPlain = IsPlainRoot(*parent);
    }
    if (!parent || lastParentPlain) {
      // World and local space are one (the bubbles' parent): no need to map the pose into
      // the parent's space, which is most of the write-back's cost.
      const float parentZ = parent ? parent->LocalPosition().z : 0.f;
      if (heard)
        h.node->SetLocalPose(Vec3(p.x, p.y, r.nodeZ - parentZ), degrees);
      else
        h.node->SetLocalPoseUnheard(Vec3(p.x, p.y, r.nodeZ - parentZ), degrees);
    } else {
      h.node->SetPosition(Vec3(p.x, p.y, r.nodeZ));
      h.node->SetRotation(degrees);
    }
    s.writing = nullptr;
    h.bodyPos = p;
    h.bodyAngle = angle;
    r.nodePos = {p.x, p.y};
    r.nodeRot = degrees;
  }
  s.awakeAfterStep = awake;
  s.mayHaveWoken = false;
}

bool Physics::Impl::AnyMayBeAwake() {
  const State& s = St();
  return s.mayHaveWoken || s.awakeAfterStep > 0;
}

void Physics::Impl::RefilterAll() {
  SceneObject::NoteSceneChange();
  SyncAll();
  for (auto& rec : St().bodies)
    for (b2Fixture* f = rec->body->GetFixtureList(); f; f = f->GetNext())
      if (Collider* c = ColliderOf(f)) f->SetFilterData(FilterFor(c->Object().Layer()));
  for (auto& rec : St().bodies) Woken(*rec);
}

// ---- layers ----

namespace {

int LayerIndex(std::string_view name) {
  const auto& names = St().layerNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// A layer name the code never defined, or more layers than the matrix has: the game would
// collide wrongly from here on, so it stops and says why.
[[noreturn]] void LayerFault(const std::string& message) {
  Log::Error("physics: " + message);
  std::abort();
}

}  // namespace

PhysicsLayer Physics::DefineLayer(std::string_view name) {
  if (gStateGone) return {};
  if (name.empty()) LayerFault("a layer needs a name");
  if (const int i = LayerIndex(name); i >= 0) return {static_cast<uint8_t>(i)};
  auto& names = St().layerNames;
  if (names.size() >= static_cast<size_t>(kMaxLayers))
    LayerFault("no room for layer '" + std::string(name) + "' (" + std::to_string(kMaxLayers) +
               " are in use)");
  names.emplace_back(name);
  return {static_cast<uint8_t>(names.size() - 1)};
}

PhysicsLayer Physics::Layer(std::string_view name) {
  if (gStateGone) return {};
  const int i = LayerIndex(name);
  if (i < 0) LayerFault("layer '" + std::string(name) + "' was never defined");
  return {static_cast<uint8_t>(i)};
}

bool Physics::IsLayerDefined(std::string_view name) { return !gStateGone && LayerIndex(name) >= 0; }

LayerMask Physics::MaskOf(std::initializer_list<PhysicsLayer> layers) {
  LayerMask mask = 0;
  for (PhysicsLayer l : layers) mask |= l.Mask();
  return mask;
}

LayerMask Physics::MaskOf(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  for (std::string_view n : names) mask |= Layer(n).Mask();
  return mask;
}

void Physics::SetLayersCollide(PhysicsLayer a, PhysicsLayer b, bool collide) {
  if (gStateGone || a.index >= kMaxLayers || b.index >= kMaxLayers) return;
  auto& m = St().matrix;
  if (collide) {
    m[a.index] |= b.Mask();
    m[b.index] |= a.Mask();
  } else {
    m[a.index] &= ~b.Mask();
    m[b.index] &= ~a.Mask();
  }
  if (St().world) Impl::RefilterAll();
}

bool Physics::LayersCollide(PhysicsLayer a, PhysicsLayer b) {
  if (gStateGone || a.index >= kMaxLayers || b.index >= kMaxLayers) return false;
  return (St().matrix[a.index] >> b.index) & 1u;
}

// ---- the world as a whole ----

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

void Physics::Step(float dt) {
  if (gStateGone || !std::isfinite(dt) || dt <= 0) return;
  State& s = St();
  b2World& world = Impl::B2World();
  Impl::SyncAll();
  Impl::CreatePendingJoints();
  s.contacts.begins.clear();
  // Every body slept through the last step and nothing has touched the world since (each
  // change that could wake a body, make or end a contact, or re-filter one says so through
  // MayWake): Box2D's step would look at every contact and body and change none of them, so a
  // board at rest costs no physics at all.
  const bool moving = Impl::AnyMayBeAwake();
  if (moving) {
    if (s.stepObserver) s.stepObserver(&world, false);
    world.Step(dt, kVelocityIterations, kPositionIterations);
    if (s.stepObserver) s.stepObserver(&world, true);
    Impl::WriteBack();
  }
  s.contacts.Deliver();
}

void Physics::KeepRoom(size_t count) {
  if (gStateGone) return;
  State& s = St();
  auto room = [count](auto& list) {
    if (list.capacity() < list.size() + count) list.reserve(list.size() + 2 * count);
  };
  room(s.bodies);
  room(s.hot);
  // Every body may be moved in one frame.
  if (s.moved.capacity() < s.bodies.size() + count) s.moved.reserve(s.bodies.size() + 2 * count);
  if (s.movedScratch.capacity() < s.bodies.size() + count)
    s.movedScratch.reserve(s.bodies.size() + 2 * count);
  s.byObject.reserve(s.byObject.size() + 2 * count);
}

void Physics::Reset() {
  if (gStateGone) return;
  State& s = St();
  // Components that outlive the world keep no pointers into it.
  Impl::ForgetBodies();
  Impl::ForgetJoints();
  s.world.reset();
  s.bodies.clear();
  s.hot.clear();
  s.byObject.clear();
  s.joints.clear();
  s.contacts.Clear();
  s.moved.clear();
  s.movedScratch.clear();
  s.writing = nullptr;
  s.earlyBodies = 0;
  s.prunedAt = ~uint64_t{0};
  s.awakeAfterStep = 0;
  s.mayHaveWoken = true;
  s.matrix.fill(kAllLayers);
  s.gravity = b2Vec2(0, kDefaultGravityY);
}

int Physics::BodyCount() {
  if (gStateGone || !St().world) return 0;
  return St().world->GetBodyCount();
}

uint64_t Physics::BodyDigest() {
  uint64_t h = 0xcbf29ce484222325ull;
  if (gStateGone || !St().world) return h;
  auto mix = [&h](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 0x100000001b3ull;
    }
  };
  for (const b2Body* b = St().world->GetBodyList(); b; b = b->GetNext()) {
    mix(b->GetPosition().x);
    mix(b->GetPosition().y);
    mix(b->GetAngle());
  }
  return h;
}

bool Physics::AnyBodyMayBeAwake() { return gStateGone || Impl::AnyMayBeAwake(); }

int Physics::AwakeBodyCount() {
  if (gStateGone) return 0;
  int n = 0;
  for (auto& r : St().bodies)
    if (r->body->GetType() != b2_staticBody && r->body->IsEnabled() && r->body->IsAwake()) ++n;
  return n;
}

// ---- the benchmarks' probe ----

b2World* PhysicsProbe::NativeWorld() { return gStateGone ? nullptr : St().world.get(); }

void PhysicsProbe::SetStepObserver(StepObserver observer) {
  if (!gStateGone) St().stepObserver = observer;
}

}  // namespace fw
