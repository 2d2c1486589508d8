#include "progress/ScoreStore.h"

#include <algorithm>

#include "platform/Storage.h"
#include "progress/PlayerFile.h"
#include "progress/UserDataController.h"

namespace fw {
namespace {
std::map<int, int>& Best() {
  static std::map<int, int> best;
  return best;
}

// The levels whose entry reads whole; the first fault found, empty when the file is whole.
std::string ReadEntries(const nlohmann::json& j, std::map<int, int>& out) {
  if (!j.is_object()) return "not a JSON object";
  auto it = j.find("levels");
  if (it == j.end()) return "no member \"levels\"";
  if (!it->is_array()) return "member \"levels\" is not an array";
  std::string fault;
  auto note = [&](const std::string& f) {
    if (fault.empty()) fault = f;
  };
  for (const auto& e : *it) {
    const auto level = e.is_object() ? e.find("level") : e.end();
    const auto score = e.is_object() ? e.find("score") : e.end();
    if (!e.is_object() || level == e.end() || score == e.end() || !level->is_number_integer() ||
        !score->is_number_integer()) {
      note("an entry of \"levels\" is not {\"level\": n, \"score\": n}");
      continue;
    }
    const int64_t l = level->get<int64_t>(), s = score->get<int64_t>();
    if (l < 1 || l > UserDataController::kMaxLevel) {
      note("level " + std::to_string(l) + " is out of range");
      continue;
    }
    if (s < 1 || s > ScoreStore::kMaxScore) {
      note("level " + std::to_string(l) + " has the score " + std::to_string(s) + "; a win scores 1 to " +
           std::to_string(ScoreStore::kMaxScore));
      continue;
    }
    int& kept = out[static_cast<int>(l)];
    if (kept != 0) note("level " + std::to_string(l) + " is listed twice");
    kept = std::max(kept, static_cast<int>(s));
  }
  return fault;
}
}  // namespace

int ScoreForWin(const ScoreTally& t, int movesLeft) {
  // Each part is held to what a play can hold, so the sum never overflows.
  auto part = [](int n, int worth) { return static_cast<int64_t>(std::clamp(n, 0, 100'000)) * worth; };
  const int64_t sum = part(t.pops, ScoreRules::kPerPop) + part(t.merges, ScoreRules::kPerMerge) +
                      part(t.blasts, ScoreRules::kPerBlast) + part(movesLeft, ScoreRules::kPerMoveLeft);
  return static_cast<int>(std::clamp<int64_t>(sum, 1, ScoreStore::kMaxScore));
}

std::string ScoreStore::FilePath() { return Preferences::DataDir() + "/" + kFileName; }

void ScoreStore::Load() {
  Best().clear();
  std::map<int, int> read;
  bool damaged = false;
  auto j = ReadPlayerFile(FilePath(), "score file", [&](const nlohmann::json& json, bool& kept) {
    std::string fault = ReadEntries(json, read);
    damaged = !fault.empty();
    kept = !read.empty();
    return fault;
  });
  if (!j) return;
  Best() = std::move(read);
  if (damaged && !Best().empty()) WritePlayerFile(FilePath(), ToJson(Best()));
}

int ScoreStore::Get(int level) {
  auto it = Best().find(level);
  return it == Best().end() ? 0 : it->second;
}

bool ScoreStore::Record(int level, int score) {
  score = std::clamp(score, 1, kMaxScore);
  int& kept = Best()[level];
  if (kept >= score) return false;
  kept = score;
  WritePlayerFile(FilePath(), ToJson(Best()));
  return true;
}

const std::map<int, int>& ScoreStore::All() { return Best(); }

std::string ScoreStore::ToJson(const std::map<int, int>& best) {
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (const auto& [level, score] : best) {
    if (score <= 0) continue;
    nlohmann::ordered_json e;
    e["level"] = level;
    e["score"] = score;
    levels.push_back(std::move(e));
  }
  nlohmann::ordered_json j;
  j["levels"] = std::move(levels);
  return j.dump();
}

void ScoreStore::Reset() { Best().clear(); }

}  // namespace fw
