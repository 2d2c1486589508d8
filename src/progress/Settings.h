// The player's settings of our own, kept in settings.json in the data directory:
// {"window":[width,height],"sound":true,"allLevelsCardShown":false}: the size of the window when
// the game last closed (not full screen), the sound switch of the pause panel, and whether the
// card after the last level was shown (it is shown once). Each writer keeps the others' members.
#pragma once

#include <optional>
#include <string>

namespace fw {

struct SavedWindow {
  int width = 0;
  int height = 0;
  bool operator==(const SavedWindow&) const = default;
};

class Settings {
 public:
  static constexpr const char* kFileName = "settings.json";
  static constexpr int kMinWindow = 64;
  static constexpr int kMaxWindow = 8192;
  static std::string FilePath();
  // The stored window size; none when there is none or it is out of range (with a warning).
  static std::optional<SavedWindow> Window();
  // Keeps every other member of the file as it is.
  static void SaveWindow(SavedWindow size);

  // Reads the sound switch and the card's mark; missing members keep their defaults (sound on,
  // card not shown). A damaged file is moved aside with a warning and what could be read is kept.
  static void Load();
  static bool SoundOn();
  static void SetSoundOn(bool on);  // saved at once
  static bool AllLevelsCardShown();
  static void SetAllLevelsCardShown();  // saved at once

  static std::string ToJson();  // {"sound":true,"allLevelsCardShown":false}
  static void Reset();          // the defaults, in memory only (tests)
};

}  // namespace fw
