// Loading, saving and changing the player record.
#include "progress/UserDataController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/PlayerFileReader.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"

namespace fw {
namespace {

std::unique_ptr<UserData>& Record() {
  static std::unique_ptr<UserData> userData;
  return userData;
}

bool& DerivedLevelReported() {
  static bool reported = false;
  return reported;
}

// A whole number of a member: an integer, or a number with nothing after the point (read,
// but a fault of the file all the same).
enum class Read { kMissing, kWhole, kReadable, kUnreadable };
Read ReadInt(const nlohmann::json& object, const char* key, int min, int max, int& out, std::string& fault) {
  auto it = object.find(key);
  if (it == object.end()) return Read::kMissing;  // missing members keep the value of a new record
  const std::string member = std::string("member \"") + key + "\"";
  int64_t n = 0;
  Read read = Read::kWhole;
  if (it->is_number_unsigned()) {
    if (it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      fault = member + " is out of range";
      return Read::kUnreadable;
    }
    n = static_cast<int64_t>(it->get<uint64_t>());
  } else if (it->is_number_integer()) {
    n = it->get<int64_t>();
  } else if (it->is_number_float() && std::isfinite(it->get<double>()) &&
             std::trunc(it->get<double>()) == it->get<double>() && std::fabs(it->get<double>()) < 1e18) {
    n = static_cast<int64_t>(it->get<double>());
    fault = member + " is not written as an integer";
    read = Read::kReadable;
  } else {
    fault = member + " is not an integer";
    return Read::kUnreadable;
  }
  if (n < min || n > max) {
    fault = member + " is out of range";
    return Read::kUnreadable;
  }
  out = static_cast<int>(n);
  return read;
}

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// Every member read on its own; `fault` is the first thing wrong, empty when the record is
// whole. `entriesKept` counts the level entries that could be read.
struct Parsed {
  UserData data;
  std::string fault;
  std::string warning;  // read all the same, as the record has always been read
  bool object = false;
  size_t entriesKept = 0;
};

Parsed Parse(const std::string& text) {
  Parsed p;
  auto note = [&](const std::string& fault) {
    if (p.fault.empty()) p.fault = fault;
  };
  auto j = ParseStrictJson(text);
  if (!j) {
    p.fault = text.empty() ? "empty file" : j.Error();
    return p;
  }
  if (!j->is_object()) {
    p.fault = "not a JSON object";
    return p;
  }
  p.object = true;
  if (auto it = j->find("version"); it != j->end()) {
    if (it->is_string()) {
      p.data.version = it->get<std::string>();
    } else {
      note("member \"version\" is not a string");
    }
  }
  std::string fault;
  if (ReadInt(*j, "lives", kIntMin, kIntMax, p.data.lives, fault) == Read::kUnreadable)
    p.data.lives = Constants::starterKit_lives;
  note(fault);
  if (auto it = j->find("levelDatas"); it != j->end()) {
    if (!it->is_array()) {
      note("member \"levelDatas\" is not an array");
      return p;
    }
    for (const auto& element : *it) {
      if (!element.is_object()) {
        note("an element of \"levelDatas\" is not an object");
        continue;
      }
      UserLevelData entry;
      fault.clear();
      // No level above the last one the game counts to: the level played next is read from
      // these. One below 1 names no level the game plays and is kept as it stands.
      const Read level =
          ReadInt(element, "level", kIntMin, UserDataController::kMaxLevel, entry.level, fault);
      note(fault);
      fault.clear();
      const Read state = ReadInt(element, "state", kIntMin, kIntMax, entry.state, fault);
      note(fault);
      // A member the entry lacks keeps the value of a new entry (level 0, state 0), as the
      // record has always been read; the file is kept as it is.
      if (level == Read::kMissing && p.warning.empty())
        p.warning = "an element of \"levelDatas\" has no \"level\"; it is kept as level 0";
      if (level == Read::kUnreadable || state == Read::kUnreadable) continue;
      p.data.levelDatas.push_back(entry);
      ++p.entriesKept;
    }
  }
  return p;
}

}  // namespace

std::vector<Preferences::KeyRange> UserDataController::PreferenceRanges() {
  return {{kLevelKey, 1, kMaxLevel}};
}

std::string UserDataController::FilePath() { return Preferences::DataDir() + "/UserData.json"; }

bool UserDataController::HasLocalData() { return Files::Exists(FilePath()); }

bool UserDataController::GetLocalUserData() {
  const std::string path = FilePath();
  std::optional<UserData> read;
  bool salvaged = false;
  // A record that cannot be read would stop every start of the game; keep it for whoever
  // wants to look at it and go on with what could be read, or afresh.
  const bool there =
      ReadPlayerFileText(path, {"player record", "starting with a new record"}, [&](const std::string& text) {
        Parsed whole = Parse(text);
        if (whole.fault.empty()) {
          if (!whole.warning.empty()) Log::Warning(path + ": " + whole.warning);
          read = std::move(whole.data);
          return FileReading{};
        }
        read = Salvage(text);
        salvaged = read.has_value();
        return FileReading{whole.fault, read ? "keeping the " + std::to_string(read->levelDatas.size()) +
                                                   " level entries that could be read"
                                             : ""};
      });
  if (!there || !read) return false;
  Record() = std::make_unique<UserData>(std::move(*read));
  // Saved now, so that a start after a crash finds the kept levels, not a missing record.
  if (salvaged) SaveUserData();
  return true;
}

UserData UserDataController::StarterUserData() {
  UserData data;
  data.lives = Constants::starterKit_lives;
  data.levelDatas.emplace_back(1, kStateUnlocked);
  Log::Line("Starter User Data");
  return data;
}

void UserDataController::UpdateUserData(UserData data) {
  Record() = std::make_unique<UserData>(std::move(data));
}

void UserDataController::UpdateVersion(const std::string& version) {
  if (Record()) Record()->version = version;
}

void UserDataController::SaveUserData(const UserData* data) {
  if (!data) data = Record().get();
  // Without a record there is nothing to write, and writing an empty one would wipe the
  // progress on disk.
  if (!data) {
    Log::Warning(FilePath() + ": no player record to save");
    return;
  }
  // The path and the text in room set aside: the record is saved at the end of every play.
  std::string& path = json_text::Scratch(json_text::kRecordPath, 256);
  path.append(Preferences::DataDir()).append("/UserData.json");
  std::string& text = json_text::Scratch(json_text::kRecord, 4096);
  AppendJson(*data, text);
  auto result = Files::WriteAtomic(path, text);
  if (!result) {
    // Without the record that holds the win, the stored level must not move on either: the
    // next start would play past a win that was never recorded.
    Preferences::ReportWriteFailure(result.Error());
    Preferences::DiscardDeferred();
    return;
  }
  // The stored level goes to disk only after the record that holds the win: a crash between
  // the two then replays a won level instead of skipping past a win the record never got.
  Preferences::Flush();
}

void UserDataController::SetUserLevelData(int level, int state) {
  std::string& line = json_text::Scratch(json_text::kLogLine, 256);
  line += "Level: ";
  json_text::AppendInt(line, level);
  line += " |\u00A0State: ";
  json_text::AppendInt(line, state);
  Log::Line(line);
  if (Record()) {
    if (UserLevelData* entry = GetUserLevelData(level)) {
      if (entry->state < state) entry->state = state;
    } else {
      Record()->levelDatas.emplace_back(level, state);
    }
  }
  Preferences::SetIntDeferred(kLevelKey, level);
}

int UserDataController::GetRecentlyUnlockedLevel() {
  if (Preferences::HasKey(kLevelKey)) {
    const int level = Preferences::GetInt(kLevelKey, 1);
    if (level >= 1 && level <= kMaxLevel) return level;
  }
  // The record knows how far the player got even where the preference was lost.
  int completed = 0, unlocked = 0;
  if (Record()) {
    for (const UserLevelData& e : Record()->levelDatas) {
      if (e.level < 1 || e.level > kMaxLevel) continue;
      if (e.state >= kStateCompleted) completed = std::max(completed, e.level);
      if (e.state == kStateUnlocked) unlocked = std::max(unlocked, e.level);
    }
  }
  const int level = std::max({1, NextLevel(completed), unlocked});
  if (level > 1 && !DerivedLevelReported()) {
    DerivedLevelReported() = true;
    Log::Warning(Preferences::DataDir() + "/preferences.json: no stored level; playing level " +
                 std::to_string(level) + ", where " + FilePath() + " leads");
  }
  return level;
}

int UserDataController::NextLevel(int level) { return level < kMaxLevel ? level + 1 : kMaxLevel; }

UserLevelData* UserDataController::GetUserLevelData(int level) {
  if (!Record()) return nullptr;
  for (UserLevelData& entry : Record()->levelDatas)
    if (entry.level == level) return &entry;
  return nullptr;
}

std::vector<int> UserDataController::GetUserLevels() {
  std::vector<int> levels;
  if (Record())
    for (const UserLevelData& entry : Record()->levelDatas) levels.push_back(entry.level);
  return levels;
}

std::vector<UserLevelData*> UserDataController::GetUserLevelDatas() {
  std::vector<UserLevelData*> entries;
  if (Record())
    for (UserLevelData& entry : Record()->levelDatas) entries.push_back(&entry);
  return entries;
}

int UserDataController::GetLives() { return Record() ? Record()->lives : 0; }

void UserDataController::SetLives(int liveCount) {
  if (Record()) Record()->lives = liveCount;
}

void UserDataController::RemoveLocalUserData() {
  Preferences::DeleteAll();
  const std::string path = FilePath();
  if (!Files::Exists(path)) return;
  if (Files::Delete(path)) {
    Log::Line("User Data Removed.");
  } else {
    Log::Warning(path + ": could not be deleted");
  }
}

const UserData* UserDataController::Current() { return Record().get(); }

void UserDataController::Reset() {
  Record().reset();
  DerivedLevelReported() = false;
}

std::string UserDataController::ToJson(const UserData& data) {
  std::string text;
  AppendJson(data, text);
  return text;
}

void UserDataController::AppendJson(const UserData& data, std::string& text) {
  // A version string that is not valid UTF-8 must not stop the save: it is written replaced.
  text += "{\"version\":";
  json_text::AppendString(text, data.version);
  text += ",\"lives\":";
  json_text::AppendInt(text, data.lives);
  text += ",\"levelDatas\":[";
  bool first = true;
  for (const UserLevelData& entry : data.levelDatas) {
    if (!first) text += ',';
    first = false;
    text += "{\"level\":";
    json_text::AppendInt(text, entry.level);
    text += ",\"state\":";
    json_text::AppendInt(text, entry.state);
    text += '}';
  }
  text += "]}";
}

Result<UserData> UserDataController::FromJson(const std::string& text) {
  Parsed p = Parse(text);
  if (!p.fault.empty()) return Fail(std::move(p.fault));
  return std::move(p.data);
}

std::optional<UserData> UserDataController::Salvage(const std::string& text) {
  Parsed p = Parse(text);
  if (!p.object || p.entriesKept == 0) return std::nullopt;
  return std::move(p.data);
}

}  // namespace fw
