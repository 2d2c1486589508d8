// Level lookup by number.
#include "levels/LevelDatabase.h"

namespace fw {

LevelDatabase LevelDatabase::FromAuthored(const std::vector<AuthoredLevel>& authored) {
  std::vector<LevelData> levels;
  // A LevelData cannot be copied, so each one is constructed in place from its authored level.
  levels.reserve(authored.size());
  for (const AuthoredLevel& level : authored) levels.emplace_back(level);
  return LevelDatabase(std::move(levels));
}

const LevelData* LevelDatabase::GetLevel(int index) const {
  // With 20 levels, 20 gives levels[19], while 0 and 21 give nullptr.
  if (index > LevelsCount() || index < 1) return nullptr;
  return &levels[static_cast<size_t>(index - 1)];
}

}  // namespace fw
