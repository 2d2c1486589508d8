// The world: the owner of every scene object, its frame lists, and the object templates.
#include "platform/World.h"

#include <algorithm>
#include <map>

#include "platform/Log.h"
#include "platform/Scheduler.h"

namespace fw {
namespace {
Vec2& CanvasSizeRef() {
  static Vec2 size{540, 960};
  return size;
}
// The transparent comparison lets a string_view be looked up without building a string. The
// registry is static, so World::Reset leaves the templates in place.
std::map<std::string, World::TemplateFn, std::less<>>& TemplateRegistry() {
  static std::map<std::string, World::TemplateFn, std::less<>> registry;
  return registry;
}
}  // namespace

// ---- World ----

void World::SetCanvasSize(Vec2 size) { CanvasSizeRef() = size; }
Vec2 World::CanvasSize() { return CanvasSizeRef(); }

SceneObject& World::Create(std::string name, SceneObject* parent) {
  uint32_t index;
  // A reused slot had its generation raised when its last object was destroyed, so old handles to
  // it do not match the new object.
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[index];
  slot.obj.reset(new SceneObject());
  SceneObject& obj = *slot.obj;
  obj.name_ = std::move(name);
  // Ids only rise, and the frame lists rely on that for their order and for telling new objects
  // from old.
  obj.id_ = nextId_++;
  obj.self_ = {index, slot.generation};
  // Renew moves the handle's generation on but leaves this one, which marks where the object's
  // lives began.
  obj.firstGeneration_ = slot.generation;
  order_.push_back(obj.self_);
  ++live_;
  if (parent) obj.SetParent(parent, false);
  return obj;
}

SceneObject& World::Instantiate(std::string_view templateName, Vec3 position, float rotation,
                                SceneObject* parent) {
  auto& registry = TemplateRegistry();
  auto it = registry.find(templateName);
  // Holds back every Awake until the object has its position, rotation and parent. Builds can
  // nest, and only the outermost EndBuild runs the queue.
  BeginBuild();
  SceneObject* obj;
  if (it == registry.end()) {
    Log::Error("unknown object template: " + std::string(templateName));
    // An unknown name still gives an empty object, so the caller gets a valid reference.
    obj = &Create(std::string(templateName));
  } else {
    obj = &it->second(*this);
  }
  obj->SetPosition(position);
  obj->SetRotation(rotation);
  if (parent) obj->SetParent(parent, true);
  EndBuild();
  return *obj;
}

void World::RegisterTemplate(std::string name, TemplateFn fn) {
  TemplateRegistry()[std::move(name)] = std::move(fn);
}
bool World::HasTemplate(std::string_view name) { return TemplateRegistry().count(name) != 0; }

void World::EndBuild() {
  if (--buildDepth_ > 0) return;
  buildDepth_ = 0;
  // Awake may create more objects; take the queue as it grows.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    // An Awake that instantiates comes back into this function: the inner run wakes what is left
    // and clears the queue, and awoken_ prevents a second call. Components of a destroyed object
    // can still be read here because the graveyard holds them.
    if (!c->object_->alive_ || c->awoken_) continue;
    c->awoken_ = true;
    c->Awake();
  }
  pendingAwake_.clear();
}

void World::QueueAwake(Component* c) {
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(c);
    return;
  }
  c->awoken_ = true;
  c->Awake();
}

// Searches in order of creation and returns the first match, inactive objects included, or null.
SceneObject* World::Find(std::string_view name) const {
  for (const ObjRef& ref : order_)
    if (SceneObject* o = ResolveAnyLife(ref); o && o->name_ == name) return o;
  return nullptr;
}

void World::Destroy(SceneObject& obj) {
  // Destroying an object twice before it is freed does nothing the second time.
  if (!obj.alive_) return;
  if (obj.parent_) {
    auto& siblings = obj.parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &obj), siblings.end());
    obj.parent_ = nullptr;
  }
  DestroyRecursive(obj);
}

void World::DestroyRecursive(SceneObject& obj) {
  // Children go first, so that a parent's OnDestroy sees a consistent tree.
  SceneObject::ChildList children = obj.children_;
  for (SceneObject* child : children) {
    child->parent_ = nullptr;
    DestroyRecursive(*child);
  }
  obj.children_.clear();
  // A component whose Awake never ran gets no OnDestroy.
  for (auto& c : obj.components_)
    if (c->awoken_) c->OnDestroy();
  obj.alive_ = false;
  ++SceneObject::sceneChanges_;
  ++SceneObject::structureChanges_;
  Slot& slot = slots_[obj.self_.index];
  // From here on, handles to the object no longer match the slot. Zero is skipped when the counter
  // wraps.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  // The memory lives on until FreeDestroyed, so an object can be destroyed from within its own
  // methods. The slot itself may be reused at once.
  graveyard_.push_back(std::move(slot.obj));
  freeSlots_.push_back(obj.self_.index);
  --live_;
  orderDirty_ = true;
}

void World::Renew(SceneObject& obj) {
  if (!obj.alive_) return;
  // Calls, tweens and routines hold their owner's handle and are dropped once it no longer
  // resolves; nothing needs to find them here.
  Slot& slot = slots_[obj.self_.index];
  if (++slot.generation == 0) slot.generation = 1;
  // The object stays at its address with its components untouched; only handles taken before this
  // stop matching.
  obj.self_.generation = slot.generation;
  ++SceneObject::structureChanges_;
  for (SceneObject* child : obj.children_) Renew(*child);
}

