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
  // The replay of the run so far, written to the --record file at once (the page keeps the one
  // up to the end of the last play), recording on.
  Result<void> SaveNow(const std::string& dataDir);
  // Recording ends, and nothing more is written: the window took another size, so that the
  // pointer's pixels from now on would mean other places.
  void Stop();
  bool Recording() const { return events_ != nullptr; }
  // The payload of a challenge link of the play won last, from this run's start up to the win;
  // a message when this run cannot give one that plays again.
  Result<std::string> ChallengeOfLastWin() const;
  int Width() const { return replay_.width; }
  int Height() const { return replay_.height; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  ReplayData replay_;
  std::FILE* events_ = nullptr;                 // the events as they happen, beside the replay
  std::map<std::string, int64_t> growingEnds_;  // where the files that grow with play ended at the start
};

// The game-over panel's share button for the rest of this run (a recorded one): in the page
// the link goes to the page to show and copy; on the desktop it is printed, with the address of
// the page (--share-page), and written beside the --record file.
void OfferShare(ReplayRecorder& recorder, const Options& options);
void WithdrawShare();

class ReplayPlayback {
 public:
  // --replay: a replay file, or a challenge link (the address, or a file holding it). For a
  // replay 0 when the play came out as recorded, 1 when it did not (the first differing log
  // line or file named), 2 when the replay cannot be played here.
  // For a link 0 when the play wins as the link claims, 1 when it does not, 2 when the link is
  // refused before it plays (damaged, another version, other content).
  static int Run(const Options& options, const std::string& contentDir);
  // The check at the end of the run, said on standard error and to the page: in the browser
  // the run ends in the page's loop, long after Run returned.
  static int Verdict();

  // --verify-replays: every replay (*.json) and challenge link (*.link) of the folder, in order
  // of name, checked headless in a process of its own; 0 when all came out as recorded (or as
  // claimed), else the status of the first that did not (1 differs, 2 cannot be played), which
  // ends the check.
  static int VerifyFolder(const Options& options, const std::string& contentDir);

  // The run loop's side while a replay plays.
  static bool Active();
  static bool Ended();     // the recorded run's last frame was played
  static double Speed();   // in a window: 0 paused, 1 real time, 4 fast forward (a link: 4, 16)
  static bool TakeStep();  // in a window, paused: one frame asked for
};

}  // namespace fw
