// JSON as the player's files are read: a text that names one key twice in an object is
// damaged, not read with the last value winning, since which of the two was meant is unknown.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/Result.h"

namespace fw {

// The parsed value, or "not valid JSON" / "duplicate key \"<key>\"" (the key cut to a
// readable length) / "nested deeper than 64 levels" / (ordered only) "an object of more than
// 64 members".
Result<nlohmann::json> ParseStrictJson(const std::string& text);
// The same, keeping the members in the order of the text.
Result<nlohmann::ordered_json> ParseStrictOrderedJson(const std::string& text);

}  // namespace fw
