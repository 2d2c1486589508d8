// One map of a level: its bounds, walls, chains and camera stops, built from a map template.
#pragma once

#include <string>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {

class Chain;

class Map : public Component {
 public:
  std::string id;
  MapType type = MapType::Continuous;
  Collider* boundsCollider = nullptr;
  std::vector<Chain*> chains;
  SceneObject* cameraMinPosition = nullptr;
  SceneObject* cameraMaxPosition = nullptr;

  float GetHeight() const;
  Vec2 GetMaxPosition() const;
  Vec2 GetMinPosition() const;
  const std::vector<Chain*>& GetChains() const { return chains; }
  Vec2 GetCameraMaxPosition() const;
  Vec2 GetCameraMinPosition() const;
  MapType GetMapType() const { return type; }
};

}  // namespace fw
