// The bubbles in play: the bubble stack (a bag of kinds drawn without replacement, refilled
// from the current map's recipe), spawning, and the road of a tap: collect the group, charge
// the move, pop or merge, replace what left the board.
#pragma once

#include <cstdint>
#include <vector>

#include "core/GameTypes.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {

class Bubble;
class ExplosiveBubble;

class BubbleController : public Component {
 public:
  static constexpr float kStateCheckDelay = 3.0f;
  static constexpr float kDropObjectsDelay = 2.0f;
  static constexpr float kBlinkSeconds = 0.1f;  // per half: shrink then grow back
  static constexpr int kMergeThreshold = 4;
  static constexpr float kWiggleSeconds = 0.35f;  // a tapped lone bubble's shake
  static constexpr float kWiggleDegrees = 18.0f;
  static constexpr float kSettleSeconds = 1.0f;  // a board still for this long counts as settled

  std::vector<Bubble*> bubblesToPop;
  LayerMask bubbleLayer = 0;
  Bubble* checkBubble = nullptr;
  SceneObject* bubbleInstantiatePosition = nullptr;
  Vec2 explosiveBubblePosiiton{};
  SceneObject* bubblesParent = nullptr;
  SceneObject* blocker = nullptr;

  // The neighbour walks of a tap: each query lands in `neighbourQuery` and is copied to the end
  // of `neighbourWalk`, where the bubble reads its own slice while the bubbles it reaches add
  // theirs behind it. Both keep their room from tap to tap.
  std::vector<Collider*> neighbourQuery;
  std::vector<Collider*> neighbourWalk;

  void CreateBubbles();
  void FillBubbleStack();
  void CreateRandomBubble();
  void CreateBubble(BubbleType type);
  void CreateExplosiveBubble(int mergedBubbles);
  void CreateDropObjects();
  void ClearBubbleStack();

  void CheckBubble(Bubble* bubble, bool inputDetected);
  void AddBubbleToPopList(Bubble* bubble, bool checkOwnNeighbours);
  void SetCheckBubble(Bubble* bubble) { checkBubble = bubble; }
  void PopBubbles();
  void MergeBubbles(const std::vector<Bubble*>& mergedBubbles);
  void MergeExplosiveBubbles(ExplosiveBubble* bubble0, ExplosiveBubble* bubble1);

  const std::vector<BubbleType>& BubbleStack() const { return bubbleStack; }

  // Board reading for the autoplay player and the stuck-board rule.
  struct Group {
    Bubble* tapped = nullptr;
    int size = 0;
    BubbleType type = BubbleType::Blue;
  };
  // Every same-coloured group on the board (ordinary bubbles), and the explosive bubbles.
  void FindGroups(std::vector<Group>& out, std::vector<Bubble*>* explosives = nullptr) const;
  // True when nothing on the board has moved for a while.
  bool IsSettled() const { return settledFor >= kSettleSeconds; }
  int BubblesOnBoard() const;
  void Update() override;

 private:
  BubbleType RandomBubbleTypeFromStack();
  // The group search behind FindGroups. With stopAtMove it ends at the first group of two or
  // more; true when there is one.
  bool SearchGroups(std::vector<Group>* out, bool stopAtMove) const;
  void CollectAfterBlink(Bubble* bubble, bool inputDetected);
  void CheckStuckBoard();
  std::vector<BubbleType> bubbleStack;
  // Reused by every group search (a search calls nothing that could start another).
  mutable std::vector<Bubble*> searchStack;
  mutable std::vector<Collider*> searchFound;
  // SceneObject::SceneChanges() when the stuck-board check last found a group to tap, and
  // when the bubbles on the board were last counted.
  uint64_t moveFoundAt = ~uint64_t{0};
  uint64_t countedAt = ~uint64_t{0};
  int bubblesCounted = 0;
  float settledFor = 0;
  bool reshuffledThisRest = false;
};

}  // namespace fw
