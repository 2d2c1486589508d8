// Pause: the round button under the top bar and Esc in the window open a panel (resume,
// restart, level map, sound on or off, settings, quit). SETTINGS turns the panel to its settings
// card: the effects volume, the colour marks and reduced motion, each kept at once. While it is open the game clock stands still
// (time scale 0: no fixed physics step runs, no game-time tween or delayed call moves) and
// no tap reaches the board; the panel itself runs on the real clock.
#pragma once

#include "platform/Scene.h"

namespace fw {

class GameManager;
class LoadingManager;
class UIButton;
class UIText;

class PauseController : public Component {
 public:
  GameManager* gameManager = nullptr;  // wired with the scene
  Ref<LoadingManager> curtain;         // outlives the scene
  ObjRef pauseButton;
  ObjRef panel;
  Ref<UIButton> resumeButton, restartButton, mapButton, soundButton, quitButton;
  Ref<UIText> soundText;
  ObjRef pauseFace, settingsFace;
  Ref<UIButton> settingsButton, settingsBackButton, volumeDownButton, volumeUpButton, marksButton,
      motionButton;
  Ref<UIText> volumeText, marksText, motionText;
  static constexpr float kVolumeStep = 0.1f;

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // Whether the game can be paused now: a level in play (the start panel may be up), not over,
  // no scene load under way.
  bool CanPause() const;
  void Pause();
  void Resume();
  void Restart();
  void OpenLevelMap();
  void ToggleSound();
  void Quit();
  bool IsPaused() const { return paused_; }

  void OpenSettings();
  void CloseSettings();
  bool IsSettingsOpen() const;
  void ChangeVolume(int steps);  // kVolumeStep each, kept within 0..1
  void VolumeDown() { ChangeVolume(-1); }
  void VolumeUp() { ChangeVolume(1); }
  void ToggleMarks();
  void ToggleReducedMotion();

 private:
  void ShowSoundCaption();
  void ShowSettingsCaptions();
  bool paused_ = false;
  float scaleBefore_ = 1;
};

}  // namespace fw
