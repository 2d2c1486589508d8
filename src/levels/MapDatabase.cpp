// Deterministic map picks.
#include "levels/MapDatabase.h"

#include <cstdint>
#include <random>

namespace fw {
namespace {

std::shared_ptr<const MapTemplate> Pick(const MapDatabase::TemplateList& list, int level, int index) {
  if (list.empty()) return nullptr;
  // The product wraps like a 32-bit integer; computed unsigned so the wrap is defined.
  const uint32_t seed = static_cast<uint32_t>(level) * static_cast<uint32_t>(index);
  std::mt19937 generator(seed);
  const uint64_t span = list.size() - 1;
  // Multiply-shift instead of a standard distribution, whose output may differ between
  // library versions.
  const uint64_t draw = (static_cast<uint64_t>(generator()) * span) >> 32;
  return list[static_cast<size_t>(draw)];
}

}  // namespace

std::shared_ptr<const MapTemplate> MapDatabase::GetRandomContinuousMap(int level, int index) const {
  return Pick(continuousMaps, level, index);
}

std::shared_ptr<const MapTemplate> MapDatabase::GetRandomLimitedMap(int level, int index) const {
  return Pick(limitedMaps, level, index);
}

}  // namespace fw