void World::FrameList::Insert(const SceneObject& obj) {
  // Objects are listed when they are made, so this is nearly always the end.
  auto it = objects.end();
  while (it != objects.begin() && (it - 1)->id > obj.Id()) --it;
  // Taken before the insert, which invalidates the iterator. With at = 3 and an insert at 1, the
  // visited entry moves to 4 and at follows it.
  const auto pos = static_cast<size_t>(it - objects.begin());
  objects.insert(it, {obj.Id(), obj.Handle()});
  // An object listed ahead of the one being visited waits for the next frame, as it would
  // have if every object were visited.
  if (passing && pos <= at) ++at;
}

void World::ListForStart(SceneObject& obj) {
  if (obj.startListed_) return;
  obj.startListed_ = true;
  toStart_.Insert(obj);
}

void World::ListForUpdate(SceneObject& obj) {
  if (obj.updateListed_) return;
  obj.updateListed_ = true;
  toUpdate_.Insert(obj);
}

// Runs all starts before any update, so a component started in this frame also gets its first
// Update in it.
void World::StartAndUpdate() {
  // Objects made during this frame's passes wait for the next frame.
  const int madeBefore = nextId_;
  toStart_.passing = true;
  for (toStart_.at = 0; toStart_.at < toStart_.objects.size(); ++toStart_.at) {
    // A copy, since Start may list more objects and make the vector reallocate.
    const Listed entry = toStart_.objects[toStart_.at];
    // The list is sorted by id, so everything from here on is new as well.
    if (entry.id >= madeBefore) break;
    SceneObject* o = ResolveAnyLife(entry.ref);
    if (!o) continue;
    if (!o->ActiveInHierarchy()) {
      o->startListed_ = false;  // listed again when it becomes active
      continue;
    }
    // Goes by index and reads the size each time, because Start may add components.
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->awoken_ && !c->started_) {
        c->started_ = true;
        c->Start();
        if (!o->alive_) break;
      }
    }
    // An object with a component still to start keeps its flag and stays listed for the next
    // frame.
    if (o->alive_ && !o->HasUnstarted()) o->startListed_ = false;
  }
  toStart_.passing = false;
  // Off the list: the dead, the started, and the inactive (see above).
  auto& starts = toStart_.objects;
  starts.erase(std::remove_if(starts.begin(), starts.end(),
                              [this](const Listed& e) {
                                SceneObject* o = ResolveAnyLife(e.ref);
                                return !o || !o->startListed_;
                              }),
               starts.end());
  // An object taken off above and listed again in the same pass has two entries now.
  for (size_t i = 1; i < starts.size(); ++i)
    if (starts[i].id == starts[i - 1].id) {
      starts.erase(starts.begin() + static_cast<long>(i));
      --i;
    }

  toUpdate_.passing = true;
  bool dead = false;
  for (toUpdate_.at = 0; toUpdate_.at < toUpdate_.objects.size(); ++toUpdate_.at) {
    const Listed entry = toUpdate_.objects[toUpdate_.at];
    if (entry.id >= madeBefore) break;
    SceneObject* o = ResolveAnyLife(entry.ref);
    if (!o) {
      dead = true;
      continue;
    }
    // Unlike in the start pass, an inactive object stays listed and is simply passed over.
    if (!o->ActiveInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (!c->started_ || !c->updates_) continue;
      c->Update();
      // An Update that destroys or deactivates its own object ends the turn of the components
      // after it.
      if (!o->alive_ || !o->ActiveInHierarchy()) break;
    }
  }
  toUpdate_.passing = false;
  if (dead) {
    auto& updates = toUpdate_.objects;
    updates.erase(std::remove_if(updates.begin(), updates.end(),
                                 [this](const Listed& e) { return !ResolveAnyLife(e.ref); }),
                  updates.end());
  }
}

void World::FreeDestroyed() {
  // Raw pointers to destroyed objects are valid up to this point, so call it when no object's code
  // is still running.
  graveyard_.clear();
  if (orderDirty_) {
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [this](ObjRef r) { return ResolveAnyLife(r) == nullptr; }),
                 order_.end());
    orderDirty_ = false;
  }
}

void World::DestroySceneObjects() {
  // The roots are gathered first, because OnDestroy may change order_ during the walk. Children of
  // a kept root stay with it.
  std::vector<SceneObject*> roots;
  for (const ObjRef& ref : order_)
    if (SceneObject* o = ResolveAnyLife(ref); o && !o->parent_ && !o->keepAcrossLoads_) roots.push_back(o);
  for (SceneObject* o : roots) Destroy(*o);
}

// Takes the objects kept across loads too, while the ids go on counting.
void World::Reset() {
  std::vector<SceneObject*> roots;
  for (const ObjRef& ref : order_)
    if (SceneObject* o = ResolveAnyLife(ref); o && !o->parent_) roots.push_back(o);
  for (SceneObject* o : roots) Destroy(*o);
  pendingAwake_.clear();
  buildDepth_ = 0;
  FreeDestroyed();
  toStart_.objects.clear();
  toUpdate_.objects.clear();
}

void World::KeepRoom(size_t count) {
  auto room = [count](auto& list) {
    // With 100 entries and a count of 50, a capacity under 150 is raised to 200.
    if (list.capacity() < list.size() + count) list.reserve(list.size() + 2 * count);
  };
  room(slots_);
  room(freeSlots_);
  room(order_);
  room(graveyard_);
  room(pendingAwake_);
  room(toStart_.objects);
  room(toUpdate_.objects);
}

void World::CallOnAll(const std::function<void(Component&)>& fn) {
  // Objects that fn creates are not visited, and going by index allows order_ to grow meanwhile.
  const size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    SceneObject* o = ResolveAnyLife(order_[i]);
    if (!o) continue;
    for (size_t k = 0; k < o->components_.size(); ++k)
      if (o->components_[k]->awoken_) fn(*o->components_[k]);
  }
}

}  // namespace fw
