// Pieces of content written as JSON by the tests that play hand-made levels through the real
// binary.
#pragma once

#include <nlohmann/json.hpp>
#include <utility>

namespace fw::reliability {

// A bubble stack: kinds and counts, in order.
inline nlohmann::json Stack(std::initializer_list<std::pair<const char*, int>> records) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [type, count] : records) out.push_back({{"type", type}, {"count", count}});
  return out;
}

inline nlohmann::json Goal(const char* type, int score) { return {{"type", type}, {"score", score}}; }

}  // namespace fw::reliability
