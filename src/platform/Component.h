// The base of every behaviour on a scene object: the frame's calls and scheduled calls by name.
#pragma once

#include <string_view>

#include "platform/InlineFunction.h"
#include "platform/ObjectStore.h"

namespace fw {

class SceneObject;
class Collider;

// Base of every behaviour attached to a scene object.
class Component : public StoreAllocated {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}   // at creation (after a template or scene builder has finished)
  virtual void Start() {}   // before the first Update, once the object is active
  virtual void Update() {}  // once per frame while the object is active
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

}  // namespace fw
