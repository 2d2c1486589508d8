/*
 * Keeps one best number per level in memory and in a JSON file, with a Kind giving the file name,
 * the member name and the limit. Load fills best_ from the entries that pass the checks, Get
 * answers from best_, and Record raises an entry and writes the whole map out again. Reading and
 * writing share kind_.member, and 0 stands for no best, so a value kept is at least 1.
 */
#include "progress/BestPerLevel.h"

#include <algorithm>

#include "platform/JsonText.h"
#include "platform/Storage.h"
#include "progress/PlayerFile.h"
#include "progress/UserDataController.h"

namespace fw {
namespace {
// The levels whose entry reads whole; the first fault found, empty when the file is whole.
std::string ReadBestEntries(const BestPerLevel::Kind& kind, const nlohmann::json& j,
                            std::map<int, int>& out) {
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
    const auto value = e.is_object() ? e.find(kind.member) : e.end();
    if (!e.is_object() || level == e.end() || value == e.end() || !level->is_number_integer() ||
        !value->is_number_integer()) {
      note(std::string("an entry of \"levels\" is not {\"level\": n, \"") + kind.member + "\": n}");
      continue;
    }
    // Compared as 64-bit numbers before the casts below, so a huge number is refused instead of
    // wrapping into range.
    const int64_t l = level->get<int64_t>(), v = value->get<int64_t>();
    if (l < 1 || l > UserDataController::kMaxLevel) {
      note("level " + std::to_string(l) + " is out of range");
      continue;
    }
    if (v < 1 || v > kind.max) {
      note(kind.outOfRange(l, v));
      continue;
    }
    // A new key starts at 0, which no accepted value can be, so non-zero means the level came
    // before. With 2 and then 3 for level 5, 3 stays and the file counts as damaged.
    int& kept = out[static_cast<int>(l)];
    if (kept != 0) note("level " + std::to_string(l) + " is listed twice");
    kept = std::max(kept, static_cast<int>(v));
  }
  return fault;
}
}  // namespace

std::string BestPerLevel::FilePath() const { return Preferences::DataDir() + "/" + kind_.fileName; }

void BestPerLevel::Load() {
  best_.clear();
  std::map<int, int> read;
  bool damaged = false;
  auto j = ReadPlayerFile(FilePath(), kind_.fileLabel, [&](const nlohmann::json& json, bool& kept) {
    std::string fault = ReadBestEntries(kind_, json, read);
    damaged = !fault.empty();
    kept = !read.empty();
    return fault;
  });
  // No file, or text that is not JSON: best_ stays empty and nothing is written here.
  if (!j) return;
  best_ = std::move(read);
  if (damaged && !best_.empty()) WritePlayerFile(FilePath(), ToJson(best_));
}

int BestPerLevel::Get(int level) const {
  auto it = best_.find(level);
  return it == best_.end() ? 0 : it->second;
}

bool BestPerLevel::Record(int level, int value) {
  value = std::clamp(value, 1, kind_.max);
  // A level without a best gets 0 here; the clamp has made value at least 1, so that 0 is beaten
  // and does not stay in the map.
  int& kept = best_[level];
  if (kept >= value) return false;
  kept = value;
  // The path and the text in room set aside: a replay that beats the best saves in play.
  std::string& path = json_text::Scratch(kind_.pathSlot, 256);
  path.append(Preferences::DataDir()).append("/").append(kind_.fileName);
  std::string& text = json_text::Scratch(kind_.textSlot);
  AppendJson(best_, text);
  WritePlayerFile(path, text);
  return true;
}

std::string BestPerLevel::ToJson(const std::map<int, int>& best) const {
  std::string text;
  AppendJson(best, text);
  return text;
}

void BestPerLevel::AppendJson(const std::map<int, int>& best, std::string& text) const {
  text += "{\"levels\":[";
  bool first = true;
  for (const auto& [level, value] : best) {
    if (value <= 0) continue;
    // The flag decides the comma, not the position, since leading entries may be skipped: {1: 0,
    // 2: 30} must give one entry, for level 2, with no comma before it.
    if (!first) text += ',';
    first = false;
    text += "{\"level\":";
    json_text::AppendInt(text, level);
    text += ",\"";
    text += kind_.member;
    text += "\":";
    json_text::AppendInt(text, value);
    text += '}';
  }
  text += "]}";
}

}  // namespace fw
