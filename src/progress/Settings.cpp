#include "progress/Settings.h"

#include "platform/Log.h"
#include "platform/Storage.h"
#include "progress/PlayerFile.h"

namespace fw {
namespace {
constexpr const char* kWindowKey = "window";
constexpr const char* kWhat = "settings";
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

}  // namespace fw
