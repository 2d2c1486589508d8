#include "progress/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/Storage.h"
#include "progress/PlayerFile.h"

namespace fw {
namespace {
struct Values {
  bool sound = true;
  bool allLevelsCardShown = false;
};
Values& V() {
  static Values v;
  return v;
}

void Save() { WritePlayerFile(Settings::FilePath(), Settings::ToJson()); }
}  // namespace

std::string Settings::FilePath() { return Preferences::DataDir() + "/" + kFileName; }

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
