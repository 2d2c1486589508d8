// Handles to scene objects and their components: an index and a generation, never a pointer, so a
// reference to an object that is gone turns empty instead of dangling.
#pragma once

#include <cstdint>

namespace fw {

class SceneObject;

// A weak reference to a scene object: empty once the object is destroyed.
struct ObjRef {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a living object
  SceneObject* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const ObjRef&) const = default;
};

// A weak reference to a component, empty once its object is destroyed. Its members are defined
// in World.h, where handles resolve: include platform/Scene.h to use one.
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

}  // namespace fw
