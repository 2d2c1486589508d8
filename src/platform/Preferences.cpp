// The preferences store: integers by key in <data dir>/preferences.json, read once (a damaged
// file moved aside) and written whole through Files::WriteAtomic.
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/PlayerFileReader.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"

namespace fw {
namespace {

// What the file holds for a key whose value in memory has not been written yet.
// A key's entry stays once made, so that setting it deferred again, at the end of every
// play, takes nothing from the heap; only a pending one holds a value back.
struct Held {
  std::optional<int> stored;  // none: the file has no such key
  bool discarded = false;     // the save it had to follow failed: not written at a Flush
  bool pending = true;        // set deferred and not written yet
};

struct PrefState {
  std::string dataDir = ".";
  std::map<std::string, int> values;
  std::map<std::string, Held> held;
  bool warnedWrite = false;
};
PrefState& Prefs() {
  static PrefState s;
  return s;
}
std::string PrefPath() { return Prefs().dataDir + "/preferences.json"; }
bool AnyPending() {
  for (const auto& [key, held] : Prefs().held)
    if (held.pending) return true;
  return false;
}

// A stored value as an int: an integer in range, or a number with nothing after the point
// (readable, though the file that holds it is not as the game writes it).
struct ReadValue {
  std::optional<int> value;
  std::string fault;
};
ReadValue ReadStoredInt(const std::string& key, const nlohmann::json& v, int min, int max) {
  const std::string member = "member " + QuoteText(key);
  int64_t n = 0;
  std::string fault;
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
      return {std::nullopt, member + " is not an integer of the int range"};
    n = static_cast<int64_t>(v.get<uint64_t>());
  } else if (v.is_number_integer()) {
    n = v.get<int64_t>();
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return {std::nullopt, member + " is not an integer of the int range"};
    n = static_cast<int64_t>(d);
    fault = member + " is not written as an integer";
  } else {
    return {std::nullopt, member + " is not an integer of the int range"};
  }
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    return {std::nullopt, member + " is not an integer of the int range"};
  if (n < min || n > max)
    return {std::nullopt, member + " is " + std::to_string(n) + ", out of the range " + std::to_string(min) +
                              " to " + std::to_string(max)};
  return {static_cast<int>(n), fault};
}

}  // namespace

void Preferences::Open(const std::string& dataDir, const std::vector<KeyRange>& ranges) {
  PrefState& s = Prefs();
  s.dataDir = dataDir;
  s.values.clear();
  s.held.clear();
  bool keep = false;
  // A directory in the file's place is moved aside too: left there, it would refuse every
  // later save of the stored level.
  ReadPlayerFileText(PrefPath(), {"preferences", "starting with no stored values"},
                     [&](const std::string& text) {
                       FileReading reading;
                       if (auto j = ParseStrictJson(text); !j) {
                         reading.fault = j.Error();
                       } else if (!j->is_object()) {
                         reading.fault = "not a JSON object";
                       } else {
                         // Each member on its own: one that cannot be read costs only itself.
                         for (auto it = j->begin(); it != j->end(); ++it) {
                           int min = std::numeric_limits<int>::min(), max = std::numeric_limits<int>::max();
                           for (const KeyRange& r : ranges)
                             if (r.key == it.key()) min = r.min, max = r.max;
                           ReadValue read = ReadStoredInt(it.key(), it.value(), min, max);
                           if (read.value) s.values.emplace_hint(s.values.end(), it.key(), *read.value);
                           if (reading.fault.empty()) reading.fault = read.fault;
                         }
                       }
                       if (!reading.fault.empty() && !s.values.empty()) {
                         reading.next = "keeping the values that could be read";
                         keep = true;
                       }
                       return reading;
                     });
  if (keep) Save();
}

const std::string& Preferences::DataDir() { return Prefs().dataDir; }
bool Preferences::HasKey(const std::string& key) { return Prefs().values.count(key) != 0; }

int Preferences::GetInt(const std::string& key, int defaultValue) {
  auto it = Prefs().values.find(key);
  return it == Prefs().values.end() ? defaultValue : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
  Prefs().values[key] = value;
  if (auto it = Prefs().held.find(key); it != Prefs().held.end()) it->second.pending = false;
  Save();
}

void Preferences::SetIntDeferred(const std::string& key, int value) {
  PrefState& s = Prefs();
  auto v = s.values.find(key);
  const std::optional<int> stored = v == s.values.end() ? std::nullopt : std::optional<int>(v->second);
  if (auto it = s.held.find(key); it != s.held.end()) {
    if (!it->second.pending) it->second = Held{stored};
    it->second.discarded = false;
  } else {
    s.held.emplace(key, Held{stored});
  }
  if (v != s.values.end()) {
    v->second = value;
  } else {
    s.values[key] = value;
  }
}

void Preferences::Flush() {
  bool any = false;
  for (auto& [key, held] : Prefs().held) {
    if (held.pending && !held.discarded) {
      held.pending = false;
      any = true;
    }
  }
  if (any) Save();
}

void Preferences::DiscardDeferred() {
  for (auto& [key, held] : Prefs().held)
    if (held.pending) held.discarded = true;
}

void Preferences::DeleteAll() {
  Prefs().values.clear();
  Prefs().held.clear();
  Save();
}

void Preferences::Reset() {
  Prefs().values.clear();
  Prefs().held.clear();
  Prefs().warnedWrite = false;
}

namespace {
// Written straight out, one member after another: the time grows with the file, not with its
// square.
void AppendPreferences(std::string& text, const std::map<std::string, int>& values) {
  text += '{';
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) text += ',';
    first = false;
    json_text::AppendString(text, key);
    text += ':';
    json_text::AppendInt(text, value);
  }
  text += '}';
}
}  // namespace

std::string Preferences::ToJson(const std::map<std::string, int>& values) {
  std::string text;
  AppendPreferences(text, values);
  return text;
}

void Preferences::Save() {
  const PrefState& s = Prefs();
  Result<void> result;
  // The path and the text in room set aside: the stored level is saved after every win.
  std::string& path = json_text::Scratch(json_text::kPreferencesPath, 256);
  path.append(s.dataDir).append("/preferences.json");
  std::string& text = json_text::Scratch(json_text::kPreferences);
  if (!AnyPending()) {
    AppendPreferences(text, s.values);
    result = Files::WriteAtomic(path, text);
  } else {
    // The file as it is to stay: what it holds for the values not yet to be written.
    std::map<std::string, int> stored = s.values;
    for (const auto& [key, held] : s.held) {
      if (!held.pending) continue;
      if (held.stored) {
        stored[key] = *held.stored;
      } else {
        stored.erase(key);
      }
    }
    AppendPreferences(text, stored);
    result = Files::WriteAtomic(path, text);
  }
  if (!result) ReportWriteFailure(result.Error());
}

bool Preferences::WriteFailureReported() { return Prefs().warnedWrite; }

void Preferences::ReportWriteFailure(const std::string& error) {
  if (Prefs().warnedWrite) return;
  Prefs().warnedWrite = true;
  Log::Warning(error + " -- progress cannot be saved; playing on");
}

}  // namespace fw
