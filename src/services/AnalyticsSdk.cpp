// The local analytics service and the shared line file of the local services.
#include "services/AnalyticsSdk.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Storage.h"

namespace fw {
namespace {

std::unique_ptr<AnalyticsSdk>& Installed() {
  static std::unique_ptr<AnalyticsSdk> sdk = std::make_unique<LocalAnalyticsSdk>();
  return sdk;
}

bool& WarnedAppend() {
  static bool warned = false;
  return warned;
}

std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Get() { return *Installed(); }

void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) {
  Installed() = sdk ? std::move(sdk) : std::make_unique<LocalAnalyticsSdk>();
}

std::string ServiceLogPath() { return Preferences::DataDir() + "/analytics.jsonl"; }

void AppendServiceLine(const std::string& line) {
  auto appended = Files::AppendLine(ServiceLogPath(), line);
  if (!appended && !WarnedAppend()) {
    WarnedAppend() = true;
    // One warning about an unwritable data directory is enough.
    if (!Preferences::WriteFailureReported()) Log::Warning(appended.Error() + " -- cannot be written; reports are dropped");
  }
}

void LocalAnalyticsSdk::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
  nlohmann::ordered_json j;
  j["sdk"] = "analytics";
  j["call"] = "screen";
  j["name"] = screenName;
  j["class"] = screenClass;
  AppendServiceLine(Dump(j));
}

void LocalAnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& parameterValue) {
  LogEvent(name, Params{{parameterName, parameterValue}});
}

void LocalAnalyticsSdk::LogEvent(const std::string& name, const Params& parameters) {
  nlohmann::ordered_json j;
  j["sdk"] = "analytics";
  j["call"] = "event";
  j["name"] = name;
  auto params = nlohmann::ordered_json::array();
  for (const auto& [key, value] : parameters) params.push_back(nlohmann::ordered_json::array({key, value}));
  j["params"] = std::move(params);
  AppendServiceLine(Dump(j));
}

}  // namespace fw
