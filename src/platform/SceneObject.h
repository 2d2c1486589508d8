// A node of the scene: a transform, an active flag, a physics layer and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/ObjectStore.h"
#include "platform/PhysicsLayer.h"

namespace fw {

using ComponentList = std::vector<std::unique_ptr<Component>, StoreAllocator<std::unique_ptr<Component>>>;

class SceneObject : public StoreAllocated {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  int Id() const { return id_; }
  ObjRef Handle() const { return self_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool IsAlive() const { return alive_; }

  // Active flags, as set and as seen through the parents.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // Physics layer (see Physics::DefineLayer); a change refilters the object's colliders at once.
  PhysicsLayer Layer() const { return layer_; }
  void SetLayer(PhysicsLayer layer);

  // Canvas nodes are laid out in the UI canvas (reference pixels) instead of the world.
  bool IsCanvas() const;
  void SetCanvasRoot(bool isRoot) { canvasRoot_ = isRoot; }
  // Where a canvas node sits on the screen, as a fraction of the canvas (0,0 bottom left);
  // used only by nodes whose parent is a canvas root. Position() of a canvas node is in
  // canvas reference pixels and includes this anchor.
  Vec2 anchor{0.5f, 0.5f};

  SceneObject* Parent() const { return parent_; }
  // In the engine's store, like the objects: a parent whose list outgrows its room in play
  // takes the new room from memory set aside at the scene load.
  using ChildList = std::vector<SceneObject*, StoreAllocator<SceneObject*>>;
  const ChildList& Children() const { return children_; }
  // Re-parents, keeping the world position, rotation and scale when keepWorld is set.
  void SetParent(SceneObject* parent, bool keepWorld = true);

  // Transform. Rotation is about z, in degrees. World values combine the parents'.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  float LocalRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees);
  // Both at once, told as one move: what physics writes back for every moving body.
  void SetLocalPose(Vec3 p, float degrees);
  // The same, not told to the move observer: for physics writing a body's pose back to a node
  // without children, where the observer would hear nothing it does not know (the nodes above
  // a watched node are watched already).
  void SetLocalPoseUnheard(Vec3 p, float degrees) {
    localPosition_ = p;
    localRotation_ = degrees;
    ++transformVersion_;
    ++sceneChanges_;
  }
  float Rotation() const;
  void SetRotation(float degrees);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec2 WorldScale() const;
  // Maps a point from this node's space to its parent's space chain (the world or the canvas).
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  // Counts every change of this node's own transform (not of its parents').
  uint32_t TransformVersion() const { return transformVersion_; }
  // Counts the changes that a reader of the scene may cache against: any node's transform,
  // parent, active flag or layer, a component added, an object destroyed, and what components
  // report with NoteSceneChange (a collider switched, a bubble's kind). While it stays the same,
  // every node is where it was, as it was.
  static uint64_t SceneChanges() { return sceneChanges_; }
  static void NoteSceneChange() {
    ++sceneChanges_;
    ++structureChanges_;
  }
  // The same less the moves of nodes: which objects there are and how they are set up (parents,
  // active flags, layers, components, destruction, new lives, what components report). A
  // reader that does not look at where things are may cache against it through play in motion.
  static uint64_t StructureChanges() { return structureChanges_; }
  // Physics is told of every change of a watched node's transform or parent (nodes with a
  // body and the nodes above them), so that it never has to look at the nodes that did not move.
  using MoveObserver = void (*)(SceneObject& node);
  static void SetMoveObserver(MoveObserver observer) { moveObserver_ = observer; }
  void WatchMoves() { watchMoves_ = true; }
  bool MovesWatched() const { return watchMoves_; }

  template <class T, class... Args>
  T& Add(Args&&... args);
  template <class T>
  T* Get() const;
  template <class T>
  T* GetInChildren() const;  // this object first, then its children depth-first
  template <class T>
  void GetAll(std::vector<T*>& out) const;
  const ComponentList& Components() const { return components_; }

  // Starts a new life for this object and its children: every handle to them taken so far
  // turns empty, and every call, tween and routine they own is dropped without running.
  // The pools call it when they hand a parked object out again.
  void NewLife();

  // Survives scene loads (with its children).
  void KeepAcrossLoads();
  bool IsKeptAcrossLoads() const { return keepAcrossLoads_; }

  // Finds a child (direct) by name.
  SceneObject* FindChild(std::string_view name) const;

 private:
  friend class World;
  SceneObject() = default;
  void AttachComponent(std::unique_ptr<Component> c);
  void PropagateActive(bool wasActive);
  void NotifyTransformChanged();
  void Moved() {
    ++transformVersion_;
    ++sceneChanges_;
    if (watchMoves_ && moveObserver_) moveObserver_(*this);
  }
  bool HasUnstarted() const;

  static inline uint64_t sceneChanges_ = 0;
  static inline uint64_t structureChanges_ = 0;
  static inline MoveObserver moveObserver_ = nullptr;

  std::string name_;
  int id_ = 0;
  ObjRef self_;
  uint32_t firstGeneration_ = 0;  // of its first life: its lives hold the slot from there on
  bool alive_ = true;
  bool activeSelf_ = true;
  bool keepAcrossLoads_ = false;
  bool canvasRoot_ = false;
  bool watchMoves_ = false;
  PhysicsLayer layer_;
  SceneObject* parent_ = nullptr;
  ChildList children_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  uint32_t transformVersion_ = 0;
  // On the world's lists of objects with components to start, and with components to update.
  bool startListed_ = false;
  bool updateListed_ = false;
  ComponentList components_;
};

template <class T, class... Args>
T& SceneObject::Add(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
  c->updates_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  c->hearsCollisions_ =
      !std::is_same_v<decltype(&T::OnCollisionBegin), void (Component::*)(Collider&, Collider&)>;
  c->hearsTriggers_ = !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&, Collider&)>;
  T& ref = *c;
  AttachComponent(std::move(c));
  return ref;
}

template <class T>
T* SceneObject::Get() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetInChildren() const {
  if (auto* t = Get<T>()) return t;
  for (SceneObject* child : children_)
    if (auto* t = child->GetInChildren<T>()) return t;
  return nullptr;
}

template <class T>
void SceneObject::GetAll(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

}  // namespace fw
