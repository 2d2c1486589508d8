// Joints: hinge and distance joints between two bodies, made once both bodies exist, remade
// when their definition or connected body changes, gone with either body.
#include "platform/Joints.h"

#include <algorithm>

#include "platform/PhysicsState.h"

namespace fw {

using namespace physics;

namespace {

// Linear search by the component's address; null means the component was never registered or has
// been unregistered.
JointEntry* EntryOf(const Component& j) {
  for (auto& e : St().joints)
    if (e->component == &j) return e.get();
  return nullptr;
}

}  // namespace

// The handle is kept twice, in the entry and in the component, and both are written here so they
// stay equal. The component is written through a cast chosen by `hinge`, so it must still be
// alive.
void Physics::Impl::SetJointHandle(JointEntry& e, b2Joint* joint) {
  MayWake();  // Box2D wakes the bodies of a joint it removes
  e.joint = joint;
  if (e.hinge)
    static_cast<HingeJoint*>(e.component)->joint_ = joint;
  else
    static_cast<DistanceJoint*>(e.component)->joint_ = joint;
}

// Clears the entry first, which is possible even when the owner is dead; the component is touched
// only while its owner exists. Destroys nothing in Box2D itself.
void Physics::Impl::JointGone(JointEntry& e) {
  e.joint = nullptr;
  if (Exists(e.owner)) SetJointHandle(e, nullptr);
}

// Keeps the entry, so CreatePendingJoints can make the joint again later. Without an entry or a
// joint it does nothing, so repeated calls are harmless.
void Physics::Impl::DestroyJoint(Component& j) {
  JointEntry* e = EntryOf(j);
  if (!e || !e->joint) return;
  if (St().world) Edit::DestroyJoint(*St().world, e->joint);
  SetJointHandle(*e, nullptr);
}

// Returns the existing entry if there is one. Entries live on the heap, so the reference, and the
// pointer put in the joint's user data, survive growth of the list.
Physics::Impl::JointEntry& Physics::Impl::RegisterJoint(Component& j, bool hinge) {
  if (JointEntry* e = EntryOf(j)) return *e;
  auto e = std::make_unique<JointEntry>();
  e->component = &j;
  e->owner = j.Object().Handle();
  e->hinge = hinge;
  St().joints.push_back(std::move(e));
  return *St().joints.back();
}

void Physics::Impl::UnregisterJoint(Component& j) {
  // Must come before the erase: DestroyJoint finds the joint through the entry.
  DestroyJoint(j);
  auto& list = St().joints;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e->component == &j; }),
             list.end());
}

// Entries of objects that died before their joint component woke (so no OnDestroy came).
void Physics::Impl::PruneJoints() {
  auto& list = St().joints;
  for (size_t i = 0; i < list.size();) {
    if (Exists(list[i]->owner)) {
      ++i;
      continue;
    }
    MayWake();
    // Not through DestroyJoint(Component&), which would write the handle into a component that
    // died with its owner.
    if (list[i]->joint && St().world) Edit::DestroyJoint(*St().world, list[i]->joint);
    list.erase(list.begin() + static_cast<long>(i));
  }
}

namespace {

// Sets `a` (own body) and `b` (connected body) only when it returns true. A joint that already
// exists counts as not ready, so calling TryCreate again never makes a second one.
template <class J>
bool JointReady(J& j, void* jointHandle, bool enabled, const RigidBody* other, b2Body*& a, b2Body*& b) {
  if (jointHandle || !enabled) return false;
  SceneObject& owner = j.Object();
  if (!owner.IsAlive() || !owner.ActiveInHierarchy()) return false;
  const RigidBody* mine = owner.template Get<RigidBody>();
  if (!other || !mine) return false;
  b2Body* bodyA = Physics::Impl::BodyOf(*mine);
  b2Body* bodyB = Physics::Impl::BodyOf(*other);
  if (!bodyA || !bodyB || bodyA == bodyB) return false;
  if (!Finite(j.Def().anchor) || !Finite(j.Def().connectedAnchor)) return false;
  // Both bodies where their nodes are now, so anchors and lengths are measured right.
  if (Physics::Impl::BodyRec* r = Physics::Impl::Find(owner)) Physics::Impl::SyncIfMoved(*r);
  if (Physics::Impl::BodyRec* r = Physics::Impl::Find(other->Object())) Physics::Impl::SyncIfMoved(*r);
  a = bodyA;
  b = bodyB;
  return true;
}

// Box2D leaves sleeping bodies asleep when a joint between them is made: a rope tied to a
// resting ball would not pull until something else woke it.
void WakeJoined(b2Body* a, b2Body* b) {
  Edit::SetAwake(a, true);
  Edit::SetAwake(b, true);
}

}  // namespace

void Physics::Impl::TryCreate(HingeJoint& j) {
  b2Body *a = nullptr, *b = nullptr;
  if (!JointReady(j, j.joint_, j.enabled_, j.connected_.Get(), a, b)) return;
  JointEntry& e = RegisterJoint(j, true);
  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = ToB2(j.def_.anchor);
  def.localAnchorB = ToB2(j.def_.connectedAnchor);
  // Takes the present pose as the hinge's zero angle: with a at 0.5 rad and b at 2.0 the reference
  // is 1.5, and the joint starts at angle 0.
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = false;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
  SetJointHandle(e, Edit::CreateJoint(B2World(), def));
  WakeJoined(a, b);
}

