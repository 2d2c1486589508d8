/*
 * Rates a win from the share of moves left, and keeps the best rating of each level. The storing
 * itself is done by one shared BestPerLevel, set up by kStars with the file name, the star limit
 * and the wording of warnings; the StarsStore methods pass their calls on to it.
 */
#include "progress/StarsStore.h"

#include <algorithm>
#include <cstdint>

#include "platform/JsonText.h"
#include "progress/BestPerLevel.h"

namespace fw {
namespace {
std::string StarsOutOfRange(int64_t level, int64_t stars) {
  return "level " + std::to_string(level) + " has " + std::to_string(stars) + " stars; a win earns 1 to 3";
}

const BestPerLevel::Kind kStars{StarsStore::kFileName, "stars",          "stars file",
                                StarsStore::kMaxStars, &StarsOutOfRange, json_text::kStarsPath,
                                json_text::kStars};

BestPerLevel& Stars() {
  static BestPerLevel best(kStars);
  return best;
}
}  // namespace

int StarsForWin(int movesLeft, int moves, const StarThresholds& t) {
  // Also keeps the division below from a zero divisor.
  if (moves <= 0) return 1;
  // With 5 of 20 moves left the share is 0.25: two stars if `two` is 0.25 and `three` is 0.5.
  const float share = static_cast<float>(std::max(0, movesLeft)) / static_cast<float>(moves);
  if (share >= t.three) return 3;
  if (share >= t.two) return 2;
  return 1;
}

std::string StarsStore::FilePath() { return Stars().FilePath(); }
void StarsStore::Load() { Stars().Load(); }
int StarsStore::Get(int level) { return Stars().Get(level); }
bool StarsStore::Record(int level, int stars) { return Stars().Record(level, stars); }

int StarsStore::Total(int lastLevel) {
  int total = 0;
  // Entries beyond `lastLevel` stay in the map but add nothing.
  for (const auto& [level, stars] : Stars().All())
    if (level <= lastLevel) total += stars;
  return total;
}

const std::map<int, int>& StarsStore::All() { return Stars().All(); }
std::string StarsStore::ToJson(const std::map<int, int>& best) { return Stars().ToJson(best); }
void StarsStore::AppendJson(const std::map<int, int>& best, std::string& text) {
  Stars().AppendJson(best, text);
}
void StarsStore::Reset() { Stars().Reset(); }

}  // namespace fw
