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
  fw::UserData record;
  std::string why;
  if (!fw::UserDataController::FromJson(text, record, why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    // What is kept of a damaged record is saved at once: it must read back as a whole record.
    if (auto kept = fw::UserDataController::Salvage(text)) {
      fw::UserData again;
      if (kept->levelDatas.empty()) std::abort();
      if (!fw::UserDataController::FromJson(fw::UserDataController::ToJson(*kept), again, why)) std::abort();
      if (again.levelDatas.size() != kept->levelDatas.size()) std::abort();
    }
    return 0;
  }
  fw::UserData again;
  if (!fw::UserDataController::FromJson(fw::UserDataController::ToJson(record), again, why)) std::abort();
  if (again.lives != record.lives || again.levelDatas.size() != record.levelDatas.size()) std::abort();
  for (size_t i = 0; i < record.levelDatas.size(); ++i)
    if (again.levelDatas[i].level != record.levelDatas[i].level ||
        again.levelDatas[i].state != record.levelDatas[i].state)
      std::abort();
  return 0;
}
