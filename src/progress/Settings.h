// The player's settings of our own, kept in settings.json in the data directory:
// {"window":[width,height],"sound":true,"allLevelsCardShown":false}: the size of the window when
// the game last closed (not full screen), the sound switch of the pause panel, and whether the
// card after the last level was shown (it is shown once). Each writer keeps the others' members.
// The settings card of the pause panel adds "effectsVolume" (0 to 1, 1 when missing),
// "colourMarks" (a shape on each bubble colour, on when missing) and "reducedMotion" (no confetti
// and no shakes, off when missing); each is written only once the player has changed it, so a
// file of a player who never opened the card reads as it always did.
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

  // Reads the sound switch, the card's mark and the settings card's members; missing members
  // keep their defaults (sound on, card not shown, full volume, marks on, full motion). A damaged file is moved aside with a warning and what could be read is kept.
  static void Load();
  static bool SoundOn();
  static void SetSoundOn(bool on);  // saved at once
  static bool AllLevelsCardShown();
  static void SetAllLevelsCardShown();  // saved at once

  static float EffectsVolume();
  static void SetEffectsVolume(float level);  // clamped to 0..1, saved at once
  static bool ColourMarks();
  static void SetColourMarks(bool on);  // saved at once
  static bool ReducedMotion();
  static void SetReducedMotion(bool on);  // saved at once
  // Called with the marks switch after every Load and SetColourMarks: the art repaints the
  // bubbles with or without their marks (the art lies outside the game's layer).
  using MarksListener = void (*)(bool on);
  static void SetMarksListener(MarksListener listener);

  static std::string ToJson();  // {"sound":true,"allLevelsCardShown":false}
  static void Reset();          // the defaults, in memory only (tests)
};

}  // namespace fw
