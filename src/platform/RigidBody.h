// A rigid body on the node of its scene object, made whole from a BodyDef. Colliders on the same
// object are its fixtures. The node's world position and rotation follow the body after each
// step; moving the node from code (a tween, a re-parent) moves the body before the next step
// or query.
#pragma once

#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool fixedRotation = false;
  // Swept against moving bodies too, not only against walls: for a thin body that fast ones
  // must not pass through.
  bool bullet = false;
};

class RigidBody : public Component {
 public:
  RigidBody() = default;
  explicit RigidBody(BodyType type) { def_.type = type; }
  explicit RigidBody(const BodyDef& def) : def_(def) {}

  const BodyDef& Def() const { return def_; }
  BodyType Type() const { return def_.type; }
  bool IsKinematic() const { return def_.type == BodyType::Kinematic; }

  // Every setter takes effect at once and wakes the body, so the next step answers it.
  void SetType(BodyType type);
  void SetKinematic(bool kinematic) { SetType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }
  void SetGravityScale(float scale);
  void SetLinearDamping(float damping);
  void SetAngularDamping(float damping);
  void SetFixedRotation(bool fixed);
  void SetBullet(bool bullet);

  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  void SetAngularVelocity(float degreesPerSecond);
  void ApplyImpulse(Vec2 impulse);
  void Sleep();
  void WakeUp();
  bool IsAwake() const;
  // Where the body is, as the world has it (the node shows the same after a step).
  Vec2 BodyPosition() const;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  BodyDef def_;
  void* body_ = nullptr;  // the b2Body, seen only by the physics files
};

}  // namespace fw
