// Fuzzes the replay reader. Whatever the bytes, it returns a replay or a reason; and a replay it
// accepts is written back and read again as the same replay, so a file the game writes is always
// one it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto replay = fw::ParseReplay(text);
  if (!replay) {
    if (replay.Error().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto again = fw::ParseReplay(fw::WriteReplay(*replay));
  if (!again) std::abort();
  if (again->game != replay->game || again->content != replay->content || again->seed != replay->seed ||
      again->width != replay->width || again->height != replay->height || again->files != replay->files ||
      again->events.size() != replay->events.size() || again->focus != replay->focus ||
      again->check.frames != replay->check.frames || again->check.log != replay->check.log ||
      again->check.files != replay->check.files)
    std::abort();
  for (size_t i = 0; i < replay->events.size(); ++i)
    if (again->events[i].frame != replay->events[i].frame ||
        again->events[i].down != replay->events[i].down || again->events[i].x != replay->events[i].x ||
        again->events[i].y != replay->events[i].y)
      std::abort();
  return 0;
}
