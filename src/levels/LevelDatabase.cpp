// Level lookup by number.
#include "levels/LevelDatabase.h"

namespace fw {

const LevelData* LevelDatabase::GetLevel(int index) const {
  if (index > LevelsCount() || index < 1) return nullptr;
  return &levels[static_cast<size_t>(index - 1)];
}

}  // namespace fw
