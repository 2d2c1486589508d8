#include "progress/StarsStore.h"

#include <algorithm>
#include <cmath>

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
    const auto stars = e.is_object() ? e.find("stars") : e.end();
    if (!e.is_object() || level == e.end() || stars == e.end() || !level->is_number_integer() ||
        !stars->is_number_integer()) {
      note("an entry of \"levels\" is not {\"level\": n, \"stars\": n}");
      continue;
    }
    const int64_t l = level->get<int64_t>(), s = stars->get<int64_t>();
    if (l < 1 || l > UserDataController::kMaxLevel) {
      note("level " + std::to_string(l) + " is out of range");
      continue;
    }
    if (s < 1 || s > StarsStore::kMaxStars) {
      note("level " + std::to_string(l) + " has " + std::to_string(s) + " stars; a win earns 1 to 3");
      continue;
    }
    int& kept = out[static_cast<int>(l)];
    if (kept != 0) note("level " + std::to_string(l) + " is listed twice");
    kept = std::max(kept, static_cast<int>(s));
  }
  return fault;
}
}  // namespace

int StarsForWin(int movesLeft, int moves, const StarThresholds& t) {
  if (moves <= 0) return 1;
  const float share = static_cast<float>(std::max(0, movesLeft)) / static_cast<float>(moves);
  if (share >= t.three) return 3;
  if (share >= t.two) return 2;
  return 1;
}

std::string StarsStore::FilePath() { return Preferences::DataDir() + "/" + kFileName; }

void StarsStore::Load() {
  Best().clear();
  std::map<int, int> read;
  bool damaged = false;
  auto j = ReadPlayerFile(FilePath(), "stars file", [&](const nlohmann::json& json, bool& kept) {
    std::string fault = ReadEntries(json, read);
    damaged = !fault.empty();
    kept = !read.empty();
    return fault;
  });
  if (!j) return;
  Best() = std::move(read);
  if (damaged && !Best().empty()) WritePlayerFile(FilePath(), ToJson(Best()));
}

int StarsStore::Get(int level) {
  auto it = Best().find(level);
  return it == Best().end() ? 0 : it->second;
}

bool StarsStore::Record(int level, int stars) {
  stars = std::clamp(stars, 1, kMaxStars);
  int& kept = Best()[level];
  if (kept >= stars) return false;
  kept = stars;
  // The path and the text in room set aside: a replay that earns more stars saves in play.
  std::string& path = json_text::Scratch(json_text::kStarsPath, 256);
  path.append(Preferences::DataDir()).append("/").append(kFileName);
  std::string& text = json_text::Scratch(json_text::kStars);
  AppendJson(Best(), text);
  WritePlayerFile(path, text);
  return true;
}

int StarsStore::Total(int lastLevel) {
  int total = 0;
  for (const auto& [level, stars] : Best())
    if (level <= lastLevel) total += stars;
  return total;
}

const std::map<int, int>& StarsStore::All() { return Best(); }

std::string StarsStore::ToJson(const std::map<int, int>& best) {
  std::string text;
  AppendJson(best, text);
  return text;
}

void StarsStore::AppendJson(const std::map<int, int>& best, std::string& text) {
  text += "{\"levels\":[";
  bool first = true;
  for (const auto& [level, stars] : best) {
    if (stars <= 0) continue;
    if (!first) text += ',';
    first = false;
    text += "{\"level\":";
    json_text::AppendInt(text, level);
    text += ",\"stars\":";
    json_text::AppendInt(text, stars);
    text += '}';
  }
  text += "]}";
}

void StarsStore::Reset() { Best().clear(); }

}  // namespace fw
