// A treasure to bring down: it falls with the heap and counts its goal when it stays on the
// ground, then flies into the goal's slot.
#pragma once

#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

class GameManager;
class PoolingManager;

class DropObject : public Component {
 public:
  SpriteRenderer* spriteRenderer = nullptr;
  bool isActive = true;
  // Handed over by the pool: the game scene it falls in, and the pool it goes back to.
  Ref<GameManager> game;
  Ref<PoolingManager> pool;
  void OnTriggerStay(Collider& self, Collider& other) override;
  // Handed out again: it falls anew, with no speed from a flight or a board in motion, at its
  // own size and drawn with the board. The pool never switches a drop object on or off.
  void OnTakenFromPool();
};

}  // namespace fw
