// Contacts between colliders, private to the physics files: Box2D reports them from inside its
// step, where they are only recorded; after the step they are handed to the components
// (collision-begin once per touching pair, trigger-stay on every step of an overlap).
#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <vector>

#include "platform/Scene.h"

namespace fw::physics {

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
  Touch& operator[](const PairKey& key);
  Touch* Find(const PairKey& key);
  void Erase(const PairKey& key);
  void Clear();

 private:
  struct Cell {
    PairKey key{nullptr, nullptr};
    Touch value;
    bool used = false;
  };
  size_t Home(const PairKey& key) const;
  void Grow();
  std::vector<Cell> cells_;
  size_t size_ = 0;
};

// What the step found, in the order Box2D reported it (deterministic for the same inputs).
struct Contacts {
  std::vector<Contact> begins;   // collision-begin pairs of the current step
  std::vector<Contact> sensors;  // sensor pairs touching now
  TouchTable touching;
  std::vector<Contact> scratch;

  // Hands the step's events to the components. Every call may destroy or deactivate objects,
  // or add and remove bodies.
  void Deliver();
  void Clear();
};

// Box2D calls these from inside the step: they only record, never call into the game.
class Listener : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
 public:
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  // Layers live in the filter's group index: Box2D's own category bits are only 16 wide.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  // A body went and took its joints with it: the joint component's handle must not dangle.
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
};

}  // namespace fw::physics
