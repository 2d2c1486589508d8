/*
 * Steps the game in fixed steps until Over says the run has ended, with or without a display.
 * RunHeadless and RunFor step as fast as they can, while Tick turns elapsed wall time into owed
 * steps, carries the remainder in lag_ and draws once. All go through Step, which gathers the
 * times that PrintStats sums up.
 */
#include "app/FrameLoop.h"

#include <algorithm>
#include <cstdio>

#include "app/Replay.h"
#include "core/SessionStats.h"
#include "platform/Engine.h"
#include "platform/Time.h"

namespace fw {

FrameLoop::FrameLoop(const Options& options)
    : wallStart_(Clock::now()), last_(wallStart_), seconds_(options.seconds), plays_(options.plays) {}

bool FrameLoop::Over() const {
  // Limits of 0 or less are taken as no limit.
  if (Engine::QuitRequested() || ReplayPlayback::Ended()) return true;
  if (seconds_ > 0 && Time::time >= seconds_) return true;
  if (plays_ > 0 && SessionStats::Get().playsEnded >= plays_) return true;
  return false;
}

void FrameLoop::Step() {
  const auto t0 = Clock::now();
  Engine::StepFrame();
  frameTimes_.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  physicsMs_ += Engine::Stats().physicsSeconds * 1000;
}

void FrameLoop::RunHeadless() {
  while (!Over()) Step();
}

void FrameLoop::RunFor(std::chrono::milliseconds slice) {
  const auto end = Clock::now() + slice;
  while (!Over() && Clock::now() < end) Step();
}

bool FrameLoop::Tick(const std::function<void()>& afterSteps) {
  if (!Engine::PumpEvents() || Over()) return false;
  // Fixed steps against the wall clock; the renderer's vsync (or the browser) paces the frames.
  const auto now = Clock::now();
  const double pace = ReplayPlayback::Speed();  // 1 but in a replay being watched
  lag_ += std::chrono::duration<double>(now - last_).count() * pace;
  last_ = now;
  // A stall of 2 s at a pace of 1 leaves 0.25 s owed, and at a pace of 4 it leaves 1 s. A pace of
  // 0 brings the lag to 0, so a paused replay owes nothing.
  lag_ = std::min(lag_, 0.25 * pace);  // after a stall, catch up a little, not all of it
  // Added after the cap, which at a pace of 0 would wipe the single step out again.
  if (ReplayPlayback::TakeStep()) lag_ += Time::kStep;
  while (lag_ >= Time::kStep && !Over()) {
    Step();
    lag_ -= Time::kStep;
  }
  if (afterSteps) afterSteps();
  Engine::Draw();
  return true;
}

bool FrameLoop::CaughtUp() const { return lag_ < Time::kStep; }

void FrameLoop::PrintStats() const {
  const SessionStats& stats = SessionStats::Get();
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart_).count();
  // At least 1, so that a run without steps does not divide by zero.
  const double n = std::max<double>(1, static_cast<double>(frameTimes_.Count()));
  std::fprintf(
      stderr,
      "stats: frames=%llu sim_s=%.2f wall_s=%.2f frame_ms_mean=%.3f frame_ms_p99=%.3f physics_ms_mean=%.3f "
      "bubbles_max=%d plays=%d wins=%d losses=%d checks=%d\n",
      static_cast<unsigned long long>(frameTimes_.Count()), Time::time, wall, frameTimes_.MeanMs(),
      frameTimes_.PercentileMs(0.99), physicsMs_ / n, stats.bubblesMax, stats.playsEnded, stats.wins,
      stats.losses, stats.balanceChecks);
}

}  // namespace fw
