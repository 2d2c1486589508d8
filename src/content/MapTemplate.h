// One authored map template as read from maps/<id>.json: its kind, its bounds, the walls that
// hold the bubbles, where its chains hang and where the camera stops. All positions are local
// to the map's node, which sits at the centre of the bounds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/Math.h"

namespace fw {

// The two anchors a chain is built between; the padlock hangs on its middle piece.
struct MapChainDef {
  Vec2 from;
  Vec2 to;
};

struct MapTemplate {
  std::string id;  // the file name without ".json"; levels name maps by it
  MapType type = MapType::Continuous;
  float width = 0;   // bounds, centred on the map's node
  float height = 0;  // maps of one level meet edge to edge when their heights are equal
  // Open polylines of static wall segments; each has at least two points.
  std::vector<std::vector<Vec2>> walls;
  // In order: chain i takes goal i of the map entry (the last one of the bottom map carries
  // the final padlock).
  std::vector<MapChainDef> chains;
  Vec2 cameraMin;
  Vec2 cameraMax;  // where the camera goes while this map is played

  float Top() const { return height * 0.5f; }
  float Bottom() const { return -height * 0.5f; }
};

using MapTemplateList = std::vector<std::shared_ptr<const MapTemplate>>;

}  // namespace fw
