// Bodies: one Box2D body per scene object that has a RigidBody or a collider, made from the
// body's definition, following its node, woken by whatever could move it.
#include "platform/RigidBody.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/PhysicsState.h"

namespace fw {

using namespace physics;

// ---- the records ----

Physics::Impl::BodyRec* Physics::Impl::Find(const SceneObject& obj) {
  auto& m = St().byObject;
  auto it = m.find(obj.Id());
  return it == m.end() ? nullptr : it->second;
}

void Physics::Impl::ApplyBodySettings(BodyRec& r) {
  RigidBody* rb = r.rigid;
  if (!rb) return;
  b2Body* b = r.body;
  const BodyDef& d = rb->def_;
  const float gravity = Sane(d.gravityScale, 1);
  const float linear = std::max(Sane(d.linearDamping, 0), 0.f);
  const float angular = std::max(Sane(d.angularDamping, 0), 0.f);
  if (b->GetGravityScale() != gravity) Edit::SetGravityScale(b, gravity);
  if (b->GetLinearDamping() != linear) Edit::SetLinearDamping(b, linear);
  if (b->GetAngularDamping() != angular) Edit::SetAngularDamping(b, angular);
  if (b->IsFixedRotation() != d.fixedRotation) Edit::SetFixedRotation(b, d.fixedRotation);
  if (b->IsBullet() != d.bullet) Edit::SetBullet(b, d.bullet);
}

void Physics::Impl::Remember(BodyRec& r, Vec3 pos, float rot) {
  Hot& h = St().hot[r.index];
  h.nodePos = pos.xy();
  h.nodeZ = pos.z;
  h.nodeRot = rot;
  h.bodyPos = r.body->GetPosition();
  h.bodyAngle = r.body->GetAngle();
}

Physics::Impl::BodyRec& Physics::Impl::EnsureBody(SceneObject& obj, RigidBody* rb, bool early) {
  BodyRec& r = FindOrMakeBody(obj, rb);
  Hot& h = St().hot[r.index];
  if (!early && h.early) {
    h.early = false;
    --St().earlyBodies;
  }
  return r;
}

Physics::Impl::BodyRec& Physics::Impl::FindOrMakeBody(SceneObject& obj, RigidBody* rb) {
  State& s = St();
  MayWake();
  if (BodyRec* r = Find(obj)) {
    if (rb && !r->rigid) {
      // The object's colliders came first and made a static body: it becomes this body.
      r->rigid = rb;
      rb->body_ = r->body;
      Edit::SetType(r->body, ToB2(rb->def_.type));
      ApplyBodySettings(*r);
      if (r->body->GetType() != b2_staticBody) Edit::SetAwake(r->body, true);
    } else if (rb && r->rigid != rb && !rb->body_) {
      Log::Warning("physics: '" + obj.Name() + "' has a second RigidBody; only the first one moves it");
    }
    return *r;
  }
  const Vec3 pos = obj.Position();
  const float rot = obj.Rotation();
  b2BodyDef def;
  def.type = rb ? ToB2(rb->def_.type) : b2_staticBody;
  if (Finite(pos.xy())) def.position = ToB2(pos.xy());
  def.angle = std::isfinite(rot) ? rot * kDegToRad : 0.f;
  def.enabled = obj.ActiveInHierarchy();
  def.allowSleep = true;
  def.bullet = false;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& r = *rec;
  r.node = &obj;
  r.ref = obj.Handle();
  r.instanceId = obj.Id();
  r.rigid = rb;
  r.index = s.bodies.size();
  def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  r.body = Edit::CreateBody(B2World(), def);
  Hot hot;
  hot.body = r.body;
  hot.node = &obj;
  hot.rec = &r;
  s.hot.push_back(hot);
  ++s.earlyBodies;
  Remember(r, pos, rot);
  if (rb) {
    rb->body_ = r.body;
    ApplyBodySettings(r);
  }
  s.byObject[obj.Id()] = &r;
  s.bodies.push_back(std::move(rec));
  // From now on the node, and every node above it, reports its moves (NodeMoved).
  for (SceneObject* n = &obj; n && !n->MovesWatched(); n = n->Parent()) n->WatchMoves();
  return r;
}

// objectGone: the object went without its components' OnDestroy (it died before their Awake),
// so they are not touched.
void Physics::Impl::DestroyBody(BodyRec& r, bool objectGone) {
  State& s = St();
  MayWake();
  if (!objectGone && r.rigid) r.rigid->body_ = nullptr;
  if (s.world) Edit::DestroyBody(*s.world, r.body);  // ends its contacts, says goodbye to its joints
  s.byObject.erase(r.instanceId);
  if (r.moved) s.moved.erase(std::find(s.moved.begin(), s.moved.end(), &r));
  const size_t i = r.index;
  if (s.hot[i].early) --s.earlyBodies;
  if (i + 1 != s.bodies.size()) {
    std::swap(s.bodies[i], s.bodies.back());
    std::swap(s.hot[i], s.hot.back());
    s.bodies[i]->index = i;
  }
  s.bodies.pop_back();
  s.hot.pop_back();
}

void Physics::Impl::PruneEarlyBodies() {
  State& s = St();
  for (size_t i = 0; i < s.hot.size() && s.earlyBodies > 0;) {
    const Hot& h = s.hot[i];
    if (h.early && !Exists(h.rec->ref)) {
      DestroyBody(*h.rec, true);  // the last body moved into slot i
      continue;
    }
    ++i;
  }
}

void Physics::Impl::ForgetBodies() {
  for (auto& r : St().bodies)
    if (Exists(r->ref) && r->rigid) r->rigid->body_ = nullptr;
}

// Wakes the bodies near a static body that appeared or moved: Box2D leaves sleeping bodies
// where they are, even when a wall now passes through them.
void Physics::Impl::WakeOverlapping(BodyRec& r) {
  if (!r.body->IsEnabled()) return;
  State& s = St();
  for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
    s.nearby.clear();
    Collect collect(s.nearby);
    s.world->QueryAABB(&collect, f->GetAABB(0));
    for (b2Fixture* other : s.nearby)
      if (other->GetBody()->GetType() != b2_staticBody) Edit::SetAwake(other->GetBody(), true);
  }
}

