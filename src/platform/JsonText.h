// JSON written straight into a string the caller keeps. The lines and files the game writes
// while it plays (reports, the player record, the preferences) would otherwise build a whole
// document first, a heap allocation for every member, on every save; written into room set
// aside once, they take nothing from the heap. The text is what nlohmann's compact dump with
// invalid UTF-8 replaced gives, byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace fw::json_text {

// `s` as a quoted JSON string.
void AppendString(std::string& out, std::string_view s);
void AppendInt(std::string& out, long long n);
// A string kept by the calling thread with `room` bytes set aside, emptied: for a writer that
// builds one text at a time. `slot` tells apart writers that may build at the same time.
std::string& Scratch(int slot, size_t room = 1024);

// The slots in use.
enum Slot {
  kServiceLine,
  kServicePath,
  kAppendedLine,
  kLogLine,
  kRecord,
  kRecordPath,
  kPreferences,
  kPreferencesPath,
  kStars,
  kStarsPath,
  kScores,
  kScoresPath,
  kFileDir,
  kFileBase,
  kFileTemp,
  kSlotCount
};

}  // namespace fw::json_text
