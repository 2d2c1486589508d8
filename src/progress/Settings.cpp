/*
 * Holds the player's settings in one shared Values and mirrors them to settings.json. Load lays
 * what the file gives over the defaults; the getters read memory, and each setter of a value
 * changes it and saves at once. The window size is different: it never enters Values, and Window
 * and SaveWindow go to the file directly, so they work without Load. A single listener hears the
 * colour marks after Load and after SetColourMarks.
 */
#include "progress/Settings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "progress/PlayerFile.h"

namespace fw {
namespace {
constexpr const char* kWindowKey = "window";
constexpr const char* kWhat = "settings";
constexpr const char* kVolumeKey = "effectsVolume";
constexpr const char* kMarksKey = "colourMarks";
constexpr const char* kMotionKey = "reducedMotion";
struct Values {
  bool sound = true;
  bool allLevelsCardShown = false;
  float effectsVolume = 1;
  bool colourMarks = true;
  bool reducedMotion = false;
};
Values& V() {
  static Values v;
  return v;
}
Settings::MarksListener& Listener() {
  static Settings::MarksListener l = nullptr;
  return l;
}
void TellMarks() {
  if (Listener()) Listener()(V().colourMarks);
}

// The file's other members (the window's size) stay as they are. The card's members are
// written once they differ from their defaults or are in the file already.
void Save() {
  // Read again at each save because the window size lives only in the file; writing just V() would
  // drop it.
  nlohmann::ordered_json j = ReadPlayerObject(Settings::FilePath(), "settings");
  j["sound"] = V().sound;
  j["allLevelsCardShown"] = V().allLevelsCardShown;
  const Values defaults;
  // A member already in the file has to be written even at its default: marks turned off and then
  // on again would otherwise stay false in the file.
  if (V().effectsVolume != defaults.effectsVolume || j.contains(kVolumeKey))
    j[kVolumeKey] = std::round(static_cast<double>(V().effectsVolume) * 100) / 100;  // 0.6, not 0.6000000238
  if (V().colourMarks != defaults.colourMarks || j.contains(kMarksKey)) j[kMarksKey] = V().colourMarks;
  if (V().reducedMotion != defaults.reducedMotion || j.contains(kMotionKey))
    j[kMotionKey] = V().reducedMotion;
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
  // The order matters: the two elements may be looked at only once this is known to be an array of
  // two.
  if (!it->is_array() || it->size() != 2 || !inRange((*it)[0]) || !inRange((*it)[1])) {
    // Only this member is unusable; the window opens at its default size.
    Log::Warning(FilePath() +
                 ": member \"window\" is not [width, height] between 64 and 8192; using the default size");
    return std::nullopt;
  }
  return SavedWindow{(*it)[0].get<int>(), (*it)[1].get<int>()};
}

// A size that Window would refuse is not written, so the one saved before stays.
void Settings::SaveWindow(SavedWindow size) {
  if (size.width < kMinWindow || size.height < kMinWindow || size.width > kMaxWindow ||
      size.height > kMaxWindow)
    return;
  nlohmann::ordered_json j = ReadPlayerObject(FilePath(), kWhat);
  j[kWindowKey] = {size.width, size.height};
  WritePlayerObject(FilePath(), j);
}

void Settings::Load() {
  // Defaults come first, so with a missing file nothing of the earlier values remains.
  Reset();
  Values read;
  bool damaged = false;
  auto j =
      ReadPlayerFile(FilePath(), "settings file", [&](const nlohmann::json& json, bool& kept) -> std::string {
        if (!json.is_object()) {
          damaged = true;
          return "not a JSON object";
        }
        std::string fault;
        for (auto [key, field] :
             {std::pair{"sound", &read.sound}, std::pair{"allLevelsCardShown", &read.allLevelsCardShown},
              std::pair{kMarksKey, &read.colourMarks}, std::pair{kMotionKey, &read.reducedMotion}}) {
          auto it = json.find(key);
          // An absent member is no fault, as Save leaves some out while they are at their
          // defaults; the field keeps its default.
          if (it == json.end()) continue;
          if (it->is_boolean()) {
            *field = it->get<bool>();
            kept = true;
          } else if (fault.empty()) {
            fault = std::string("member \"") + key + "\" is not true or false";
          }
        }
        if (auto it = json.find(kVolumeKey); it != json.end()) {
          const bool number = it->is_number() && std::isfinite(it->get<double>());
          // A volume of 1.5 is a fault here and leaves the default of 1; it is not clamped as in
          // SetEffectsVolume.
          if (number && it->get<double>() >= 0 && it->get<double>() <= 1) {
            read.effectsVolume = it->get<float>();
            kept = true;
          } else if (fault.empty()) {
            fault = "member \"effectsVolume\" is not a number from 0 to 1";
          }
        }
        damaged = !fault.empty();
        return fault;
      });
  if (!j) {
    TellMarks();
    return;
  }
  // Must come before TellMarks, which passes on what is in V(), not in read.
  V() = read;
  TellMarks();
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

float Settings::EffectsVolume() { return V().effectsVolume; }
void Settings::SetEffectsVolume(float level) {
  // clamp would let NaN through, so it is caught first. Infinities of either sign also give full
  // volume, while 1.5 gives 1 and -0.2 gives 0.
  V().effectsVolume = std::isfinite(level) ? std::clamp(level, 0.f, 1.f) : 1.f;
  Save();
}
bool Settings::ColourMarks() { return V().colourMarks; }
void Settings::SetColourMarks(bool on) {
  V().colourMarks = on;
  Save();
  TellMarks();
}
bool Settings::ReducedMotion() { return V().reducedMotion; }
void Settings::SetReducedMotion(bool on) {
  V().reducedMotion = on;
  Save();
}
// Storing a listener does not call it; it first hears the marks at the next Load or
// SetColourMarks. A null one turns the calls off.
void Settings::SetMarksListener(MarksListener listener) { Listener() = listener; }

// Holds only these two members; the text Save writes can have more.
std::string Settings::ToJson() {
  nlohmann::ordered_json j;
  j["sound"] = V().sound;
  j["allLevelsCardShown"] = V().allLevelsCardShown;
  return j.dump();
}

// Changes memory only: the file stays and the listener is not told, so Load calls TellMarks
// itself.
void Settings::Reset() { V() = Values{}; }

}  // namespace fw
