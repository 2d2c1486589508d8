// Stars: one to three for every win, from the share of the level's moves still left, and the
// best of each level kept in "<data dir>/stars.json", a file of its own beside the player
// record, so the record keeps its exact form.
#pragma once

#include <map>
#include <string>

#include "content/AuthoredLevel.h"

namespace fw {

// The stars a win earns: three when at least `thresholds.three` of the moves are left, two
// from `thresholds.two`, else one. A level with no move limit (0) earns one; moves gone below
// zero count as none left.
int StarsForWin(int movesLeft, int moves, const StarThresholds& thresholds);

class StarsStore {
 public:
  static constexpr const char* kFileName = "stars.json";
  static constexpr int kMaxStars = 3;

  static std::string FilePath();  // "<data dir>/stars.json"
  // Reads the file into memory. A damaged file is moved aside with a warning; the entries that
  // can still be read are kept (and saved at once, so the next start finds them).
  static void Load();
  // The best stars of `level`, 0 when it has none.
  static int Get(int level);
  // Keeps `stars` when it beats the best so far and saves the file then. True when it did.
  static bool Record(int level, int stars);
  // The stars of levels 1 to `lastLevel`.
  static int Total(int lastLevel);
  static const std::map<int, int>& All();

  // {"levels":[{"level":1,"stars":3},...]}, compact, by level.
  static std::string ToJson(const std::map<int, int>& best);
  // The same text, added to `text`.
  static void AppendJson(const std::map<int, int>& best, std::string& text);
  static void Reset();  // forgets what is in memory (tests)
};

}  // namespace fw
