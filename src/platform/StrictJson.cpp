#include "platform/StrictJson.h"

#include <type_traits>

#include "platform/Json.h"

namespace fw {

namespace {

// The player's files keep their own short messages; the reading itself is the one every file
// gets (platform/Json.h).
// No file the game writes nests deeper than three levels or has an object of more than a
// dozen members.
constexpr int kMaxNesting = 64;
constexpr size_t kMaxOrderedMembers = 64;

template <class Json>
Result<Json> Parse(const std::string& text) {
  // Objects that keep their order cost the square of their members to read.
  const size_t maxMembers = std::is_same_v<Json, nlohmann::ordered_json> ? kMaxOrderedMembers : 0;
  if (auto shape = FindShapeFault(text, kMaxNesting, maxMembers))
    return Fail(shape->tooDeep ? "nested deeper than " + std::to_string(kMaxNesting) + " levels"
                               : "an object of more than " + std::to_string(kMaxOrderedMembers) + " members");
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
