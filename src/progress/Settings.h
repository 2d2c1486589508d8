// The player's settings of our own, kept in settings.json in the data directory:
// {"window":[width,height]}, the size of the window when the game last closed (not full screen).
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
  static constexpr int kMinWindow = 64;
  static constexpr int kMaxWindow = 8192;
  static std::string FilePath();
  // The stored window size; none when there is none or it is out of range (with a warning).
  static std::optional<SavedWindow> Window();
  // Keeps every other member of the file as it is.
  static void SaveWindow(SavedWindow size);
};

}  // namespace fw