void Physics::Impl::Woken(BodyRec& r) {
  MayWake();
  if (r.body->GetType() != b2_staticBody) return Edit::SetAwake(r.body, true);
  // Those that rested on it where it was: a floor moved away leaves nothing floating.
  for (b2ContactEdge* e = r.body->GetContactList(); e; e = e->next)
    if (e->other->GetType() != b2_staticBody) Edit::SetAwake(e->other, true);
  WakeOverlapping(r);
}

void Physics::Impl::UpdateEnabled(SceneObject& obj) {
  BodyRec* r = Find(obj);
  if (!r) return;
  const bool active = obj.ActiveInHierarchy();
  if (r->body->IsEnabled() == active) return;
  if (active) SyncIfMoved(*r);  // it may have been moved while switched off
  MayWake();
  Edit::SetEnabled(r->body, active);
  if (active) Woken(*r);
}

// ---- RigidBody ----

namespace {
// Bodies may be asked for before their Awake (inside a template build): make them at once.
b2Body* BodyFor(RigidBody& rb, void* body) {
  if (gStateGone) return nullptr;
  if (!body) body = Physics::Impl::EnsureBody(rb.Object(), &rb, true).body;
  return static_cast<b2Body*>(body);
}
}  // namespace

void RigidBody::Awake() {
  if (gStateGone) return;
  Physics::Impl::EnsureBody(Object(), this).rigidAwake = true;
}

void RigidBody::OnDestroy() {
  if (gStateGone) return;
  if (Physics::Impl::BodyRec* r = Physics::Impl::Find(Object()); r && r->rigid == this)
    Physics::Impl::DestroyBody(*r);
}

void RigidBody::OnEnable() {
  if (!gStateGone) Physics::Impl::UpdateEnabled(Object());
}

void RigidBody::OnDisable() {
  if (!gStateGone) Physics::Impl::UpdateEnabled(Object());
}

void RigidBody::SetType(BodyType type) {
  def_.type = type;
  if (gStateGone || !body_) return;
  MayWake();
  auto* b = static_cast<b2Body*>(body_);
  Edit::SetType(b, ToB2(type));
  if (type == BodyType::Kinematic) {
    Edit::SetLinearVelocity(b, b2Vec2_zero);
    Edit::SetAngularVelocity(b, 0);
  }
  if (type != BodyType::Static) Edit::SetAwake(b, true);
}

namespace {
// A setting changed after the body was made: Box2D takes it now, and the body wakes to it.
void Resettle(RigidBody& rb, const void* body) {
  if (gStateGone || !body) return;
  Physics::Impl::BodyRec* r = Physics::Impl::Find(rb.Object());
  if (!r) return;
  Physics::Impl::ApplyBodySettings(*r);
  Physics::Impl::Woken(*r);
}
}  // namespace

void RigidBody::SetGravityScale(float scale) {
  def_.gravityScale = scale;
  Resettle(*this, body_);
}

void RigidBody::SetLinearDamping(float damping) {
  def_.linearDamping = damping;
  Resettle(*this, body_);
}

void RigidBody::SetAngularDamping(float damping) {
  def_.angularDamping = damping;
  Resettle(*this, body_);
}

void RigidBody::SetFixedRotation(bool fixed) {
  def_.fixedRotation = fixed;
  Resettle(*this, body_);
}

void RigidBody::SetBullet(bool bullet) {
  def_.bullet = bullet;
  Resettle(*this, body_);
}

Vec2 RigidBody::Velocity() const {
  return body_ && !gStateGone ? FromB2(static_cast<b2Body*>(body_)->GetLinearVelocity()) : Vec2{};
}

Vec2 RigidBody::BodyPosition() const {
  return body_ && !gStateGone ? FromB2(static_cast<b2Body*>(body_)->GetPosition()) : Object().Position().xy();
}

void RigidBody::SetVelocity(Vec2 v) {
  if (!Finite(v)) return;
  MayWake();
  if (b2Body* b = BodyFor(*this, body_)) Edit::SetLinearVelocity(b, ToB2(v));
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  MayWake();
  if (b2Body* b = BodyFor(*this, body_)) Edit::SetAngularVelocity(b, degreesPerSecond * kDegToRad);
}

void RigidBody::ApplyImpulse(Vec2 impulse) {
  if (!Finite(impulse)) return;
  MayWake();
  if (b2Body* b = BodyFor(*this, body_)) Edit::ApplyLinearImpulseToCenter(b, ToB2(impulse), true);
}

void RigidBody::Sleep() {
  if (b2Body* b = BodyFor(*this, body_)) Edit::SetAwake(b, false);
}

void RigidBody::WakeUp() {
  MayWake();
  if (b2Body* b = BodyFor(*this, body_)) Edit::SetAwake(b, true);
}

bool RigidBody::IsAwake() const { return body_ && !gStateGone && static_cast<b2Body*>(body_)->IsAwake(); }

}  // namespace fw
