#include "platform/StrictJson.h"

#include "platform/Json.h"

namespace fw {

namespace {

// The player's files keep their own short messages; the reading itself is the one every file
// gets (platform/Json.h).
template <class Json>
Result<Json> Parse(const std::string& text) {
  JsonFault fault;
  Result<Json> parsed = ParseJsonStrict<Json>(text, &fault);
  if (parsed) return parsed;
  if (fault.repeatedKey.empty()) return Fail("not valid JSON");
  std::string duplicate = fault.repeatedKey;
  constexpr size_t kShown = 40;
  if (duplicate.size() > kShown) duplicate = duplicate.substr(0, kShown) + "...";
  return Fail("duplicate key " + Json(duplicate).dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

Result<nlohmann::json> ParseStrictJson(const std::string& text) { return Parse<nlohmann::json>(text); }
Result<nlohmann::ordered_json> ParseStrictOrderedJson(const std::string& text) {
  return Parse<nlohmann::ordered_json>(text);
}

}  // namespace fw
