// The hub of the game scene: runs one play of one level, from choosing the level to the
// debounced state check that decides won or lost.
#pragma once

#include "core/GameTypes.h"
#include "platform/Scene.h"

namespace fw {

class InputManager;
class BubbleController;
class GameUIController;
class ChainCreator;
class CameraController;

class GameManager : public Component {
 public:
  static GameManager* Instance;

  InputManager* inputManager = nullptr;
  BubbleController* bubbleController = nullptr;
  GameUIController* gameUIController = nullptr;
  ChainCreator* chainCreator = nullptr;
  CameraController* cameraController = nullptr;
  bool isGameCompleted = false;
  SceneObject* effectsParent = nullptr;
  int level = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CheckGameStateWithDelay(float delay);
  static GoalType GetGoalTypeFromBubbleType(BubbleType type);
  static BubbleType GetBubbleTypeFromGoalType(GoalType type);
  bool HasPendingStateCheck() const { return checkGameStateDelay > 0; }
  bool IsFinished() const { return finished; }
  // Ends the play as lost when the board can never give a tap again (the bubble controller
  // decides that), so that no play runs forever.
  void LoseForNoMoves();

 private:
  void SetLevel();
  void CheckGameState();
  void FinishGame(bool isSucceeded);
  float checkGameStateDelay = 0;
  bool finished = false;
};

}  // namespace fw
