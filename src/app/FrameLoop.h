// The one frame loop of every run: headless, in a desktop window and on the page, the game is
// stepped through it a fixed step of its clock at a time, each step timed for --stats, and a
// replay being watched paces it.
#pragma once

#include <chrono>
#include <functional>

#include "app/FrameTimes.h"
#include "app/Options.h"

namespace fw {

class FrameLoop {
 public:
  // The wall clock of the run starts here.
  explicit FrameLoop(const Options& options);

  // Whether a limit of the command line is reached, a replay has run out, or the player closed the game.
  bool Over() const;
  // One fixed step of the game, timed.
  void Step();
  // Headless: steps until the run is over, as fast as they come.
  void RunHeadless();
  // Headless in the page: steps as fast as they come for at most `slice` of wall time, so that
  // the browser gets its thread back.
  void RunFor(std::chrono::milliseconds slice);
  // One display frame of a window or of the page: the events, the steps the wall clock owes
  // since the last frame (none while a watched replay is paused, four times as many when it
  // runs fast), `afterSteps`, and one drawing. False once the run is over, with nothing stepped
  // or drawn.
  bool Tick(const std::function<void()>& afterSteps = nullptr);
  // No step is owed: a desktop window may rest until the next frame.
  bool CaughtUp() const;
  // --stats: the line of the whole run on standard error.
  void PrintStats() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point wallStart_, last_;
  // The limits of the command line, kept: the page's loop outlives the options it was made from.
  double seconds_;
  int plays_;
  double lag_ = 0;  // game seconds the wall clock is ahead of the steps
  FrameTimes frameTimes_;
  double physicsMs_ = 0;
};

}  // namespace fw
