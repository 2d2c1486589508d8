// The shell's door: the command line's run handed to its place (the content check, a replay,
// the playtest, or the game itself: app/PlayRun.h), once the content is loaded.
#pragma once

#include "app/Options.h"

namespace fw {

int RunGame(const Options& options);
std::string DefaultContentDir();
// The folder of the fonts and the engine's own files: beside the binary, else the build's.
std::string AssetsDirForEngine();

}  // namespace fw
