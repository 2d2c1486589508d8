// Contacts: recorded from inside Box2D's step, delivered to the components after it.
#include "platform/Contacts.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/PhysicsState.h"

namespace fw::physics {
namespace {

PairKey KeyOf(const Collider* a, const Collider* b) {
  return std::less<const Collider*>()(a, b) ? PairKey{a, b} : PairKey{b, a};
}

bool Live(ObjRef ref) {
  SceneObject* o = ref.Get();
  return o && o->ActiveInHierarchy();
}

// Calls fn on each component of self's object that hears the event, while both objects stay
// alive and active: an earlier component may destroy or deactivate either of them.
template <class Hears, class Fn>
void DeliverTo(ObjRef selfRef, Collider& self, ObjRef otherRef, Collider& other, Hears hears, Fn fn) {
  SceneObject* obj = selfRef.Get();
  if (!obj) return;
  for (size_t i = 0; i < obj->Components().size(); ++i) {
    Component& comp = *obj->Components()[i];
    if (!hears(comp)) continue;  // the base class's empty handler: nothing to call
    if (!Live(selfRef) || !Live(otherRef)) return;
    fn(comp, self, other);
  }
}

}  // namespace

// ---- TouchTable ----

Touch& TouchTable::operator[](const PairKey& key) {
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

Touch* TouchTable::Find(const PairKey& key) {
  if (cells_.empty()) return nullptr;
  for (size_t i = Home(key); cells_[i].used; i = (i + 1) & (cells_.size() - 1))
    if (cells_[i].key == key) return &cells_[i].value;
  return nullptr;
}

void TouchTable::Erase(const PairKey& key) {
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

void TouchTable::Clear() {
  for (Cell& c : cells_) c.used = false;
  size_ = 0;
}

// Pointers share their low bits (alignment): mix them all into the bits the mask keeps.
size_t TouchTable::Home(const PairKey& key) const {
  uint64_t h = reinterpret_cast<uintptr_t>(key.a) * 0x9E3779B97F4A7C15ull ^
               reinterpret_cast<uintptr_t>(key.b) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<size_t>(h) & (cells_.size() - 1);
}

void TouchTable::Grow() {
  std::vector<Cell> old = std::move(cells_);
  cells_.assign(old.empty() ? 256 : old.size() * 2, Cell{});
  size_ = 0;
  for (const Cell& c : old)
    if (c.used) (*this)[c.key] = c.value;
}

// ---- Listener ----

void Listener::BeginContact(b2Contact* contact) {
  Collider* a = ColliderOf(contact->GetFixtureA());
  Collider* b = ColliderOf(contact->GetFixtureB());
  if (!a || !b) return;
  Contacts& cs = St().contacts;
  Touch& t = cs.touching[KeyOf(a, b)];
  if (t.count++ > 0) return;
  t.sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
  Contact c{a, b, a->Object().Handle(), b->Object().Handle()};
  (t.sensor ? cs.sensors : cs.begins).push_back(c);
}

void Listener::EndContact(b2Contact* contact) {
  Collider* a = ColliderOf(contact->GetFixtureA());
  Collider* b = ColliderOf(contact->GetFixtureB());
  if (!a || !b) return;
  Contacts& cs = St().contacts;
  const PairKey key = KeyOf(a, b);
  Touch* t = cs.touching.Find(key);
  if (!t || --t->count > 0) return;
  if (t->sensor) {
    auto pos = std::find_if(cs.sensors.begin(), cs.sensors.end(), [&](const Contact& c) {
      return (c.a == a && c.b == b) || (c.a == b && c.b == a);
    });
    if (pos != cs.sensors.end()) cs.sensors.erase(pos);
  }
  cs.touching.Erase(key);
}

bool Listener::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const auto& m = St().matrix;
  const int la = SafeLayer(a->GetFilterData().groupIndex), lb = SafeLayer(b->GetFilterData().groupIndex);
  return (m[static_cast<size_t>(la)] >> lb) & 1u;
}

void Listener::SayGoodbye(b2Joint* joint) {
  if (auto* e = reinterpret_cast<JointEntry*>(joint->GetUserData().pointer)) Physics::Impl::JointGone(*e);
}

// ---- delivery ----

void Contacts::Deliver() {
  // The lists are copied first and every object is checked before each call.
  std::vector<Contact>& events = scratch;
  events.swap(begins);
  begins.clear();
  auto collision = [](Component& comp, Collider& self, Collider& other) {
    comp.OnCollisionBegin(self, other);
  };
  auto hearsCollision = [](const Component& comp) { return comp.HearsCollisions(); };
  for (size_t i = 0; i < events.size(); ++i) {
    const Contact c = events[i];
    DeliverTo(c.refA, *c.a, c.refB, *c.b, hearsCollision, collision);
    DeliverTo(c.refB, *c.b, c.refA, *c.a, hearsCollision, collision);
  }
  events.assign(sensors.begin(), sensors.end());
  auto stay = [](Component& comp, Collider& self, Collider& other) { comp.OnTriggerStay(self, other); };
  auto hearsTrigger = [](const Component& comp) { return comp.HearsTriggers(); };
  for (size_t i = 0; i < events.size(); ++i) {
    const Contact c = events[i];
    // A pair switched off by an earlier call no longer overlaps.
    auto still = [&] { return Live(c.refA) && Live(c.refB) && c.a->Enabled() && c.b->Enabled(); };
    if (!still()) continue;
    DeliverTo(c.refA, *c.a, c.refB, *c.b, hearsTrigger, stay);
    if (!still()) continue;
    DeliverTo(c.refB, *c.b, c.refA, *c.a, hearsTrigger, stay);
  }
  events.clear();
}

void Contacts::Clear() {
  begins.clear();
  sensors.clear();
  touching.Clear();
  scratch.clear();
}

}  // namespace fw::physics
