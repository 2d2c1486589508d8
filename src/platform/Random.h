// The one shared pseudo-random generator of the game. Seeded from --seed, so a headless run
// with the same seed, content and taps plays out the same way.
#pragma once

#include <cstdint>
#include <random>

namespace fw {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  static float Value();
  static std::mt19937& Generator();
};

}  // namespace fw
