// Game and real clocks. The simulation advances in fixed steps of 1/60 s; the game clock is
// scaled by timeScale, the real clock is not. The scale changes how many steps a frame takes
// (none at 0, two at 2), never the length of a step.
#pragma once

#include <cstdint>

namespace fw {

class Time {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  static float deltaTime;          // game seconds this frame (scaled)
  static float unscaledDeltaTime;  // real seconds this frame
  static double time;              // game seconds since start
  static double realTime;          // real (unscaled) seconds since start
  static float timeScale;
  static uint64_t frameCount;

  static void Advance(float realDt);  // engine: one frame
  static void Reset();
};

enum class Clock { Game, Real };

}  // namespace fw
