// A collision shape on a scene object, made whole from a ColliderDef: its fixtures belong to the
// object's RigidBody, or to a static body of the object's own when it has none. Its size is in
// the node's local units and follows the node's world scale.
#pragma once

#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

class RigidBody;

struct Rect {
  Vec2 min, max;
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
};

enum class ShapeKind { Circle, Box, Polygon, Edges };

struct ColliderDef {
  ShapeKind shape = ShapeKind::Circle;
  float radius = 0.5f;       // circle
  Vec2 size{1, 1};           // box
  Vec2 offset{};             // of the shape's centre (circle, box) or of its points
  std::vector<Vec2> points;  // polygon; edges: an open polyline, segments between neighbours
  bool isTrigger = false;
  float friction = 0.2f;
  float restitution = 0.05f;
  float density = 1;
  bool enabled = true;

  static ColliderDef Circle(float radius, Vec2 offset = {});
  static ColliderDef Box(Vec2 size, Vec2 offset = {});
  static ColliderDef Polygon(std::vector<Vec2> points);
  static ColliderDef Edges(std::vector<Vec2> points);
};

class Collider : public Component {
 public:
  Collider() = default;
  explicit Collider(ColliderDef def) : def_(std::move(def)) {}

  // Shorthands for obj.Add<Collider>(ColliderDef::...), with the other fields as defaulted.
  static Collider& Circle(SceneObject& obj, float radius, Vec2 offset = {});
  static Collider& Box(SceneObject& obj, Vec2 size, Vec2 offset = {});
  static Collider& Polygon(SceneObject& obj, std::vector<Vec2> points);
  static Collider& Edges(SceneObject& obj, std::vector<Vec2> points);

  const ColliderDef& Def() const { return def_; }
  ShapeKind Shape() const { return def_.shape; }
  bool IsTrigger() const { return def_.isTrigger; }
  bool Enabled() const { return def_.enabled; }

  // Every setter takes effect at once: the next query and the next step see the new shape.
  // A shape that keeps its kind and its number of corners is resized in place, so its
  // contacts go on (a growing bubble begins no new collision).
  void SetEnabled(bool enabled);
  void SetRadius(float radius);
  void SetSize(Vec2 size);
  void SetOffset(Vec2 offset);
  void SetPoints(std::vector<Vec2> points);
  void SetTrigger(bool isTrigger);
  void SetFriction(float friction);
  void SetRestitution(float restitution);
  void SetDensity(float density);

  // World-space axis-aligned bounds of the shape, also while disabled or inactive.
  Rect Bounds() const;
  RigidBody* AttachedBody() const;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override;
  void OnTransformChanged() override;

 private:
  friend class Physics;
  void Changed();
  ColliderDef def_;
};

}  // namespace fw
