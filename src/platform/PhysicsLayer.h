// A physics layer is an index into the collision matrix, handed out by Physics::DefineLayer when
// the game registers its layers. Scene objects carry one; queries take a mask of them.
#pragma once

#include <cstdint>

namespace fw {

using LayerMask = uint32_t;

struct PhysicsLayer {
  static constexpr int kMax = 32;
  uint8_t index = 0;  // 0 is "Default", the layer every object starts on

  constexpr LayerMask Mask() const { return LayerMask{1} << index; }
  constexpr bool operator==(const PhysicsLayer&) const = default;
};

}  // namespace fw
