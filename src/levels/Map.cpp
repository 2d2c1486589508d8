/*
 * Derives a map's height, edges and camera stops from its collider and marker nodes, with zero
 * standing in for whichever is unset.
 */
#include "levels/Map.h"

namespace fw {

float Map::GetHeight() const { return boundsCollider ? boundsCollider->Bounds().Size().y : 0.f; }

// At y 20 with height 10, the edges are 25 and 15.
Vec2 Map::GetMaxPosition() const { return {0, Object().Position().y + GetHeight() * 0.5f}; }
Vec2 Map::GetMinPosition() const { return {0, Object().Position().y - GetHeight() * 0.5f}; }
Vec2 Map::GetCameraMaxPosition() const {
  return cameraMaxPosition ? cameraMaxPosition->Position().xy() : Vec2{};
}
Vec2 Map::GetCameraMinPosition() const {
  return cameraMinPosition ? cameraMinPosition->Position().xy() : Vec2{};
}

}  // namespace fw
