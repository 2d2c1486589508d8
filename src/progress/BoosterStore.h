// Boosters: earned by stars, never bought. Every kStarsPerBooster stars collected on the level
// map earn one, a colour blast and a shuffle in turn; they are kept in "<data dir>/boosters.json",
// a file of its own beside stars.json, read and written the same way. A booster is used from
// the bar under the board and costs no move.
#pragma once

#include <string>
#include <vector>

namespace fw {

enum class Booster { Blast, Shuffle };
constexpr Booster kBoosters[] = {Booster::Blast, Booster::Shuffle};
const char* BoosterName(Booster b);     // "blast", "shuffle": the file's member names
const char* BoosterCaption(Booster b);  // "BLAST", "SHUFFLE"

struct BoosterCounts {
  int milestones = 0;  // the star milestones already paid out
  int blast = 0;
  int shuffle = 0;
  int& Of(Booster b) { return b == Booster::Blast ? blast : shuffle; }
  int Of(Booster b) const { return b == Booster::Blast ? blast : shuffle; }
  bool operator==(const BoosterCounts&) const = default;
};

class BoosterStore {
 public:
  static constexpr const char* kFileName = "boosters.json";
  static constexpr int kStarsPerBooster = 6;
  static constexpr int kMaxEach = 99;            // more are not kept
  static constexpr int kMaxMilestones = 10'000;  // far above every star of every level

  // The booster the n-th milestone (from 1) earns: a blast first, then a shuffle, in turn.
  static Booster ForMilestone(int n);
  // The star total at which the next booster is earned.
  static int NextMilestoneStars();

  static std::string FilePath();  // "<data dir>/boosters.json"
  // Reads the file into memory. A damaged file is moved aside with a warning; the members that
  // can still be read are kept (and saved at once).
  static void Load();
  static const BoosterCounts& Counts();
  // Pays out every milestone `totalStars` has passed and not yet paid, and saves; the
  // boosters earned, in order.
  static std::vector<Booster> EarnForStars(int totalStars);
  // Takes one booster and saves; false when there is none.
  static bool Use(Booster b);

  // {"milestones":n,"blast":n,"shuffle":n}, compact.
  static std::string ToJson(const BoosterCounts& counts);
  static void Reset();  // forgets what is in memory (tests)
};

}  // namespace fw
