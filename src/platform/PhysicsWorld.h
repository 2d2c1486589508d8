// The one physics world: its layers and their collision matrix, gravity, the fixed step, the
// queries, and the at-rest bookkeeping. One world unit is one metre. Contacts found during a
// step are delivered to components after the step, never from inside a Box2D callback.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/PhysicsLayer.h"

namespace fw {

class Collider;
class SceneObject;

class Physics {
 public:
  static constexpr int kMaxLayers = PhysicsLayer::kMax;

  // Layers are defined once, by name, when the game registers its content ("Default" is
  // always there); defining a name again gives the same layer. Looking up a name that was never
  // defined is a fault in the code: it is reported and the program stops, instead of a silent
  // new layer that collides with everything.
  static PhysicsLayer DefineLayer(std::string_view name);
  static PhysicsLayer Layer(std::string_view name);
  static bool IsLayerDefined(std::string_view name);
  static LayerMask MaskOf(std::initializer_list<PhysicsLayer> layers);
  static LayerMask MaskOf(std::initializer_list<std::string_view> names);
  static void SetLayersCollide(PhysicsLayer a, PhysicsLayer b, bool collide);
  static bool LayersCollide(PhysicsLayer a, PhysicsLayer b);

  static void SetGravity(Vec2 g);

  // Queries see enabled colliders of active objects on the mask's layers (triggers included),
  // in creation order, as the world is at the moment of the call (PhysicsQueries.cpp).
  static void OverlapCircle(Vec2 center, float radius, LayerMask mask, std::vector<Collider*>& out);
  static void OverlapBox(Vec2 center, Vec2 size, LayerMask mask, std::vector<Collider*>& out);
  static Collider* PointPick(Vec2 point, LayerMask mask);
  // Whether OverlapCircle(center, radius, mask) would hold a collider of `obj`, answered from
  // its own fixtures with the same tests: for a reader that knows whom it looks for.
  static bool CircleReaches(Vec2 center, float radius, LayerMask mask, const SceneObject& obj);

  // Engine: one fixed step. Brings the bodies of nodes moved by code to their nodes, steps,
  // writes bodies back to their nodes, then delivers collision-begin and trigger-stay.
  static void Step(float dt);
  static void Reset();  // a fresh world; the defined layers stay (tests)
  // Engine: room for `count` more bodies than there are, set aside where play cannot feel it.
  static void KeepRoom(size_t count);

  static int BodyCount();
  // FNV-1a 64 of the bits of every body's position and angle, in the world's order: two runs
  // that simulate alike give the same digest at the same frame, on any machine.
  static uint64_t BodyDigest();
  static int AwakeBodyCount();
  // False only when no body that takes part in the simulation can be awake: every one slept
  // through the last step and nothing has woken, moved or pushed one since.
  static bool AnyBodyMayBeAwake();

  // The Box2D side, shared by the physics files only (PhysicsState.h).
  struct Impl;
};

}  // namespace fw
