// The local analytics service and the shared line file of the local services.
#include "services/AnalyticsSdk.h"

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Storage.h"

namespace fw {
namespace {

// Built on the first call, so the service exists however early a caller asks for it. The reference
// is to the owning pointer itself, which lets Install swap the service in place.
std::unique_ptr<AnalyticsSdk>& Installed() {
  static std::unique_ptr<AnalyticsSdk> sdk = std::make_unique<LocalAnalyticsSdk>();
  return sdk;
}

bool& WarnedAppend() {
  static bool warned = false;
  return warned;
}

// {"sdk":"analytics","call":<call>,"name":<name>, as every line of this service begins.
std::string& Begin(const char* call, const std::string& name) {
  // The text lives in a shared scratch slot, not in a string of its own, so a caller has to finish
  // the line and append it before the next Begin.
  std::string& line = json_text::Scratch(json_text::kServiceLine);
  line += "{\"sdk\":\"analytics\",\"call\":\"";
  line += call;
  line += "\",\"name\":";
  json_text::AppendString(line, name);
  return line;
}

// Writes one pair as a two-element array, so Level and Level3 become ["Level","Level3"]. Commas
// between pairs are the caller's job.
void AppendParam(std::string& line, const std::string& key, const std::string& value) {
  line += '[';
  json_text::AppendString(line, key);
  line += ',';
  json_text::AppendString(line, value);
  line += ']';
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Get() { return *Installed(); }

void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) {
  // The assignment destroys the service that was installed, so a reference taken from Get earlier
  // must not be used after this.
  Installed() = sdk ? std::move(sdk) : std::make_unique<LocalAnalyticsSdk>();
}

std::string ServiceLogPath() { return Preferences::DataDir() + "/analytics.jsonl"; }

void AppendServiceLine(const std::string& line) {
  // A different slot from kServiceLine, because `line` usually refers to that one and is still to
  // be written.
  std::string& path = json_text::Scratch(json_text::kServicePath);
  path.append(Preferences::DataDir()).append("/analytics.jsonl");
  auto appended = Files::AppendLine(path, line);
  if (!appended && !WarnedAppend()) {
    // Set even when the warning below is held back, so later failures stay silent too. The flag is
    // shared by both services, as they write through this function.
    WarnedAppend() = true;
    // One warning about an unwritable data directory is enough.
    if (!Preferences::WriteFailureReported())
      Log::Warning(appended.Error() + " -- cannot be written; reports are dropped");
  }
}

void LocalAnalyticsSdk::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
  std::string& line = Begin("screen", screenName);
  line += ",\"class\":";
  json_text::AppendString(line, screenClass);
  line += '}';
  AppendServiceLine(line);
}

void LocalAnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& parameterValue) {
  std::string& line = Begin("event", name);
  line += ",\"params\":[";
  AppendParam(line, parameterName, parameterValue);
  line += "]}";
  AppendServiceLine(line);
}

void LocalAnalyticsSdk::LogEvent(const std::string& name, const Params& parameters) {
  std::string& line = Begin("event", name);
  line += ",\"params\":[";
  bool first = true;
  // The comma goes before each pair but the first: Level3 with 5 moves left gives
  // [["Level","Level3"],["MovesLeft","5"]], and no parameters give []. Pairs in an array keep the
  // caller's order and any repeated key.
  for (const auto& [key, value] : parameters) {
    if (!first) line += ',';
    first = false;
    AppendParam(line, key, value);
  }
  line += "]}";
  AppendServiceLine(line);
}

}  // namespace fw
