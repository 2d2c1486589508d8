// The shell: loads content, opens the engine, runs the frame loop until a limit is reached.
#pragma once

#include "app/Options.h"

namespace fw {

int RunGame(const Options& options);
std::string DefaultContentDir();

}  // namespace fw
