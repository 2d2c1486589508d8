// Scene objects and the components on them: transforms, active flags, layers, lives.
#include "platform/SceneObject.h"

#include <algorithm>

#include "platform/Scheduler.h"
#include "platform/World.h"

namespace fw {

// ---- Component ----

void Component::ScheduleCall(std::string_view name, float delaySeconds, InlineFunction<void()> fn) {
  Scheduler::ScheduleCall(*this, name, delaySeconds, std::move(fn));
}
void Component::CancelCall(std::string_view name) { Scheduler::CancelCall(*this, name); }
bool Component::IsCallPending(std::string_view name) const { return Scheduler::IsCallPending(*this, name); }

// ---- SceneObject ----

SceneObject::~SceneObject() = default;

// One inactive node anywhere up the chain is enough for false. Only this object's own alive_ is
// looked at, not its parents'.
bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return alive_;
}

// The flag is stored even under an inactive parent, but components hear of it only when the state
// seen through the parents really flips.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  ++sceneChanges_;
  ++structureChanges_;
  const bool now = ActiveInHierarchy();
  if (was != now) PropagateActive(now);
}

void SceneObject::PropagateActive(bool nowActive) {
  if (nowActive && HasUnstarted()) World::Get().ListForStart(*this);
  // Walked by index because a callback may add a component, and a growing vector would invalidate
  // iterators.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->awoken_) continue;
    if (nowActive)
      c->OnEnable();
    else
      c->OnDisable();
  }
  // A child switched off by its own flag was inactive before and still is, so its whole branch is
  // skipped.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->activeSelf_) children_[i]->PropagateActive(nowActive);
}

// The new layer is stored before the components are told, so they read it in OnLayerChanged.
// Children keep their own layers.
void SceneObject::SetLayer(PhysicsLayer layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  ++sceneChanges_;
  ++structureChanges_;
  for (auto& c : components_)
    if (c->awoken_) c->OnLayerChanged();
}

bool SceneObject::IsCanvas() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->canvasRoot_) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // World values are read while the old parent is still linked; after parent_ changes they would
  // come out relative to the new one.
  const Vec3 worldPos = Position();
  const float worldRot = Rotation();
  const Vec2 worldScale = WorldScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  const bool wasActive = ActiveInHierarchy();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Without keepWorld the local values stay as they are, so the node jumps to the same place
  // relative to its new parent. With it they are solved again: world scale 2 under a parent of
  // scale 4 becomes local 0.5. A parent scale of zero cannot be divided by, so the world scale is
  // taken as the local one.
  if (keepWorld) {
    const Vec2 ps = parent_ ? parent_->WorldScale() : Vec2{1, 1};
    localScale_.x = ps.x != 0 ? worldScale.x / ps.x : worldScale.x;
    localScale_.y = ps.y != 0 ? worldScale.y / ps.y : worldScale.y;
    localRotation_ = worldRot - (parent_ ? parent_->Rotation() : 0.f);
    SetPosition(worldPos);
  }
  Moved();
  ++structureChanges_;
  const bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive) PropagateActive(nowActive);
  NotifyTransformChanged();
}

void SceneObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Moved();
}

// Nodes right under a canvas root are placed relative to their anchor on the screen.
static Vec2 AnchorOffset(const SceneObject& obj) {
  const SceneObject* p = obj.Parent();
  // Only a canvas root without a parent of its own counts here; deeper nodes get no offset. On an
  // 800 by 600 canvas the default anchor of 0.5, 0.5 gives 400, 300.
  if (!p || !p->IsCanvas() || p->Parent() != nullptr) return {};
  const Vec2 size = World::CanvasSize();
  return {obj.anchor.x * size.x, obj.anchor.y * size.y};
}

// Scales the local offset by the parent's world scale, turns it by the parent's rotation, then
// adds the parent's position. Under an unrotated parent at x 10 with scale 2, local x 3 lands at
// 16. Depth is only added, never scaled.
Vec3 SceneObject::Position() const {
  if (!parent_) return localPosition_;
  // The parent's position is asked for once: asking for it again for z would walk the chain
  // twice per level, so the cost would double with each level of depth.
  const Vec3 parentPosition = parent_->Position();
  const Vec2 local = localPosition_.xy() + AnchorOffset(*this);
  const Vec2 s = parent_->WorldScale();
  const Vec2 scaled{local.x * s.x, local.y * s.y};
  const Vec2 p = parentPosition.xy() + Rotate(scaled, parent_->Rotation());
  return {p.x, p.y, parentPosition.z + localPosition_.z};
}

