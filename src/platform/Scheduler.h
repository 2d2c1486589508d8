// Delayed calls, scheduled calls by name, and routines resumed once per frame. Every entry
// belongs to an owner object and is dropped, without running, when that object is destroyed:
// a reload that destroys the scene can never be followed by a stale callback.
#pragma once

#include <functional>
#include <string_view>

#include "platform/InlineFunction.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace fw {

class Scheduler {
 public:
  using Fn = InlineFunction<void()>;
  // Returns true while the routine wants to be resumed next frame.
  using RoutineFn = std::function<bool()>;

  static void After(const SceneObject& owner, float seconds, Fn fn, Clock clock = Clock::Game);
  // Named calls of one component; at most one pending per name only if callers cancel first.
  static void ScheduleCall(const Component& owner, std::string_view name, float seconds, Fn fn);
  static void CancelCall(const Component& owner, std::string_view name);
  static bool IsCallPending(const Component& owner, std::string_view name);
  // A routine's first step runs at once; later steps once per frame.
  static void StartRoutine(const SceneObject& owner, RoutineFn step);
  // Drops, without running, every delayed call, scheduled call and routine owned by the object
  // or by anything under it: what a pooled object had planned ends when it is parked.
  static void CancelAll(const SceneObject& owner);

  static void Advance();  // engine: fire due calls, resume routines
  static void Reset();
  // Room for `count` more calls than are waiting now, in the list and in a frame's firing, so
  // that play after a scene load takes nothing from the heap to schedule.
  static void KeepRoom(size_t count);
  static size_t PendingCount();
};

}  // namespace fw
