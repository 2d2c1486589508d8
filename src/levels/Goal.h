// A goal's counter: what it counts, how many are left, and who listens. Level goals, map goals
// and padlocks all share these records; the level copy owns them, listeners hold them too.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/Scene.h"

namespace fw {

// A listener callback with an identity: two listeners are equal when they call the same
// operation on the same object, so a listener is removed by making a fresh one for the same
// operation instead of keeping the original around.
class GoalListener {
 public:
  using Fn = std::function<void(GoalType type, float updateUIDelay)>;

  // `owner`, when given, is the scene object the callback works on: once it is destroyed the
  // callback is skipped instead of reaching into a dead object.
  GoalListener(const void* object, std::string operation, Fn fn, ObjRef owner = {})
      : object_(object), operation_(std::move(operation)), fn_(std::move(fn)), owner_(owner) {}

  // A listener calling `method` on `object`, named by `operation` ("CheckState"). For a
  // component the owner is taken from its scene object.
  template <class T>
  static GoalListener Of(T& object, std::string operation, void (T::*method)(GoalType, float)) {
    ObjRef owner;
    if constexpr (std::is_base_of_v<Component, T>) owner = object.Object().Handle();
    // The method is kept in the listener itself, not in a std::function, whose room is too
    // small for it: a listener is made each time a map is reached and to remove one.
    using Method = void (T::*)(GoalType, float);
    static_assert(sizeof(Method) <= sizeof(method_), "a method pointer fits the room kept for it");
    GoalListener listener(&object, std::move(operation), nullptr, owner);
    std::memcpy(listener.method_, &method, sizeof method);
    listener.call_ = [](const GoalListener& self, GoalType type, float delay) {
      Method m;
      std::memcpy(&m, self.method_, sizeof m);
      (static_cast<T*>(const_cast<void*>(self.object_))->*m)(type, delay);
    };
    return listener;
  }

  void operator()(GoalType type, float updateUIDelay) const;

  const void* Target() const { return object_; }
  const std::string& Operation() const { return operation_; }

  friend bool operator==(const GoalListener& a, const GoalListener& b) {
    return a.object_ == b.object_ && a.operation_ == b.operation_;
  }

 private:
  const void* object_;
  std::string operation_;
  Fn fn_;
  ObjRef owner_;
  // A listener made by Of: the method, and the call that knows its class.
  void (*call_)(const GoalListener&, GoalType, float) = nullptr;
  alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
};

class Goal {
 public:
  GoalType type = GoalType::Blue;
  int score = 0;  // remaining count; only goes down, never below 0

  // Not completed, also when it asks for nothing: only a counted broadcast completes a goal.
  Goal(GoalType type, int score) : type(type), score(score) {}
  // A fresh goal for a play: type and score of `goal`, not completed, no listeners, no node.
  // Explicit, so that no goal is ever copied by accident.
  // Its listener list has room for a HUD slot and a few padlocks, so that a map reached
  // later in the play takes nothing from the heap to listen.
  explicit Goal(const Goal& goal) : type(goal.type), score(goal.score) {
    updateScoreUI.reserve(kListenerRoom);
  }
  Goal& operator=(const Goal&) = delete;

  // The goal's subscription to the score broadcast: counts one when `type` matches and some
  // listener is there to show it, then tells every listener (which see the lowered score).
  void UpdateScore(GoalType type, float updateUIDelay);
  bool IsCompleted() const { return isCompleted; }

  // The first listener of an empty list gives the goal its listener node, where popped
  // bubbles of this type fly to.
  void SetListener(GoalListener callback, ObjRef listenerTransform);
  // Removes the latest listener equal to `callback`, and clears the listener node whatever
  // remains.
  void RemoveListener(const GoalListener& callback);
  ObjRef GetListenerTransform() const { return listenerTransform; }
  bool HasAnyListeners() const { return !updateScoreUI.empty(); }
  size_t ListenerCount() const { return updateScoreUI.size(); }

 private:
  void Completed() { isCompleted = true; }

  bool isCompleted = false;
  ObjRef listenerTransform;
  // Shared, so that the copy taken on every count copies no callback.
  static constexpr size_t kListenerRoom = 8;
  std::vector<GoalListener> updateScoreUI;
};

}  // namespace fw
