// The playtest's chart, playtest.png: the win rate of each level as a bar, its three-star shares
// under it.
#pragma once

#include <string>
#include <vector>

#include "platform/Result.h"
#include "playtest/Plays.h"

namespace fw::playtest {

// One bar per level, drawn as a tiny canvas scene with the game's own renderer, headless, and
// written to `path`. The engine is opened for it and shut again.
Result<void> DrawChart(const std::vector<LevelRow>& rows, int playsPerLevel, const std::string& assetsDir,
                       const std::string& path);

}  // namespace fw::playtest
