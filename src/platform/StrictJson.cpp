#include "platform/StrictJson.h"

#include <unordered_set>
#include <vector>

namespace fw {

namespace {

template <class Json>
Result<Json> Parse(const std::string& text) {
  // The keys seen so far in each object that is open; arrays need no entry.
  std::vector<std::unordered_set<std::string>> open;
  std::string duplicate;
  bool found = false;
  const typename Json::parser_callback_t noteKeys = [&](int, typename Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open.empty() && !open.back().insert(parsed.template get_ref<const std::string&>()).second && !found) {
          found = true;
          duplicate = parsed.template get<std::string>();
        }
        break;
      default: break;
    }
    return true;
  };
  Json j = Json::parse(text, noteKeys, false);
  if (j.is_discarded()) return Fail("not valid JSON");
  if (found) {
    constexpr size_t kShown = 40;
    if (duplicate.size() > kShown) duplicate = duplicate.substr(0, kShown) + "...";
    return Fail("duplicate key " + Json(duplicate).dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  return j;
}

}  // namespace

Result<nlohmann::json> ParseStrictJson(const std::string& text) { return Parse<nlohmann::json>(text); }
Result<nlohmann::ordered_json> ParseStrictOrderedJson(const std::string& text) {
  return Parse<nlohmann::ordered_json>(text);
}

}  // namespace fw
