// The game scene's HUD: level number, moves left and one slot per level goal on the top bar,
// and the one panel that is the start panel (goals and PLAY) and the game-over panel (result,
// goals left, NEXT or RETRY), with an image that dims the game behind it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/GameTypes.h"
#include "platform/Scene.h"
#include "ui/GoalSprite.h"

namespace fw {

class CameraController;
class Goal;
class GoalUI;
class InputManager;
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
  static constexpr float kGoalRowY = 14;             // the level's goals alone
  static constexpr float kGoalRowWithPadlocksY = 44;  // and with the padlock row under them
  static constexpr float kGoalRowWithPadlocksScale = 0.8f;
  std::map<GoalType, Ref<GoalUI>> goals;
  ObjRef gamePanel;
  ObjRef upperBar;
  Ref<UIButton> playButton;
  Ref<UIText> messageText;
  Ref<UIText> playButtonText;
  Ref<UIImage> inputDisabler;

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

 private:
  // What a press on the panel's button does first, at the start and at game over alike.
  void OnPlayPressed();
  void OpenPanel(void (GameUIController::*onClick)(), const char* headline, const char* caption);
  void TweenPanelScale(float to);
  void FillPanelGoals();
  void ShowPadlockGoals(bool show);

  bool playRequested_ = false;
  std::vector<std::shared_ptr<Goal>> topMapGoals_;  // the padlock goals of the level's top map; empty for a single map
};

}  // namespace fw
