// Live reload for authors (--watch): the content folder is watched, and a save reloads the
// content and starts the level being played again with it. An edit that does not load leaves
// the last good content playing and shows its faults on the screen until an edit loads.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Result.h"

namespace fw {

// A burst of saves makes one reload: editors write twice (a file and then its rename, or a
// write and a touch), and a reload between the two would read half an edit.
class Debounce {
 public:
  explicit Debounce(double quietSeconds) : quiet_(quietSeconds) {}
  void Touch(double now) {
    last_ = now;
    pending_ = true;
  }
  // True once after a touch, when `quietSeconds` have passed without another.
  bool Due(double now) {
    if (!pending_ || now - last_ < quiet_) return false;
    pending_ = false;
    return true;
  }
  bool Pending() const { return pending_; }

 private:
  double quiet_;
  double last_ = 0;
  bool pending_ = false;
};

// Whether a changed file of the content folder counts: the content's JSON, not an editor's
// swap, backup or temporary file beside it.
bool IsContentFileName(std::string_view name);

// The folder and its maps/ as the kernel reports their files closed after writing or renamed
// into place (Linux inotify).
class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch();
  Result<void> Open(const std::string& contentDir);
  // Whether a content file changed since the last call; never waits.
  bool Changed();

 private:
  void WatchMaps();
  std::string dir_;
  int fd_ = -1;
  int mapsWatch_ = -1;
};

class ContentWatcher : public Component {
 public:
  static constexpr double kQuietSeconds = 0.15;
  // Loads the folder again and makes it the game's content: the faults, one line each, or none.
  using Reloader = std::function<std::vector<std::string>()>;

  ContentWatcher(std::string contentDir, Reloader reload);
  ~ContentWatcher() override;
  Result<void> Open() { return watch_.Open(dir_); }
  void Awake() override;
  void Update() override;

  // For the state line and report: the faults on the screen (none when the last edit loaded)
  // and the reloads that took.
  static const std::vector<std::string>& Faults();
  static int Reloads();

 private:
  void Show(const std::vector<std::string>& faults);
  std::string dir_;
  Reloader reload_;
  FolderWatch watch_;
  Debounce debounce_{kQuietSeconds};
  class SceneObject* panel_ = nullptr;
  class UIText* text_ = nullptr;
};

// The text the panel shows for the faults: each named by its file within the folder, wrapped to
// lines of at most `width` characters, at most `maxLines` lines.
std::string FaultsText(const std::vector<std::string>& faults, const std::string& contentDir, size_t width,
                       size_t maxLines);

}  // namespace fw
