// An ordinary bubble on the board: its kind, its look, and how it leaves the board when it
// pops (an effect where it was, then a flight into the goal that counts it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/Vocabulary.h"
#include "levels/GoalFlight.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

class GameManager;
class PoolingManager;

class Bubble : public Component {
 public:
  static constexpr float kNeighbourRadius = 0.75f;
  static constexpr float kFlightSecondsPerUnit = GoalFlight::kSecondsPerUnit;
  static constexpr float kFlightEndScale = GoalFlight::kEndScale;
  static constexpr float kPulseScale = GoalFlight::kPulseScale;
  static constexpr float kPulseSeconds = GoalFlight::kPulseSeconds;

  SpriteRenderer* spriteRenderer = nullptr;
  Collider* bubbleCollider = nullptr;
  RigidBody* bubbleRigidbody = nullptr;
  BubbleType type = BubbleType::Blue;
  // Handed over by the pool with the bubble: the game scene it plays in, and the pool it goes
  // back to (a bubble outlives the scene; both are handles).
  Ref<GameManager> game;
  Ref<PoolingManager> pool;

  void SetType(BubbleType newType);
  bool IsExplosive() const;
  virtual void Pop(bool isAnimationActive);
  virtual void CheckNeighbours();
  // What the pool does to an ordinary bubble it hands out, once placed: the kind, on the board
  // (collider on, dynamic), at the pool's scale, drawn with the board; and to one it parks.
  void OnTakenFromPool(BubbleType newType, Vec3 scale);
  void OnReturnedToPool();
  void OnCollisionBegin(Collider& self, Collider& other) override;

  Color GetColor() const { return color; }

  // Book-keeping of the bubble controller's walks over the board, kept on the bubble so that a
  // walk needs no set: where the bubble sits in the pop list (true only if the list agrees),
  // and the last group search that reached it.
  size_t popListSlot = 0;
  uint64_t groupSearch = 0;

 protected:
  Color color;
};

}  // namespace fw
