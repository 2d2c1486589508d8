// Recording a run into a replay (--record) and playing one back (--replay). The recorder
// listens at the pointer, so a person's mouse, the autoplay player and scripted taps are kept
// alike; playback hands the recorded transitions to the pointer at their frames, in a fresh data
// directory of its own, and compares the log and the player files with the replay's check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "app/Options.h"
#include "replay/ReplayFile.h"

namespace fw {

class ReplayRecorder {
 public:
  ReplayRecorder() = default;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;
  ~ReplayRecorder();
  // Before the game touches the data directory: notes what the play starts from and starts
  // listening to the log and the pointer. A message naming the fault when it cannot.
  Result<void> Begin(const Options& options, const std::string& contentDir, uint64_t seed);
  // After the run: the check, and the file written.
  Result<void> Finish(const std::string& dataDir);

 private:
  std::string path_;
  ReplayData replay_;
  std::FILE* events_ = nullptr;  // the events as they happen, beside the replay
  std::map<std::string, int64_t> growingEnds_;  // where the files that grow with play ended at the start
};

class ReplayPlayback {
 public:
  // --replay: 0 when the play came out as recorded, 1 when it did not (the first differing log
  // line or file named), 2 when the replay cannot be played here.
  static int Run(const Options& options, const std::string& contentDir);

  // The run loop's side while a replay plays.
  static bool Active();
  static bool Ended();       // the recorded run's last frame was played
  static double Speed();     // in a window: 0 paused, 1 real time, 4 fast forward
  static bool TakeStep();    // in a window, paused: one frame asked for
};

}  // namespace fw
