/*
 * Adds each frame's real time to two running totals, one scaled by timeScale and one not, beside a
 * frame count that Reset zeroes.
 */
#include "platform/Time.h"

namespace fw {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
double Time::time = 0;
double Time::realTime = 0;
float Time::timeScale = 1;
uint64_t Time::frameCount = 0;

void Time::Advance(float realDt) {
  unscaledDeltaTime = realDt;
  deltaTime = realDt * timeScale;
  time += deltaTime;
  realTime += realDt;
  ++frameCount;
}

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0;
  time = realTime = 0;
  timeScale = 1;
  frameCount = 0;
}

}  // namespace fw
