// Scene objects: a tree of named nodes with a transform, an active flag, a physics layer and
// components. The world owns every object; everybody else holds an ObjRef or a Ref<T>, which
// turn empty when the object is destroyed (an index plus a generation, never a dangling
// pointer). Instance ids are unique within the process and never reused.
//
// A handle names one life of an object. A pool that hands a parked object out again gives it
// a new life (NewLife): handles to the earlier life turn empty, and every delayed call,
// scheduled call, tween and routine that the earlier life owned is dropped without running,
// exactly as if the object had been destroyed and made anew, while it keeps its instance id,
// components and place in the scene. The engine's own books (the frame lists, physics) follow
// the object through its lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/InlineFunction.h"
#include "platform/Math.h"
#include "platform/ObjectStore.h"
#include "platform/PhysicsLayer.h"

namespace fw {

class SceneObject;
class Component;
class Collider;

// A weak reference to a scene object: empty once the object is destroyed.
struct ObjRef {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a living object
  SceneObject* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const ObjRef&) const = default;
};

// A weak reference to a component, empty once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component);  // NOLINT: implicit on purpose, a Ref is made where a pointer is at hand
  T* Get() const;
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return obj_ == o.obj_ && ptr_ == o.ptr_; }
  ObjRef Object() const { return obj_; }

 private:
  ObjRef obj_;
  T* ptr_ = nullptr;
};

// Base of every behaviour attached to a scene object.
class Component : public StoreAllocated {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}    // at creation (after a template or scene builder has finished)
  virtual void Start() {}    // before the first Update, once the object is active
  virtual void Update() {}   // once per frame while the object is active
  virtual void OnDestroy() {}
  virtual void OnEnable() {}   // the object became active in the hierarchy
  virtual void OnDisable() {}  // the object became inactive in the hierarchy
  virtual void OnLayerChanged() {}
  virtual void OnTransformChanged() {}  // scale of this node changed (colliders resize)
  virtual void OnCollisionBegin(Collider& /*self*/, Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*self*/, Collider& /*other*/) {}
  virtual void OnAppPause(bool /*paused*/) {}

  SceneObject& Object() const { return *object_; }
  bool Started() const { return started_; }
  // Its class overrides OnCollisionBegin or OnTriggerStay: contacts are delivered to those only.
  bool HearsCollisions() const { return hearsCollisions_; }
  bool HearsTriggers() const { return hearsTriggers_; }

  // Scheduled calls of this component by name (cancelled by name before they are set again).
  void ScheduleCall(std::string_view name, float delaySeconds, InlineFunction<void()> fn);
  void CancelCall(std::string_view name);
  bool IsCallPending(std::string_view name) const;

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* object_ = nullptr;
  bool started_ = false;
  bool awoken_ = false;
  bool updates_ = false;  // its class overrides Update: the frame calls only those
  bool hearsCollisions_ = false;
  bool hearsTriggers_ = false;
};

using ComponentList = std::vector<std::unique_ptr<Component>, StoreAllocator<std::unique_ptr<Component>>>;

class SceneObject : public StoreAllocated {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  int InstanceId() const { return instanceId_; }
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
  int instanceId_ = 0;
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

// Owner of all scene objects, and the registry of object templates and scenes.
class World {
 public:
  using TemplateFn = std::function<SceneObject&(World& world)>;

  static World& Get();
  // Size of the UI canvas in reference pixels; the screen sets it.
  static void SetCanvasSize(Vec2 size);
  static Vec2 CanvasSize();

  SceneObject& Create(std::string name, SceneObject* parent = nullptr);
  // Makes an object from a named template, placed at a world position.
  SceneObject& Instantiate(std::string_view templateName, Vec3 position = {}, float rotation = 0,
                           SceneObject* parent = nullptr);
  // Destroys at once: OnDestroy runs, children go too, every reference turns empty, and every
  // call, tween and routine owned by the object is dropped. Memory is freed at the end of the
  // frame, so a component may destroy its own object.
  void Destroy(SceneObject& obj);
  SceneObject* Resolve(ObjRef ref) const;
  // The object a handle was taken from, whichever life it is in now: for the engine's own
  // books, which follow an object through its lives. Empty once the object is destroyed.
  SceneObject* ResolveAnyLife(ObjRef ref) const;
  SceneObject* Find(std::string_view name) const;  // first living root-or-child with the name
  size_t LiveCount() const { return live_; }
  // Every living object, in creation order (slots of destroyed objects are skipped).
  template <class Fn>
  void ForEach(Fn&& fn) const;

