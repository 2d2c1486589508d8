/*
 * Carries the window's size across runs: the constructor decides once whether this run takes part,
 * and Apply and Save both follow from that.
 */
#include "app/WindowMemory.h"

#include "app/Replay.h"

namespace fw {

WindowMemory::WindowMemory(const Options& options)
    : remembers_(!options.headless && options.record.empty() && !ReplayPlayback::Active()) {
  if (remembers_) stored_ = Settings::Window();
}

void WindowMemory::Apply(const Options& options, EngineConfig& config) const {
  if (!stored_ || options.windowGiven) return;
  config.width = stored_->width;
  config.height = stored_->height;
}

void WindowMemory::Save() const {
  if (!remembers_) return;
  SavedWindow closing;
  Engine::WindowedSize(closing.width, closing.height);
  // With nothing stored yet, the size is written.
  if (!stored_ || !(*stored_ == closing)) Settings::SaveWindow(closing);
}

}  // namespace fw
