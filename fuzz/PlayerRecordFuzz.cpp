// Fuzzes the player record loader. Whatever the bytes, the loader returns a record or a reason;
// and a record it accepts is written back and read again as the same record, so a save never
// turns a readable record into a damaged one. What is kept of a damaged record reads back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "progress/UserDataController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const fw::Result<fw::UserData> read = fw::UserDataController::FromJson(text);
  if (!read) {
    if (read.Error().empty()) std::abort();  // a refusal always says why
    // What is kept of a damaged record is saved at once: it must read back as a whole record.
    if (auto kept = fw::UserDataController::Salvage(text)) {
      if (kept->levelDatas.empty()) std::abort();
      const auto again = fw::UserDataController::FromJson(fw::UserDataController::ToJson(*kept));
      if (!again || again->levelDatas.size() != kept->levelDatas.size()) std::abort();
    }
    return 0;
  }
  const fw::UserData& record = *read;
  const auto reread = fw::UserDataController::FromJson(fw::UserDataController::ToJson(record));
  if (!reread) std::abort();
  const fw::UserData& again = *reread;
  if (again.lives != record.lives || again.levelDatas.size() != record.levelDatas.size()) std::abort();
  for (size_t i = 0; i < record.levelDatas.size(); ++i)
    if (again.levelDatas[i].level != record.levelDatas[i].level ||
        again.levelDatas[i].state != record.levelDatas[i].state)
      std::abort();
  return 0;
}