// Undoes Position() in reverse order: subtract the parent, turn back, divide by scale, take off
// the anchor. World x 16 under that same parent gives (16 - 10) / 2 = 3. On an axis where the
// parent's scale is zero, the quotient is taken as 0. Any change to Position() must be mirrored
// here.
void SceneObject::SetPosition(Vec3 p) {
  if (!parent_) {
    localPosition_ = p;
  } else {
    const Vec3 parentPosition = parent_->Position();
    const Vec2 s = parent_->WorldScale();
    const Vec2 r = Rotate(p.xy() - parentPosition.xy(), -parent_->Rotation());
    const Vec2 local = Vec2{s.x != 0 ? r.x / s.x : 0.f, s.y != 0 ? r.y / s.y : 0.f} - AnchorOffset(*this);
    localPosition_ = {local.x, local.y, p.z - parentPosition.z};
  }
  Moved();
}

void SceneObject::SetLocalRotation(float degrees) {
  localRotation_ = degrees;
  Moved();
}

void SceneObject::SetLocalPose(Vec3 p, float degrees) {
  localPosition_ = p;
  localRotation_ = degrees;
  Moved();
}

float SceneObject::Rotation() const {
  return parent_ ? parent_->Rotation() + localRotation_ : localRotation_;
}

void SceneObject::SetRotation(float degrees) {
  localRotation_ = parent_ ? degrees - parent_->Rotation() : degrees;
  Moved();
}

// An equal scale returns early, so it neither counts as a change nor wakes caches that compare the
// counters.
void SceneObject::SetLocalScale(Vec3 s) {
  if (s == localScale_) return;
  localScale_ = s;
  Moved();
  NotifyTransformChanged();
}

// Reached from scale changes and re-parenting, not from plain moves or turns. It walks the whole
// subtree, inactive nodes included, since a child's world scale depends on every node above it.
void SceneObject::NotifyTransformChanged() {
  for (auto& c : components_)
    if (c->awoken_) c->OnTransformChanged();
  for (SceneObject* child : children_) child->NotifyTransformChanged();
}

// Multiplies axis by axis and ignores rotation, so a turned child under an unevenly scaled parent
// is not skewed.
Vec2 SceneObject::WorldScale() const {
  Vec2 s{localScale_.x, localScale_.y};
  for (const SceneObject* o = parent_; o; o = o->parent_) {
    s.x *= o->localScale_.x;
    s.y *= o->localScale_.y;
  }
  return s;
}

Vec2 SceneObject::TransformPoint(Vec2 local) const {
  const Vec2 s = WorldScale();
  const Vec2 scaled{local.x * s.x, local.y * s.y};
  return Position().xy() + Rotate(scaled, Rotation());
}

// The inverse of TransformPoint; an axis with zero world scale maps to 0 instead of dividing by
// zero.
Vec2 SceneObject::InverseTransformPoint(Vec2 world) const {
  const Vec2 s = WorldScale();
  const Vec2 r = Rotate(world - Position().xy(), -Rotation());
  return {s.x != 0 ? r.x / s.x : 0.f, s.y != 0 ? r.y / s.y : 0.f};
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  // Taken before the move, which leaves c empty.
  Component* raw = c.get();
  components_.push_back(std::move(c));
  ++sceneChanges_;
  ++structureChanges_;
  World& world = World::Get();
  world.ListForStart(*this);
  // updates_ is set by Add before it calls here, so only a component whose type has its own Update
  // puts the object on that list.
  if (raw->updates_) world.ListForUpdate(*this);
  world.QueueAwake(raw);
}

bool SceneObject::HasUnstarted() const {
  for (const auto& c : components_)
    if (!c->started_) return true;
  return false;
}

void SceneObject::NewLife() { World::Get().Renew(*this); }

void SceneObject::KeepAcrossLoads() {
  // Only whole trees survive: a kept object leaves its scene parent behind.
  if (parent_) SetParent(nullptr, true);
  keepAcrossLoads_ = true;
}

// The first match in child order wins. Inactive children are found too, but one no longer alive is
// passed over even while it is still in the list.
SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (SceneObject* c : children_)
    if (c->alive_ && c->name_ == name) return c;
  return nullptr;
}

}  // namespace fw
