// A run of the game itself, once its content is loaded and its files checked: the data
// folder locked, the recording begun, the engine opened on the remembered window, the helpers
// of the command line added, the frame loop run to its end, and what the run leaves written.
#pragma once

#include <string>

#include "app/Options.h"
#include "levels/GameContent.h"
#include "platform/Result.h"

namespace fw {

// The exit status: 0, or 2 when something the run had to do failed (the message given).
// `content` lives for the whole run (the level editor plays its drafts in it). `writable`:
// whether the data folder takes writes.
int PlayGame(const Options& options, Content& content, const std::string& contentDir,
             const Result<void>& writable);

}  // namespace fw
