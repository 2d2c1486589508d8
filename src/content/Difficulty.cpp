#include "content/Difficulty.h"

#include <cmath>

namespace fw {

bool DifficultyBand::Holds(double winRate) const {
  // A rate is wins / plays: 0.6 as 3/5 must sit on a band's end of 0.6, not just under it.
  constexpr double kSlack = 1e-6;  // also covers a band read as float
  return winRate >= min - kSlack && winRate <= max + kSlack;
}

DifficultyBand DifficultyBands::Default(int level) {
  auto band = [](double min, double max) {
    DifficultyBand b;
    b.min = min;
    b.max = max;
    return b;
  };
  if (level <= 10) return band(0.85, 1.0);
  if (level <= 20) return band(0.60, 1.0);
  // In tens from level 21: two levels of rest after a peak, five rising, three at the peak.
  const int p = (level - 1) % 10;
  if (p <= 1) return band(0.60, 1.0);
  if (p <= 6) return band(0.40, 1.0);
  return band(0.25, 0.90);
}

DifficultyBand DifficultyBands::Of(int level) const {
  const auto it = stated.find(level);
  return it != stated.end() ? it->second : Default(level);
}

std::string BandText(const DifficultyBand& band) {
  auto percent = [](double share) { return std::to_string(static_cast<int>(std::lround(share * 100))); };
  return percent(band.min) + "–" + percent(band.max) + " %";
}

}  // namespace fw
