// The player's settings, in "<data dir>/settings.json": the sound switch of the pause panel,
// and whether the card after the last level was shown (it is shown once).
#pragma once

#include <string>

namespace fw {

class Settings {
 public:
  static constexpr const char* kFileName = "settings.json";

  static std::string FilePath();
  // Reads the file; missing members keep their defaults (sound on, card not shown). A damaged
  // file is moved aside with a warning and what could be read is kept.
  static void Load();
  static bool SoundOn();
  static void SetSoundOn(bool on);  // saved at once
  static bool AllLevelsCardShown();
  static void SetAllLevelsCardShown();  // saved at once

  static std::string ToJson();  // {"sound":true,"allLevelsCardShown":false}
  static void Reset();          // the defaults, in memory only (tests)
};

}  // namespace fw
