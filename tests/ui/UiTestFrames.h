// Steps the engine's frame the way the engine does, without physics or drawing, and resets
// every service the presentation tests touch.
#pragma once

#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace fw::testing {

inline void Frames(int n = 1) {
  for (int i = 0; i < n; ++i) {
    Time::Advance(Time::kStep);
    Scenes::Advance();
    World::Get().StartAndUpdate();
    Scheduler::Advance();
    Tweens::Advance();
    World::Get().FreeDestroyed();
  }
}

inline int FramesFor(float seconds) { return static_cast<int>(seconds * 60.f + 0.5f); }
inline void Seconds(float seconds) { Frames(FramesFor(seconds)); }

inline void ResetEngine() {
  World::Get().Reset();
  Scheduler::Reset();
  Tweens::Reset();
  Scenes::Reset();
  Time::Reset();
}

}  // namespace fw::testing
