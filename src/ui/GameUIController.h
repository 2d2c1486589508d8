// The game scene's HUD: level number, moves left and one slot per level goal on the top bar,
// and the one panel that is the start panel (goals and PLAY) and the game-over panel (result,
// goals left, NEXT or RETRY), with an image that dims the game behind it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/Scene.h"
#include "ui/GoalSprite.h"

namespace fw {

class CameraController;
class Goal;
class GoalUI;
class InputManager;
class LevelManager;
class LevelMapController;
class LoadingManager;
class PauseController;
class PoolingManager;
class LevelPlay;
class LevelData;
class UIButton;
class UIImage;
class UIText;

class GameUIController : public Component {
 public:
  static constexpr float kPanelSeconds = 0.25f;
  static constexpr float kDisablerSeconds = 0.25f;
  static constexpr float kDisablerAlpha = 0.5f;
  // Parked objects go back to their pools while the curtain closes, before the reload.
  static constexpr float kPoolReturnDelay = 0.75f;

  // Siblings in the game scene, set up when it is built.
  InputManager* inputManager = nullptr;
  CameraController* cameraController = nullptr;
  LevelManager* levelManager = nullptr;
  PoolingManager* pool = nullptr;  // outlives the scene
  Ref<LoadingManager> curtain;     // outlives the scene
  Ref<UIText> levelText;
  Ref<UIText> levelTextInGamePanel;
  Ref<UIText> moveText;
  std::vector<GoalSprite> goalSprites;
  std::vector<Ref<GoalUI>> goalUIs;
  // Panel slot i mirrors HUD slot i.
  std::vector<Ref<GoalUI>> panelGoalUIs;
  // On the start panel, under the level's goals: the goals of the padlocks on the top map,
  // the first job of a level of several maps. The row (with its padlock badge) and its slots.
  ObjRef panelGoalRow;
  ObjRef padlockGoalRow;
  std::vector<Ref<GoalUI>> padlockGoalUIs;
  static constexpr float kGoalRowY = 14;              // the level's goals alone
  static constexpr float kGoalRowWithPadlocksY = 44;  // and with the padlock row under them
  static constexpr float kGoalRowWithPadlocksScale = 0.8f;
  static constexpr float kResultY = -92;               // the result line alone
  static constexpr float kResultWithPadlocksY = -106;  // and under the padlock row
  static constexpr float kHeadlineWidth = 360;  // the panel face inside its rim, less a margin each side
  static constexpr float kHeadlineSize = 42;
  static constexpr const char* kWonHeadline = "Level Completed!";
  static constexpr const char* kLostHeadline = "Out of Moves!";
  std::map<GoalType, Ref<GoalUI>> goals;
  ObjRef gamePanel;
  ObjRef upperBar;
  Ref<UIButton> playButton;
  Ref<UIText> messageText;
  Ref<UIText> playButtonText;
  Ref<UIImage> inputDisabler;

  // Beyond the panel of one button: the level map button beside it, the three stars over the
  // panel at a win, the line under the goals (moves left, or what was missing), the card after
  // the last level.
  Ref<UIButton> mapButton;
  Ref<UIButton> shareButton;             // after a win, when the app can make a link of the play (SharePlay)
  std::vector<Ref<UIImage>> starImages;  // earned stars, drawn over their empty sockets
  ObjRef starRow;
  Ref<UIText> resultText;
  ObjRef allLevelsCard;
  Ref<UIText> allLevelsCardText;
  // The game-over panel's buttons take no tap for this long after it starts to open: a tap
  // meant for the bubbles must not press NEXT.
  static constexpr float kButtonGuardSeconds = 0.5f;
  static constexpr float kStarInterval = 0.35f;
  int starsEarned = 0;  // the win's, told by the play's end before the panel opens
  // The win's score, counted up on the win panel, and the level's best with it.
  int scoreEarned = 0;
  int bestScore = 0;
  Ref<UIText> scoreText;
  static constexpr float kScoreCountSeconds = 1.2f;
  PauseController* pauseController = nullptr;  // both on the HUD, made with it
  LevelMapController* levelMap = nullptr;

  // Hears the play: the level's identities and the start panel when it is chosen, the moves
  // label when a tap takes one, the card past the last level, and the game-over panel.
  void ListenTo(LevelPlay& play);
  void SetLevelIdentities(const LevelData& data, int level);
  void UpdateMoves();
  void AddGoal(std::shared_ptr<Goal> goal);
  void SetLevel();
  void SetActiveStartPanel(bool isActive);
  void SetActiveGameOverPanel(bool isActive, bool isSucceeded);
  void SetActiveInputDisabler(bool isActive);
  // Returns everything to the pools and reloads the game scene; once per game-over panel.
  void Play();
  int GetGoalSprite(GoalType type) const;  // -1 when no row matches

  // Reloads the game scene through the curtain with the pools returned, as Play does; a
  // restart or a level picked on the map is no ended play and is not counted as one.
  void Reload(bool countAsPlayEnded);
  // The card past the last level; the first tap anywhere takes it away.
  void ShowAllLevelsCard(int levelsCount);
  bool IsAllLevelsCardOpen() const;
  bool IsPanelOpen() const;  // fully grown, as a player sees it
  bool IsStartPanelOpen() const { return startPanelOpen_; }
  bool IsGameOverShown() const { return gameOverShown_; }
  bool ButtonsGuarded() const { return guarded_; }

 private:
  // What a press on the panel's button does first, at the start and at game over alike.
  void OnPlayPressed();
  template <void (GameUIController::*OnClick)()>
  void OpenPanel(const char* headline, const char* caption);
  float HeadlineSize(const char* headline, bool bold);
  static constexpr size_t kHeadlines = 4;
  std::vector<std::pair<const char*, float>> headlineSizes_;  // font size by headline, measured once
  void TweenPanelScale(float to);
  void FillPanelGoals();
  // The padlock row of the panel showing `shown` (none hides it).
  void ShowPadlockGoals(const std::vector<std::shared_ptr<Goal>>& shown);
  // What the padlocks of the map in play still want, beside the level's own goals: what a
  // loss there was short of.
  const std::vector<std::shared_ptr<Goal>>& MissedPadlockGoals();

  void ShowResult(bool isSucceeded);
  void ShowScore(UIText& text);

 public:
  // "Score 1230", and once counted up "  New best!" or "  Best 2400".
  static std::string ScoreLine(int shown, int score, int best);
  // The same line, written over `line` (in the room it has: the count-up writes it each frame).
  static void WriteScoreLine(std::string& line, int shown, int score, int best);

 private:
  void GuardButtons();
  void OpenLevelMap();
  void CloseAllLevelsCard();

  bool playRequested_ = false;
  bool gameOverShown_ = false;
  bool startPanelOpen_ = false;
  bool guarded_ = false;
  std::vector<std::shared_ptr<Goal>>
      topMapGoals_;  // the padlock goals of the level's top map; empty for a single map
  std::vector<std::shared_ptr<Goal>> missedPadlockGoals_;  // at a loss, those of the map in play
};

}  // namespace fw
