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
  // A replay carries the window's size but not its unsafe edges, and the HUD keeps clear of
  // them: played back without, the buttons would lie elsewhere under the recorded presses.
  if (const Screen::Insets in = Screen::SafeArea();
      in.left > 0 || in.top > 0 || in.right > 0 || in.bottom > 0) {
    recorder->Stop();
    std::cerr
        << "replay: the screen has unsafe edges, which a replay does not carry, so the recording ends\n";
    return;
  }
  if (SessionStats::Get().playsEnded == ended) return;
  ended = SessionStats::Get().playsEnded;
  if (Result<void> saved = recorder->SaveNow(dataDir); !saved)
    std::cerr << "replay: " << saved.Error() << "\n";
}

void EndPageRun() {
  Preferences::Flush();
  if (ReplayPlayback::Active()) ReplayPlayback::Verdict();
}

// The page's safe area (env(safe-area-inset-*)) in screen pixels, handed over at the start and
// whenever the page changes size.
extern "C" void fizz_safe_area(double left, double top, double right, double bottom) {
  Screen::SetSafeArea({static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                       static_cast<float>(bottom)});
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
