// The local social service.
#include "services/SocialSdk.h"

#include <nlohmann/json.hpp>

#include "platform/JsonText.h"
#include "services/AnalyticsSdk.h"

namespace fw {
namespace {

std::unique_ptr<SocialSdk>& Installed() {
  static std::unique_ptr<SocialSdk> sdk = std::make_unique<LocalSocialSdk>();
  return sdk;
}

void Append(const nlohmann::ordered_json& j) {
  // The indent of -1 keeps the object on one line, as the shared file holds one record per line.
  // The replace handler substitutes invalid UTF-8 where the default would throw.
  AppendServiceLine(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

SocialSdk& SocialSdk::Get() { return *Installed(); }

void SocialSdk::Install(std::unique_ptr<SocialSdk> sdk) {
  Installed() = sdk ? std::move(sdk) : std::make_unique<LocalSocialSdk>();
}

void LocalSocialSdk::Init(InitCallback onInitialized) {
  Append({{"sdk", "social"}, {"call", "init"}});
  // Set before the callback runs, so that a callback asking IsInitialized gets true. The init line
  // is already appended by then, so an activation made from the callback comes after it in the
  // file.
  initialized_ = true;
  if (onInitialized) onInitialized();
}

void LocalSocialSdk::ActivateApp() { Append({{"sdk", "social"}, {"call", "activate"}}); }

void LocalSocialSdk::LogAppEvent(const std::string& name, const Params& parameters) {
  // Written straight out, in room set aside: this comes at the end of every play.
  std::string& line = json_text::Scratch(json_text::kServiceLine);
  line += "{\"sdk\":\"social\",\"call\":\"appEvent\",\"name\":";
  json_text::AppendString(line, name);
  line += ",\"params\":{";
  bool first = true;
  // The map gives its keys sorted and without repeats, so they can be members of one object:
  // {"Level":"Level3","MovesLeft":"5"}.
  for (const auto& [key, value] : parameters) {
    if (!first) line += ',';
    first = false;
    json_text::AppendString(line, key);
    line += ':';
    json_text::AppendString(line, value);
  }
  line += "}}";
  AppendServiceLine(line);
}

}  // namespace fw
