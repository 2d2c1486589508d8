// Marks a node that popped bubbles and landed drop objects fly to (a HUD slot, a padlock) and
// remembers its resting scale, so that each arrival's pulse starts from the same size.
#pragma once

#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

class TargetTransform : public Component {
 public:
  Vec2 originalScale{1, 1};

  // Taken at creation as well, so that a pulse on a node that has not had its first frame yet
  // still returns to the node's own scale.
  void Awake() override;
  void Start() override;
};

}  // namespace fw
