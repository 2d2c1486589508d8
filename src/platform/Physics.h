// 2-D physics over Box2D, seen by the game as components and queries. One world unit is one
// metre. Contacts found during a step are delivered to components after the step, never from
// inside a Box2D callback.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

struct Rect {
  Vec2 min, max;
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
};

enum class BodyType { Static, Kinematic, Dynamic };

// A rigid body on the node of its scene object. Colliders on the same object are its fixtures.
// The node's world position and rotation follow the body after each step; moving the node
// from code (a tween, a re-parent) moves the body before the next step.
class RigidBody : public Component {
 public:
  RigidBody() = default;
  explicit RigidBody(BodyType type) : type_(type) {}

  BodyType Type() const { return type_; }
  void SetType(BodyType type);
  bool IsKinematic() const { return type_ == BodyType::Kinematic; }
  void SetKinematic(bool kinematic) { SetType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }

  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  void SetAngularVelocity(float degreesPerSecond);
  void ApplyImpulse(Vec2 impulse);
  void Sleep();
  void WakeUp();
  bool IsAwake() const;

  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool fixedRotation = false;
  // Swept against moving bodies too, not only against walls: for a thin body that fast ones
  // must not pass through.
  bool bullet = false;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

  void* NativeBody() const { return body_; }  // b2Body*, for the physics layer only

 private:
  friend class Physics;
  BodyType type_ = BodyType::Dynamic;
  void* body_ = nullptr;
};

enum class ShapeKind { Circle, Box, Polygon, Edges };

// A collision shape. Its size is in the node's local units and follows the node's world scale.
class Collider : public Component {
 public:
  static Collider& Circle(SceneObject& obj, float radius, Vec2 offset = {});
  static Collider& Box(SceneObject& obj, Vec2 size, Vec2 offset = {});
  static Collider& Polygon(SceneObject& obj, std::vector<Vec2> points);
  // An open polyline (walls): points in order, segments between neighbours.
  static Collider& Edges(SceneObject& obj, std::vector<Vec2> points);

  ShapeKind shape = ShapeKind::Circle;
  float radius = 0.5f;
  Vec2 size{1, 1};
  Vec2 offset{};
  std::vector<Vec2> points;
  bool isTrigger = false;
  float friction = 0.2f;
  float restitution = 0.05f;
  float density = 1;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // World-space axis-aligned bounds of the shape, also while disabled or inactive.
  Rect Bounds() const;
  RigidBody* AttachedBody() const;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override;
  void OnTransformChanged() override;

  void* NativeFixture() const { return fixture_; }

 private:
  friend class Physics;
  bool enabled_ = true;
  void* fixture_ = nullptr;
  Vec2 builtScale_{1, 1};
};

// A hinge between this object's body and a connected one, at an anchor in this node's space.
class HingeJoint : public Component {
 public:
  Vec2 anchor{};           // in this body's local space
  Vec2 connectedAnchor{};  // in the connected body's local space
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  RigidBody* ConnectedBody() const { return connected_.Get(); }
  void SetConnectedBody(RigidBody* body);
  void OnDestroy() override;
  void OnDisable() override;
  void OnEnable() override;

 private:
  friend class Physics;
  Ref<RigidBody> connected_;
  bool enabled_ = true;
  void* joint_ = nullptr;
};

// Keeps the anchors of this body and a connected one at most (or exactly) a distance apart.
class DistanceJoint : public Component {
 public:
  Vec2 anchor{};
  Vec2 connectedAnchor{};
  float distance = -1;  // below 0: the distance when the joint is made
  bool maxDistanceOnly = true;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  RigidBody* ConnectedBody() const { return connected_.Get(); }
  void SetConnectedBody(RigidBody* body);
  void OnDestroy() override;
  void OnDisable() override;
  void OnEnable() override;

 private:
  friend class Physics;
  Ref<RigidBody> connected_;
  bool enabled_ = true;
  void* joint_ = nullptr;
};

using LayerMask = uint32_t;

class Physics {
 public:
  static constexpr int kMaxLayers = 32;
  // "Default" is 0; other names get the next free index the first time they are named.
  static int LayerFromName(std::string_view name);
  static LayerMask MaskOf(std::initializer_list<std::string_view> names);
  static void SetLayersCollide(int a, int b, bool collide);
  static bool LayersCollide(int a, int b);

  static void SetGravity(Vec2 g);

  // Queries see enabled colliders of active objects on the mask's layers (triggers included).
  static void OverlapCircle(Vec2 center, float radius, LayerMask mask, std::vector<Collider*>& out);
  static void OverlapBox(Vec2 center, Vec2 size, LayerMask mask, std::vector<Collider*>& out);
  static Collider* PointPick(Vec2 point, LayerMask mask);

  // Engine: one fixed step. Pushes moved nodes to their bodies, steps, writes bodies back to
  // their nodes, then delivers collision-begin and trigger-stay to the components.
  static void Step(float dt);
  static void Reset();  // a fresh world (tests)
  // Engine: room for `count` more bodies than there are, set aside where play cannot feel it.
  static void KeepRoom(size_t count);

  static int BodyCount();
  static int AwakeBodyCount();
  // False only when no body that takes part in the simulation can be awake: every one slept
  // through the last step and nothing has woken, moved or pushed one since.
  static bool AnyBodyMayBeAwake();

  // For measuring tools only: the b2World* (nullptr before the first body), and a function
  // called with it right before (false) and right after (true) every Box2D step.
  using StepObserver = void (*)(void* nativeWorld, bool afterStep);
  static void* NativeWorld();
  static void SetStepObserver(StepObserver observer);

  // The Box2D side, defined in Physics.cpp: a member so it may reach the components' state.
  struct Impl;
};

}  // namespace fw
