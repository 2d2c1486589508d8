// The hub of the game scene: runs one play of one level, from choosing the level to the
// debounced state check that decides won or lost.
#pragma once

#include <optional>

#include "content/AuthoredLevel.h"
#include "content/Vocabulary.h"
#include "core/LevelPlay.h"
#include "platform/Scene.h"
#include "progress/ScoreStore.h"

namespace fw {

class InputManager;
class BubbleController;
class GameUIController;
class ChainCreator;
class CameraController;
class LevelManager;

class GameManager : public Component {
 public:
  InputManager* inputManager = nullptr;
  BubbleController* bubbleController = nullptr;
  GameUIController* gameUIController = nullptr;
  ChainCreator* chainCreator = nullptr;
  CameraController* cameraController = nullptr;
  LevelManager* levelManager = nullptr;
  bool isGameCompleted = false;
  SceneObject* effectsParent = nullptr;
  int level = 0;
  // Set by the pause panel: time stands still and no tap reaches the board.
  bool isPaused = false;
  // The stars of this play's win (0 until won), and whether the level is played past the end
  // of the levels (the replay cycle).
  int starsEarned = 0;
  bool pastTheLastLevel = false;
  // What this play has collected, counted by the board until the play is decided, and the
  // score of its win (0 until won).
  ScoreTally scoreTally;
  int scoreEarned = 0;

  // The play that is running: moves, limit, decided, and the events the board and HUD hear.
  LevelPlay play;

  void Start() override;

  void CheckGameStateWithDelay(float delay);
  static GoalType GetGoalTypeFromBubbleType(BubbleType type);
  static BubbleType GetBubbleTypeFromGoalType(GoalType type);
  bool HasPendingStateCheck() const { return checkGameStateDelay > 0; }
  bool IsFinished() const { return play.finished; }
  // Ends the play as lost when the board can never give a tap again (the bubble controller
  // decides that), so that no play runs forever.
  void LoseForNoMoves();

 private:
  void SetLevel();
  void CheckGameState();
  void FinishGame(bool isSucceeded);
  // The lost branch of the state check: the failure reported, the game-over panel opened.
  void Lose();
  void NoteIfCompleted();
  float checkGameStateDelay = 0;
  // The moves left when the level first became completed; the stars are given for these.
  std::optional<int> movesAtCompletion;
  StarThresholds starThresholds;
};

}  // namespace fw
