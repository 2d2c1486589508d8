// An explosive bubble: what a merge of four or more leaves behind. Tapped, it blinks and then
// blasts a band (horizontal kind) or a disc (cross and giant kinds); two that touch merge into
// a stronger one.
#pragma once

#include <cstdint>

#include "board/Bubble.h"

namespace fw {

class ExplosiveBubble : public Bubble {
 public:
  static constexpr float kChainDelaySeconds = 1.0f;
  static constexpr float kMergeSeconds = 0.5f;
  static constexpr float kGiantSize = 1.75f;

  int mergedBubbles = 0;
  bool isCollisionDetectionActive = true;
  // Set by the template.
  SceneObject* directions = nullptr;
  SceneObject* horizontalArrows = nullptr;
  SceneObject* verticalArrows = nullptr;
  SceneObject* glow = nullptr;

  void SetType(int merged);
  void SetType(ExplosiveBubble* bubble0, ExplosiveBubble* bubble1);
  // What the pool does to an explosive bubble it hands out, once placed: the kind and size of
  // `merged`, dynamic, back on the bubbles' layer (a merge moves it off). Its collider, tweens
  // and sorting layer are left as they are. It is parked as an ordinary bubble is.
  void OnTakenFromPool(int merged);
  void Pop(bool isAnimationActive) override;
  void CheckNeighbours() override;
  void Update() override;

  Vec2 Size() const { return size; }
  // The blast area, centred on the bubble: a box for the band kinds, a disc radius otherwise.
  bool BlastIsBox() const;
  Vec2 BlastBox() const;
  float BlastRadius() const;

  bool isBlinking = false;

 private:
  void TriggerOtherExplosiveBubble(ExplosiveBubble* triggeredBubble, float delay);
  void StartDirectionsAnimation();
  Vec2 size{1, 1};
  float glowPhase = 0;
};

}  // namespace fw
