/*
 * Turns player files into JSON and back, so that bad text or a failed write ends in a report and
 * not in an error the caller must handle. Both readers give ReadPlayerFileText a callback that
 * returns a fault, empty when all is well; ReadPlayerObject yields a plain object, while
 * ReadPlayerFile hands the parsed JSON to the caller's own check. Both writers go through
 * Files::WriteAtomic.
 */
#include "progress/PlayerFile.h"

#include "platform/PlayerFileReader.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"

namespace fw {

nlohmann::ordered_json ReadPlayerObject(const std::string& path, const std::string& what) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  ReadPlayerFileText(path, {what, "starting afresh"}, [&](const std::string& text) -> FileReading {
    auto j = ParseStrictOrderedJson(text);
    if (!j) return {text.empty() ? "empty file" : j.Error(), ""};
    if (!j->is_object()) return {"not a JSON object", ""};
    // Reached only with a real object, so after a fault the caller gets the empty one made above.
    object = std::move(*j);
    return {};
  });
  return object;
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
  std::optional<nlohmann::json> parsed;
  ReadPlayerFileText(path, {what, "starting afresh"}, [&](const std::string& text) -> FileReading {
    auto j = ParseStrictJson(text);
    if (!j) return {text.empty() ? "empty file" : j.Error(), ""};
    // Set before read is called, which is why a fault in the content still returns a value.
    parsed = std::move(*j);
    bool kept = false;
    std::string fault = read(*parsed, kept);
    return {std::move(fault), kept ? "keeping what could be read" : ""};
  });
  return parsed;
}

// The caller gets no result: its values in memory stand even when the file was not written.
void WritePlayerFile(const std::string& path, const std::string& text) {
  if (auto written = Files::WriteAtomic(path, text); !written)
    Preferences::ReportWriteFailure(written.Error());
}

}  // namespace fw
