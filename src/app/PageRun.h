// The page's side of a run (the browser build): every run recorded, the replay of the last
// play kept for the page to offer, and the end of a run, which comes in the page's loop long
// after the function that started it has returned. Nothing here on the desktop.
#pragma once

#include <string>

#include "app/Replay.h"

namespace fw {

#ifdef __EMSCRIPTEN__
// The run's recorder and data folder, for the page's "save the replay now" (fizz_save_replay).
void KeepPageRecorder(ReplayRecorder& recorder, const std::string& dataDir);
// Ends the page's recording, saying why; the last play's replay stays (no-op when none records).
void EndPageRecording(const std::string& why);
// The page records every run (web/pre.js asks for it) and writes the replay anew at the end of
// each play, for the page to offer: the last play's replay holds the whole session up to it.
void KeepLastPlay(const std::string& dataDir);
// The end of a run in the page: what the desktop does after its loop.
void EndPageRun();
#endif

}  // namespace fw
