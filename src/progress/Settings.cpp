#include "progress/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "progress/PlayerFile.h"

namespace fw {
namespace {
constexpr const char* kWindowKey = "window";
constexpr const char* kWhat = "settings";
struct Values {
  bool sound = true;
  bool allLevelsCardShown = false;
};
Values& V() {
  static Values v;
  return v;
}

// The file's other members (the window's size) stay as they are.
void Save() {
  nlohmann::ordered_json j = ReadPlayerObject(Settings::FilePath(), "settings");
  j["sound"] = V().sound;
  j["allLevelsCardShown"] = V().allLevelsCardShown;
  WritePlayerFile(Settings::FilePath(), j.dump());
}
}  // namespace

std::string Settings::FilePath() { return Preferences::DataDir() + "/settings.json"; }

std::optional<SavedWindow> Settings::Window() {
  const nlohmann::ordered_json j = ReadPlayerObject(FilePath(), kWhat);
  auto it = j.find(kWindowKey);
  if (it == j.end()) return std::nullopt;
  const auto inRange = [](const nlohmann::ordered_json& v) {
    return v.is_number_integer() && v.get<int64_t>() >= kMinWindow && v.get<int64_t>() <= kMaxWindow;
  };
  if (!it->is_array() || it->size() != 2 || !inRange((*it)[0]) || !inRange((*it)[1])) {
    // Only this member is unusable; the window opens at its default size.
    Log::Warning(FilePath() + ": member \"window\" is not [width, height] between 64 and 8192; using the default size");
    return std::nullopt;
  }
  return SavedWindow{(*it)[0].get<int>(), (*it)[1].get<int>()};
}

void Settings::SaveWindow(SavedWindow size) {
  if (size.width < kMinWindow || size.height < kMinWindow || size.width > kMaxWindow || size.height > kMaxWindow) return;
  nlohmann::ordered_json j = ReadPlayerObject(FilePath(), kWhat);
  j[kWindowKey] = {size.width, size.height};
  WritePlayerObject(FilePath(), j);
}


void Settings::Load() {
  Reset();
  Values read;
  bool damaged = false;
  auto j = ReadPlayerFile(FilePath(), "settings file", [&](const nlohmann::json& json, bool& kept) -> std::string {
    if (!json.is_object()) {
      damaged = true;
      return "not a JSON object";
    }
    std::string fault;
    for (auto [key, field] : {std::pair{"sound", &read.sound}, std::pair{"allLevelsCardShown", &read.allLevelsCardShown}}) {
      auto it = json.find(key);
      if (it == json.end()) continue;
      if (it->is_boolean()) {
        *field = it->get<bool>();
        kept = true;
      } else if (fault.empty()) {
        fault = std::string("member \"") + key + "\" is not true or false";
      }
    }
    damaged = !fault.empty();
    return fault;
  });
  if (!j) return;
  V() = read;
  // What could be read, written back at once, as the record does.
  if (damaged && j->is_object()) Save();
}

bool Settings::SoundOn() { return V().sound; }
void Settings::SetSoundOn(bool on) {
  V().sound = on;
  Save();
}
bool Settings::AllLevelsCardShown() { return V().allLevelsCardShown; }
void Settings::SetAllLevelsCardShown() {
  V().allLevelsCardShown = true;
  Save();
}

std::string Settings::ToJson() {
  nlohmann::ordered_json j;
  j["sound"] = V().sound;
  j["allLevelsCardShown"] = V().allLevelsCardShown;
  return j.dump();
}

void Settings::Reset() { V() = Values{}; }

}  // namespace fw
