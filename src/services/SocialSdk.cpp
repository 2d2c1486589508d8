// The local social service.
#include "services/SocialSdk.h"

#include <nlohmann/json.hpp>

#include "services/AnalyticsSdk.h"

namespace fw {
namespace {

std::unique_ptr<SocialSdk>& Installed() {
  static std::unique_ptr<SocialSdk> sdk = std::make_unique<LocalSocialSdk>();
  return sdk;
}

void Append(const nlohmann::ordered_json& j) {
  AppendServiceLine(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

SocialSdk& SocialSdk::Get() { return *Installed(); }

void SocialSdk::Install(std::unique_ptr<SocialSdk> sdk) {
  Installed() = sdk ? std::move(sdk) : std::make_unique<LocalSocialSdk>();
}

void LocalSocialSdk::Init(InitCallback onInitialized) {
  Append({{"sdk", "social"}, {"call", "init"}});
  initialized_ = true;
  if (onInitialized) onInitialized();
}

void LocalSocialSdk::ActivateApp() { Append({{"sdk", "social"}, {"call", "activate"}}); }

void LocalSocialSdk::LogAppEvent(const std::string& name, const Params& parameters) {
  nlohmann::ordered_json j;
  j["sdk"] = "social";
  j["call"] = "appEvent";
  j["name"] = name;
  auto params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : parameters) params[key] = value;
  j["params"] = std::move(params);
  Append(j);
}

}  // namespace fw
