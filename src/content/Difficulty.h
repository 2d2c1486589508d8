// How hard each level is meant to be: the band its win rate by the autoplay player must fall in
// over the seeded playtest. A level without a band of its own in difficulty.json takes the
// default curve: easy to level 20, then rising in tens, with a rest after each peak.
#pragma once

#include <map>
#include <string>

namespace fw {

struct DifficultyBand {
  double min = 0, max = 1;  // shares of the plays won, both ends inside the band
  std::string why;          // a stated band's reason; empty on the curve
  bool stated = false;      // from difficulty.json

  bool Holds(double winRate) const;
};

struct DifficultyBands {
  std::map<int, DifficultyBand> stated;  // by level number

  // The curve's band of a level, by its number.
  static DifficultyBand Default(int level);
  DifficultyBand Of(int level) const;
};

// "60–100 %" as the report and the messages write a band.
std::string BandText(const DifficultyBand& band);

}  // namespace fw