  static void RegisterTemplate(std::string name, TemplateFn fn);
  static bool HasTemplate(std::string_view name);

  // Engine: runs Start for new components and Update for all, in creation order.
  void StartAndUpdate();
  void FreeDestroyed();
  // Destroys every object not kept across loads.
  void DestroySceneObjects();
  // Destroys everything and forgets templates' instances (tests call this between cases).
  void Reset();
  // Engine: room in the world's own lists for `count` more objects than live now.
  void KeepRoom(size_t count);

  // While > 0, Awake of new components waits until the outermost build has finished.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  void QueueAwake(Component* c);

  void CallOnAll(const std::function<void(Component&)>& fn);

 private:
  friend class SceneObject;
  struct Slot {
    std::unique_ptr<SceneObject> obj;
    uint32_t generation = 1;
  };
  // An object on one of the frame's lists, in creation order (instance ids only grow).
  struct Listed {
    int id;
    ObjRef ref;
  };
  // The frame visits only objects that may have a component to start (active ones; an object
  // that becomes active is listed again) and objects with a component that updates.
  struct FrameList {
    std::vector<Listed> objects;
    size_t at = 0;        // the entry being visited while a pass runs
    bool passing = false;
    void Insert(const SceneObject& obj);
  };
  void ListForStart(SceneObject& obj);
  void ListForUpdate(SceneObject& obj);
  void DestroyRecursive(SceneObject& obj);
  void Renew(SceneObject& obj);

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<Component*> pendingAwake_;
  std::vector<ObjRef> order_;  // creation order
  FrameList toStart_, toUpdate_;
  size_t live_ = 0;
  int buildDepth_ = 0;
  int nextInstanceId_ = 1;
  bool orderDirty_ = false;
};

// Asynchronous scene loading with held activation.
struct AsyncLoad {
  float progress = 0;
  bool isDone = false;
  bool activationAllowed = true;
};

class Scenes {
 public:
  using BuildFn = std::function<void()>;
  static void Register(std::string name, BuildFn build);
  // Replaces the current scene at once (start of the app, tests).
  static void Load(const std::string& name);
  // Starts an asynchronous load. Progress rises over a few frames and stops at 0.9 until
  // activation is allowed; the next frame then swaps the scene and reports done.
  static std::shared_ptr<AsyncLoad> LoadAsync(const std::string& name);
  static const std::string& ActiveName();
  static bool Exists(const std::string& name);
  static int LoadsCompleted();
  // Engine: advances a pending load by one frame.
  static void Advance();
  static void Reset();
};

// ---- inline template implementations ----

inline World& World::Get() {
  static World world;
  return world;
}

inline SceneObject* World::Resolve(ObjRef ref) const {
  if (ref.generation == 0 || ref.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[ref.index];
  if (slot.generation != ref.generation || !slot.obj || !slot.obj->alive_) return nullptr;
  return slot.obj.get();
}

inline SceneObject* World::ResolveAnyLife(ObjRef ref) const {
  if (ref.generation == 0 || ref.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[ref.index];
  if (!slot.obj || !slot.obj->alive_) return nullptr;
  // The slot's generation counts up through the lives of the object holding it.
  const uint32_t lives = slot.generation - slot.obj->firstGeneration_;
  return slot.generation - ref.generation <= lives ? slot.obj.get() : nullptr;
}

inline SceneObject* ObjRef::Get() const { return World::Get().Resolve(*this); }

template <class T>
Ref<T>::Ref(T* component) : ptr_(component) {
  if (component) obj_ = component->Object().Handle();
}

template <class T>
T* Ref<T>::Get() const {
  return ptr_ && obj_.Get() ? ptr_ : nullptr;
}

template <class T, class... Args>
T& SceneObject::Add(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
  c->updates_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  c->hearsCollisions_ = !std::is_same_v<decltype(&T::OnCollisionBegin), void (Component::*)(Collider&, Collider&)>;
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

template <class Fn>
void World::ForEach(Fn&& fn) const {
  for (const Slot& s : slots_)
    if (s.obj && s.obj->alive_) fn(*s.obj);
}

}  // namespace fw
