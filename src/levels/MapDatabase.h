// Lists of map templates by kind, with a pick that depends only on the level and map index it
// is asked for, so the same level always gets the same map. Levels name their maps
// themselves; this is for generating levels, not for playing them.
#pragma once

#include <memory>
#include <vector>

#include "content/MapTemplate.h"

namespace fw {

class MapDatabase {
 public:
  using TemplateList = MapTemplateList;

  MapDatabase() = default;
  MapDatabase(TemplateList continuousMaps, TemplateList limitedMaps)
      : continuousMaps(std::move(continuousMaps)), limitedMaps(std::move(limitedMaps)) {}

  // A template drawn from [0, count - 1) by a generator seeded with level * index, so the last
  // template of a list of two or more is never picked. Empty (nullptr) for an empty list.
  std::shared_ptr<const MapTemplate> GetRandomContinuousMap(int level, int index) const;
  std::shared_ptr<const MapTemplate> GetRandomLimitedMap(int level, int index) const;

  const TemplateList& ContinuousMaps() const { return continuousMaps; }
  const TemplateList& LimitedMaps() const { return limitedMaps; }

 private:
  TemplateList continuousMaps;
  TemplateList limitedMaps;
};

}  // namespace fw
