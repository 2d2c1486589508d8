#include "platform/Random.h"

namespace fw {

std::mt19937& Random::Generator() {
  static std::mt19937 gen(12345u);
  return gen;
}

void Random::Seed(uint64_t seed) {
  Generator().seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
}

// Distributions are written out by hand: the standard ones may differ between library
// versions, and a seed must replay the same game everywhere.
int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  const uint64_t draw = (static_cast<uint64_t>(Generator()()) * span) >> 32;
  return static_cast<int>(minInclusive + static_cast<int64_t>(draw));
}

float Random::Value() { return static_cast<float>(Generator()() >> 8) / static_cast<float>(0xFFFFFF); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace fw
