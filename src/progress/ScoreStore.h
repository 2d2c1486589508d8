// The score of a win: what the play collected (bubbles popped, groups merged into explosive
// bubbles, explosive bubbles set off) and what the moves still left are worth; the best of each
// level kept in "<data dir>/scores.json", a file of its own beside stars.json, read and written
// the same way.
#pragma once

#include <map>
#include <string>

namespace fw {

// What one play has collected so far; counted by the board, reset at every level start.
struct ScoreTally {
  int pops = 0;    // ordinary bubbles collected, those merged included
  int merges = 0;  // groups merged into an explosive bubble
  int blasts = 0;  // explosive bubbles set off
};

struct ScoreRules {
  static constexpr int kPerPop = 10;
  static constexpr int kPerMerge = 100;
  static constexpr int kPerBlast = 150;
  static constexpr int kPerMoveLeft = 250;
};

// The score of a win with `movesLeft` moves left (below zero counts as none).
int ScoreForWin(const ScoreTally& tally, int movesLeft);

class ScoreStore {
 public:
  static constexpr const char* kFileName = "scores.json";
  // Far above any play (a play pops a few hundred bubbles); a larger number is a damaged file.
  static constexpr int kMaxScore = 10'000'000;

  static std::string FilePath();  // "<data dir>/scores.json"
  // Reads the file into memory. A damaged file is moved aside with a warning; the entries that
  // can still be read are kept (and saved at once, so the next start finds them).
  static void Load();
  static int Get(int level);  // the best score of `level`, 0 when it has none
  // Keeps `score` when it beats the best so far and saves the file then. True when it did.
  static bool Record(int level, int score);
  static const std::map<int, int>& All();

  // {"levels":[{"level":1,"score":1230},...]}, compact, by level.
  static std::string ToJson(const std::map<int, int>& best);
  static void Reset();  // forgets what is in memory (tests)
};

}  // namespace fw
