// The bubbles in play: the pour from the play's bag of kinds (drawn without replacement,
// refilled from the current map's recipe), spawning, and the road of a tap: collect the group, charge
// the move, pop or merge, replace what left the board.
#pragma once

#include <cstdint>
#include <vector>

#include "board/GroupWalk.h"
#include "content/Vocabulary.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {

class Bubble;
class ExplosiveBubble;
class GameManager;
class InputManager;
class LevelManager;
class PoolingManager;
class LevelPlay;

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
  // Siblings in the game scene, set up when it is built.
  GameManager* gameManager = nullptr;
  InputManager* inputManager = nullptr;
  LevelPlay* play = nullptr;
  LevelManager* levelManager = nullptr;
  PoolingManager* pool = nullptr;  // outlives the scene

  // Hears the play: the board fills when it starts, a tap on a bubble is checked, and the
  // board stops when it ends (the blocker up, the bag emptied). Keeps the play for its moves.
  void ListenTo(LevelPlay& thePlay);

  // The flood fill of a tap and of every reading of the board (a walk calls nothing that
  // could start another), and the blast queries of explosive bubbles; both keep their room.
  mutable GroupWalk groupWalk;
  std::vector<Collider*> neighbourQuery;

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

  // The play's bag: the kinds still to pour.
  const std::vector<BubbleType>& BubbleStack() const;

  // Boosters, from their bar beside the board: never a tap on the board, and no move charged.
  // The blast pops every ordinary bubble of the colour the goals in view want most (else the
  // commonest colour) and fills their places; the number popped.
  int BoosterBlast();
  // Deals the colours on the board again in runs, so neighbours share a colour; false on a
  // board of fewer than two bubbles.
  bool BoosterShuffle();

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
  void Awake() override;
  void Update() override;

 private:
  BubbleType RandomBubbleTypeFromStack();
  // Two bubbles of a kind, each within the other's reach, and where they stand in the pool's
  // list of bubbles in use.
  struct Pair {
    Ref<Bubble> a, b;
    size_t atA = 0, atB = 0;
  };
  // The group search behind FindGroups. With stopAtMove it ends at the first group of two or
  // more; true when there is one, and `pair` (when given) then holds the two it stopped at.
  bool SearchGroups(std::vector<Group>* out, bool stopAtMove, Pair* pair = nullptr) const;
  // Whether some tap would collect two or more: the answer of SearchGroups(nullptr, true).
  bool AnyMove();
  // Whether `pair` still shows that the board has a move.
  bool PairStands(const Pair& pair) const;
  void CollectAfterBlink(Bubble* bubble, bool inputDetected);
  void CheckStuckBoard();
  // After a reshuffle that found no group and a further rest: a board that no tap can ever
  // change again ends the play.
  void CheckNoMovesLeft();
  // True when nothing can still change the board but a tap: the play is on, no state check or
  // move down is pending, the drop objects are out and no explosive bubble is left.
  bool NothingLeftToCome() const;
  // SceneObject::SceneChanges() when the stuck-board check last found a group to tap, and
  // when the bubbles on the board were last counted.
  uint64_t moveFoundAt = ~uint64_t{0};
  // The pair the last search for a move stopped at. On a heap that moves by a hair the board
  // changes on every frame, while the pair mostly stays: checking it is a fraction of a search.
  Pair lastPair;
  uint64_t countedAt = ~uint64_t{0};
  int bubblesCounted = 0;
  float settledFor = 0;
  bool reshuffledThisRest = false;
  float reshuffledAt = 0;  // settledFor when the board was reshuffled
  bool dropObjectsReleased = false;
};

}  // namespace fw
