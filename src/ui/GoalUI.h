// One goal slot of the HUD or of the panel: the goal's image, its remaining count, and a tick
// once it is met. A HUD slot listens to its level goal; a panel slot only mirrors a HUD slot.
#pragma once

#include <memory>

#include "content/Vocabulary.h"
#include "platform/Scene.h"

namespace fw {

class GameUIController;
class Goal;
class UIImage;
class UIText;

class GoalUI : public Component {
 public:
  Ref<UIImage> goalImage;
  Ref<UIImage> completedImage;
  Ref<UIText> scoreText;
  std::shared_ptr<Goal> goal;                          // empty for panel slots
  const GameUIController* gameUIController = nullptr;  // the HUD it belongs to
  bool inUse = false;

  void SetGoal(std::shared_ptr<Goal> goal);
  // The slot's goal listener: the label follows the flying bubble, once per burst of pops.
  void UpdateScore(GoalType type, float updateUIDelay);
  // Runs as the scheduled call "SetScore".
  void SetScore();
  void SetScore(int score);
  void UpdateImage(int sprite);
  int GetSprite() const;
  int GetScore() const;
  void SetActive(bool isActive);
};

}  // namespace fw
