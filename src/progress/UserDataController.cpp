// Loading, saving and changing the player record.
#include "progress/UserDataController.h"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/GameTypes.h"
#include "platform/Log.h"
#include "platform/Storage.h"

namespace fw {
namespace {

constexpr const char* kLevelKey = "Level";

std::unique_ptr<UserData>& Record() {
  static std::unique_ptr<UserData> userData;
  return userData;
}

bool ReadInt(const nlohmann::json& object, const char* key, int& out, std::string& why) {
  auto it = object.find(key);
  if (it == object.end()) return true;  // missing members keep the value of a new record
  if (!it->is_number_integer()) {
    why = std::string("member \"") + key + "\" is not an integer";
    return false;
  }
  constexpr int64_t kMin = std::numeric_limits<int>::min();
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  const bool inRange = it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                                : it->get<int64_t>() >= kMin && it->get<int64_t>() <= kMax;
  if (!inRange) {
    why = std::string("member \"") + key + "\" is out of range";
    return false;
  }
  out = static_cast<int>(it->get<int64_t>());
  return true;
}

}  // namespace

std::string UserDataController::FilePath() { return Preferences::DataDir() + "/UserData.json"; }

bool UserDataController::HasLocalData() { return Files::Exists(FilePath()); }

bool UserDataController::GetLocalUserData() {
  const std::string path = FilePath();
  if (!Files::Exists(path)) return false;
  std::string why;
  if (auto text = Files::ReadAll(path, &why)) {
    UserData loaded;
    if (FromJson(*text, loaded, why)) {
      Record() = std::make_unique<UserData>(std::move(loaded));
      return true;
    }
  }
  // A record that cannot be read would stop every start of the game; keep it for whoever
  // wants to look at it and let the game start afresh.
  const std::string aside = Files::MoveAside(path);
  if (aside.empty()) {
    Log::Warning(path + ": damaged player record (" + why + ") could not be moved aside; starting with a new record");
  } else {
    Log::Warning(path + ": damaged player record (" + why + ") moved to " + aside + "; starting with a new record");
  }
  return false;
}

UserData UserDataController::StarterUserData() {
  UserData data;
  data.lives = Constants::starterKit_lives;
  data.levelDatas.emplace_back(1, kStateUnlocked);
  Log::Line("Starter User Data");
  return data;
}

void UserDataController::UpdateUserData(UserData data) { Record() = std::make_unique<UserData>(std::move(data)); }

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
  auto result = Files::WriteAtomic(FilePath(), ToJson(*data));
  if (!result) Preferences::ReportWriteFailure(result);
  // The stored level goes to disk only after the record that holds the win: a crash between
  // the two then replays a won level instead of skipping past a win the record never got.
  Preferences::Flush();
}

void UserDataController::SetUserLevelData(int level, int state) {
  Log::Line("Level: " + std::to_string(level) + " |\u00A0State: " + std::to_string(state));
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
  const int level = Preferences::GetInt(kLevelKey, 1);
  if (level < 1) {
    Log::Warning(Preferences::DataDir() + "/preferences.json: stored level " + std::to_string(level) +
                 " is below 1; playing level 1");
    return 1;
  }
  return level;
}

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

void UserDataController::Reset() { Record().reset(); }

std::string UserDataController::ToJson(const UserData& data) {
  nlohmann::ordered_json j;
  j["version"] = data.version;
  j["lives"] = data.lives;
  auto levels = nlohmann::ordered_json::array();
  for (const UserLevelData& entry : data.levelDatas) {
    nlohmann::ordered_json e;
    e["level"] = entry.level;
    e["state"] = entry.state;
    levels.push_back(std::move(e));
  }
  j["levelDatas"] = std::move(levels);
  // A version string that is not valid UTF-8 must not stop the save.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool UserDataController::FromJson(const std::string& text, UserData& out, std::string& why) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = text.empty() ? "empty file" : "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  UserData data;
  if (auto it = j.find("version"); it != j.end()) {
    if (!it->is_string()) {
      why = "member \"version\" is not a string";
      return false;
    }
    data.version = it->get<std::string>();
  }
  if (!ReadInt(j, "lives", data.lives, why)) return false;
  if (auto it = j.find("levelDatas"); it != j.end()) {
    if (!it->is_array()) {
      why = "member \"levelDatas\" is not an array";
      return false;
    }
    for (const auto& element : *it) {
      if (!element.is_object()) {
        why = "an element of \"levelDatas\" is not an object";
        return false;
      }
      UserLevelData entry;
      if (!ReadInt(element, "level", entry.level, why) || !ReadInt(element, "state", entry.state, why)) return false;
      data.levelDatas.push_back(entry);
    }
  }
  out = std::move(data);
  return true;
}

}  // namespace fw
