#include "progress/PlayerFile.h"

#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"

namespace fw {

nlohmann::ordered_json ReadPlayerObject(const std::string& path, const std::string& what) {
  nlohmann::ordered_json empty = nlohmann::ordered_json::object();
  if (!Files::Exists(path)) return empty;
  std::string why;
  if (auto text = Files::ReadAll(path); !text) {
    why = text.Error();
  } else if (auto j = ParseStrictOrderedJson(*text); !j) {
    why = text->empty() ? "empty file" : j.Error();
  } else if (!j->is_object()) {
    why = "not a JSON object";
  } else {
    return std::move(*j);
  }
  const auto aside = Files::MoveAside(path);
  if (!aside) {
    Log::Warning(path + ": damaged " + what + " (" + why + ") could not be moved aside; starting afresh");
  } else {
    Log::Warning(path + ": damaged " + what + " (" + why + ") moved to " + *aside + "; starting afresh");
  }
  return empty;
}

bool WritePlayerObject(const std::string& path, const nlohmann::ordered_json& object) {
  auto result = Files::WriteAtomic(path, object.dump() + "\n");
  if (!result) {
    Preferences::ReportWriteFailure(result.Error());
    return false;
  }
  return true;
}


std::optional<nlohmann::json> ReadPlayerFile(const std::string& path, const std::string& what,
                                             const PlayerFileReader& read) {
  if (!Files::Exists(path)) return std::nullopt;
  std::string fault;
  std::optional<nlohmann::json> parsed;
  bool kept = false;
  if (auto text = Files::ReadAll(path); !text) {
    fault = text.Error();
  } else if (auto j = ParseStrictJson(*text); !j) {
    fault = text->empty() ? "empty file" : j.Error();
  } else {
    parsed = std::move(*j);
    fault = read(*parsed, kept);
  }
  if (fault.empty()) return parsed;
  const std::string next = kept ? "keeping what could be read" : "starting afresh";
  if (auto aside = Files::MoveAside(path); aside)
    Log::Warning(path + ": damaged " + what + " (" + fault + ") moved to " + *aside + "; " + next);
  else
    Log::Warning(path + ": damaged " + what + " (" + fault + ") could not be moved aside; " + next);
  return parsed;
}

void WritePlayerFile(const std::string& path, const std::string& text) {
  if (auto written = Files::WriteAtomic(path, text); !written) Preferences::ReportWriteFailure(written.Error());
}

}  // namespace fw
