// A treasure to bring down: it falls with the heap and counts its goal when it stays on the
// ground, then flies into the goal's slot.
#pragma once

#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

class DropObject : public Component {
 public:
  SpriteRenderer* spriteRenderer = nullptr;
  bool isActive = true;
  void OnTriggerStay(Collider& self, Collider& other) override;
};

}  // namespace fw
