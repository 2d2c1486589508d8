#include "app/PageRun.h"

#include <iostream>

#include "core/SessionStats.h"
#include "platform/Render.h"
#include "platform/Storage.h"

namespace fw {

#ifdef __EMSCRIPTEN__
namespace {
ReplayRecorder*& PageRecorder() {
  static ReplayRecorder* recorder = nullptr;
  return recorder;
}
std::string& PageDataDir() {
  static std::string dir;
  return dir;
}
}  // namespace

void KeepPageRecorder(ReplayRecorder& recorder, const std::string& dataDir) {
  PageRecorder() = &recorder;
  PageDataDir() = dataDir;
}

void EndPageRecording(const std::string& why) {
  ReplayRecorder* recorder = PageRecorder();
  if (!recorder || !recorder->Recording()) return;
  recorder->Stop();
  std::cerr << "replay: " << why << ", so the recording ends; the last play's replay stays\n";
}

void KeepLastPlay(const std::string& dataDir) {
  static int ended = 0;
  ReplayRecorder* recorder = PageRecorder();
  if (!recorder || !recorder->Recording()) return;
  if (Screen::Width() != recorder->Width() || Screen::Height() != recorder->Height()) {
    recorder->Stop();
    std::cerr << "replay: the page changed size, so the recording ends; the last play's replay stays\n";
    return;
  }
  if (SessionStats::Get().playsEnded == ended) return;
  ended = SessionStats::Get().playsEnded;
  if (Result<void> saved = recorder->SaveNow(dataDir); !saved) std::cerr << "replay: " << saved.Error() << "\n";
}

void EndPageRun() {
  Preferences::Flush();
  if (ReplayPlayback::Active()) ReplayPlayback::Verdict();
}

// The page's "save the replay now": 0 when written to the recorded file, 1 when nothing records.
extern "C" int fizz_save_replay() {
  ReplayRecorder* recorder = PageRecorder();
  if (!recorder || !recorder->Recording()) return 1;
  if (Result<void> saved = recorder->SaveNow(PageDataDir()); !saved) {
    std::cerr << "replay: " << saved.Error() << "\n";
    return 1;
  }
  return 0;
}
#endif

}  // namespace fw
