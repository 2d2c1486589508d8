// All levels in play order: the level numbered n is the element at position n - 1.
#pragma once

#include <vector>

#include "levels/LevelData.h"

namespace fw {

class LevelDatabase {
 public:
  LevelDatabase() = default;
  explicit LevelDatabase(std::vector<LevelData> levels) : levels(std::move(levels)) {}
  // The game's levels made from the checked content, in the same order.
  static LevelDatabase FromAuthored(const std::vector<AuthoredLevel>& authored);

  // The level numbered `index`, counted from 1; none (nullptr) past the end. There is no
  // wrap-around here: numbers past the end are the game manager's business. A number below 1
  // gives none as well.
  const LevelData* GetLevel(int index) const;
  int LevelsCount() const { return static_cast<int>(levels.size()); }

 private:
  std::vector<LevelData> levels;
};

}  // namespace fw
