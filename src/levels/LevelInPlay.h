// The level a play is on, as the maps see it: the play's own copy of the level (its goals
// count down on it) and the map in play. The play (core/LevelPlay.h) owns it; the level
// manager builds the maps from it and moves it down a map.
#pragma once

#include <memory>

#include "levels/LevelData.h"

namespace fw {

struct LevelInPlay {
  std::unique_ptr<LevelData> copy;
  // The map in play, counted from the top one (0) of the stack: a play starts on the last.
  int mapIndex = 0;
};

}  // namespace fw