void Physics::Impl::TryCreate(DistanceJoint& j) {
  b2Body *a = nullptr, *b = nullptr;
  if (!JointReady(j, j.joint_, j.enabled_, j.connected_.Get(), a, b)) return;
  JointEntry& e = RegisterJoint(j, false);
  b2DistanceJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = ToB2(j.def_.anchor);
  def.localAnchorB = ToB2(j.def_.connectedAnchor);
  const float measured = b2Distance(a->GetWorldPoint(def.localAnchorA), b->GetWorldPoint(def.localAnchorB));
  // A negative or non-finite distance falls back to the measured one: with -1 and anchors 3 apart,
  // length and maxLength are 3, and minLength is 0 for maxDistanceOnly, else 3.
  float length = std::isfinite(j.def_.distance) && j.def_.distance >= 0 ? j.def_.distance : measured;
  // Keeps the length above zero when the anchors coincide or the distance is 0.
  length = std::max(length, b2_linearSlop);
  def.length = length;
  def.maxLength = length;
  def.minLength = j.def_.maxDistanceOnly ? 0.f : length;
  def.stiffness = 0;  // rigid at its limits
  def.collideConnected = false;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
  SetJointHandle(e, Edit::CreateJoint(B2World(), def));
  WakeJoined(a, b);
}

void Physics::Impl::CreatePendingJoints() {
  auto& list = St().joints;
  for (size_t i = 0; i < list.size(); ++i) {
    const JointEntry& e = *list[i];
    // A dead owner's component pointer must not be followed.
    if (e.joint || !Exists(e.owner)) continue;
    if (e.hinge)
      TryCreate(*static_cast<HingeJoint*>(e.component));
    else
      TryCreate(*static_cast<DistanceJoint*>(e.component));
  }
}

// Drops the handles of live owners without asking Box2D to destroy anything. The entries stay, so
// those joints count as pending again.
void Physics::Impl::ForgetJoints() {
  for (auto& e : St().joints)
    if (Exists(e->owner)) SetJointHandle(*e, nullptr);
}

// ---- the components ----

namespace {

template <class J>
void Remake(J& j, bool hinge) {
  // First, because JointReady refuses while the old handle is set.
  Physics::Impl::DestroyJoint(j);
  if (!j.ConnectedBody() || !j.Enabled()) return;
  // Registered even if TryCreate then finds a body missing, so the pending pass can retry.
  Physics::Impl::RegisterJoint(j, hinge);
  Physics::Impl::TryCreate(j);
}

}  // namespace

void HingeJoint::SetAnchors(Vec2 anchor, Vec2 connectedAnchor) {
  def_.anchor = anchor;
  def_.connectedAnchor = connectedAnchor;
  // The new anchors are stored either way, but the shared physics state is left alone once
  // gStateGone is set.
  if (!gStateGone) Remake(*this, true);
}

void HingeJoint::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (gStateGone) return;
  if (!enabled) return Physics::Impl::DestroyJoint(*this);
  Physics::Impl::RegisterJoint(*this, true);
  Physics::Impl::TryCreate(*this);
}

void HingeJoint::SetConnectedBody(RigidBody* body) {
  if (gStateGone) return;
  // Any old joint goes even when the same body is set again; a null body leaves the component
  // unjoined.
  Physics::Impl::DestroyJoint(*this);
  connected_ = body;
  if (!body) return;
  Physics::Impl::RegisterJoint(*this, true);
  Physics::Impl::TryCreate(*this);
}

void HingeJoint::OnDestroy() {
  // Removes the entry too, since its component pointer would dangle.
  if (!gStateGone) Physics::Impl::UnregisterJoint(*this);
}

void HingeJoint::OnDisable() {
  // Keeps the entry; JointReady refuses while the object is inactive, so the pending pass does not
  // bring the joint back early.
  if (!gStateGone) Physics::Impl::DestroyJoint(*this);
}

void HingeJoint::OnEnable() {
  if (!gStateGone && connected_) Physics::Impl::TryCreate(*this);
}

void DistanceJoint::SetDef(const DistanceJointDef& def) {
  def_ = def;
  // With a negative distance the length is measured afresh: a joint made at 3 and redefined with
  // the bodies 5 apart becomes 5 long.
  if (!gStateGone) Remake(*this, false);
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
  if (!gStateGone) Physics::Impl::UnregisterJoint(*this);
}

void DistanceJoint::OnDisable() {
  if (!gStateGone) Physics::Impl::DestroyJoint(*this);
}

void DistanceJoint::OnEnable() {
  // A component switched off with SetEnabled(false) stays unjoined here, as JointReady checks that
  // flag too.
  if (!gStateGone && connected_) Physics::Impl::TryCreate(*this);
}

}  // namespace fw
