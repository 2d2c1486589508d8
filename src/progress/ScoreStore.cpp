#include "progress/ScoreStore.h"

#include <algorithm>

#include "platform/JsonText.h"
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
  // The path and the text in room set aside: a replay that beats the best saves in play.
  std::string& path = json_text::Scratch(json_text::kScoresPath, 256);
  path.append(Preferences::DataDir()).append("/").append(kFileName);
  std::string& text = json_text::Scratch(json_text::kScores);
  AppendJson(Best(), text);
  WritePlayerFile(path, text);
  return true;
}

const std::map<int, int>& ScoreStore::All() { return Best(); }

std::string ScoreStore::ToJson(const std::map<int, int>& best) {
  std::string text;
  AppendJson(best, text);
  return text;
}

void ScoreStore::AppendJson(const std::map<int, int>& best, std::string& text) {
  text += "{\"levels\":[";
  bool first = true;
  for (const auto& [level, score] : best) {
    if (score <= 0) continue;
    if (!first) text += ',';
    first = false;
    text += "{\"level\":";
    json_text::AppendInt(text, level);
    text += ",\"score\":";
    json_text::AppendInt(text, score);
    text += '}';
  }
  text += "]}";
}

void ScoreStore::Reset() { Best().clear(); }

}  // namespace fw
