/*
 * Works out the score of a win and keeps the best one per level. ScoreForWin is plain arithmetic
 * on the tally; the ScoreStore functions hand their calls to one BestPerLevel set up by kScores,
 * so the checks, the file format and the saving are those of that class.
 */
#include "progress/ScoreStore.h"

#include <algorithm>
#include <cstdint>

#include "platform/JsonText.h"
#include "progress/BestPerLevel.h"

namespace fw {
namespace {
std::string ScoreOutOfRange(int64_t level, int64_t score) {
  return "level " + std::to_string(level) + " has the score " + std::to_string(score) +
         "; a win scores 1 to " + std::to_string(ScoreStore::kMaxScore);
}

// BestPerLevel holds a reference to this, not a copy, so it must live as long as the store in
// Scores().
const BestPerLevel::Kind kScores{ScoreStore::kFileName, "score",          "score file",
                                 ScoreStore::kMaxScore, &ScoreOutOfRange, json_text::kScoresPath,
                                 json_text::kScores};

BestPerLevel& Scores() {
  static BestPerLevel best(kScores);
  return best;
}
}  // namespace

// 80 pops, 3 merges, 2 blasts and 4 moves left give 800 + 300 + 300 + 1000 = 2400.
int ScoreForWin(const ScoreTally& t, int movesLeft) {
  // Each part is held to what a play can hold, so the sum never overflows.
  auto part = [](int n, int worth) { return static_cast<int64_t>(std::clamp(n, 0, 100'000)) * worth; };
  const int64_t sum = part(t.pops, ScoreRules::kPerPop) + part(t.merges, ScoreRules::kPerMerge) +
                      part(t.blasts, ScoreRules::kPerBlast) + part(movesLeft, ScoreRules::kPerMoveLeft);
  // The parts can add up to 100,000 * 510 = 51,000,000, above kMaxScore, so the sum is cut as
  // well. The floor of 1 matters because a 0 from Get means the level has no score.
  return static_cast<int>(std::clamp<int64_t>(sum, 1, ScoreStore::kMaxScore));
}

std::string ScoreStore::FilePath() { return Scores().FilePath(); }
void ScoreStore::Load() { Scores().Load(); }
int ScoreStore::Get(int level) { return Scores().Get(level); }
bool ScoreStore::Record(int level, int score) { return Scores().Record(level, score); }
const std::map<int, int>& ScoreStore::All() { return Scores().All(); }
std::string ScoreStore::ToJson(const std::map<int, int>& best) { return Scores().ToJson(best); }
void ScoreStore::AppendJson(const std::map<int, int>& best, std::string& text) {
  Scores().AppendJson(best, text);
}
void ScoreStore::Reset() { Scores().Reset(); }

}  // namespace fw
