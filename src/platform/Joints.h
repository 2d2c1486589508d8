// Joints between this object's body and a connected one, made whole from their definitions.
// A joint is made once both bodies exist and the connected body is set; it goes with either
// body.
#pragma once

#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

class RigidBody;

struct HingeJointDef {
  Vec2 anchor{};           // in this body's local space
  Vec2 connectedAnchor{};  // in the connected body's local space
};

// A hinge at an anchor of each body.
class HingeJoint : public Component {
 public:
  HingeJoint() = default;
  explicit HingeJoint(const HingeJointDef& def) : def_(def) {}
  const HingeJointDef& Def() const { return def_; }
  // Remakes the joint at the new anchors.
  void SetAnchors(Vec2 anchor, Vec2 connectedAnchor);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  RigidBody* ConnectedBody() const { return connected_.Get(); }
  void SetConnectedBody(RigidBody* body);
  void OnDestroy() override;
  void OnDisable() override;
  void OnEnable() override;

 private:
  friend class Physics;
  HingeJointDef def_;
  Ref<RigidBody> connected_;
  bool enabled_ = true;
  void* joint_ = nullptr;
};

struct DistanceJointDef {
  Vec2 anchor{};
  Vec2 connectedAnchor{};
  float distance = -1;  // below 0: the distance when the joint is made
  bool maxDistanceOnly = true;
};

// Keeps the anchors of this body and a connected one at most (or exactly) a distance apart.
class DistanceJoint : public Component {
 public:
  DistanceJoint() = default;
  explicit DistanceJoint(const DistanceJointDef& def) : def_(def) {}
  const DistanceJointDef& Def() const { return def_; }
  // Remakes the joint to the new definition.
  void SetDef(const DistanceJointDef& def);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  RigidBody* ConnectedBody() const { return connected_.Get(); }
  void SetConnectedBody(RigidBody* body);
  void OnDestroy() override;
  void OnDisable() override;
  void OnEnable() override;

 private:
  friend class Physics;
  DistanceJointDef def_;
  Ref<RigidBody> connected_;
  bool enabled_ = true;
  void* joint_ = nullptr;
};

}  // namespace fw
