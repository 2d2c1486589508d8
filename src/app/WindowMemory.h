// The window's size kept from one game to the next (settings.json): a window opens at the size
// it had when the game last closed, unless one is asked for.
#pragma once

#include <optional>

#include "app/Options.h"
#include "platform/Engine.h"
#include "progress/Settings.h"

namespace fw {

class WindowMemory {
 public:
  // Reads the stored size when this run remembers it. A recorded run keeps the size it was
  // given from start to end, and leaves the setting alone; so does a replay, whose presses are
  // window pixels of the recorded size and whose player files must come out as a headless run
  // leaves them.
  explicit WindowMemory(const Options& options);
  // The stored size, where the command line gave none.
  void Apply(const Options& options, EngineConfig& config) const;
  // At the close: the size the window has now, written only when it changed.
  void Save() const;

 private:
  bool remembers_ = false;
  std::optional<SavedWindow> stored_;
};

}  // namespace fw
