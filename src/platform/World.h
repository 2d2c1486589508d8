// The owner of every scene object and the registry of object templates; handles resolve here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/SceneObject.h"

namespace fw {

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
  // An object on one of the frame's lists, in creation order (object ids only grow).
  struct Listed {
    int id;
    ObjRef ref;
  };
  // The frame visits only objects that may have a component to start (active ones; an object
  // that becomes active is listed again) and objects with a component that updates.
  struct FrameList {
    std::vector<Listed> objects;
    size_t at = 0;  // the entry being visited while a pass runs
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
  int nextId_ = 1;
  bool orderDirty_ = false;
};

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

template <class Fn>
void World::ForEach(Fn&& fn) const {
  for (const Slot& s : slots_)
    if (s.obj && s.obj->alive_) fn(*s.obj);
}

}  // namespace fw
