// A padlock on a chain: it carries goals, shows the count of its single goal, and opens when
// all of them are met, bursting its chain.
#pragma once

#include "content/Vocabulary.h"
#include "levels/LevelData.h"
#include "levels/Listeners.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

class Chain;
class ChainCreator;

class Padlock : public Component {
 public:
  static constexpr float kHangBelow = 0.5f;

  GoalList goals;
  const ChainCreator* chainCreator = nullptr;  // the one that hung it, for its look
  Chain* linkedChain = nullptr;
  TextLabel* countText = nullptr;
  SpriteRenderer* spriteRenderer = nullptr;
  SpriteRenderer* markRenderer = nullptr;  // on a child of its own, shown with the colour marks
  GoalType type = GoalType::Multiple;

  void SetGoal(GoalList newGoals, bool isFinal);
  void CheckState(GoalType type, float updateUIDelay);
  // Heard when it opens, after its chain bursts: the level manager moves play on once the map is done.
  Listeners<> opened;
  const GoalList& GetGoals() const { return goals; }
  void LinkWithChain(Chain* chain, SceneObject* parent);
  void SetCountText();
  GoalListener CheckStateListener();
  bool IsUnlocked() const { return unlocked; }
  // Whether its mark shows now (a padlock of one goal, with the colour marks on).
  bool ShowsMark() const;
  void Update() override;
  // A padlock handed out again stands upright and shows; a parked one is hidden.
  void OnTakenFromPool();
  void OnReturnedToPool();

 private:
  void Unlock();
  bool unlocked = false;
};

}  // namespace fw
