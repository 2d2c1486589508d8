// Pause: the round button under the top bar and Esc in the window open a panel (resume,
// restart, level map, sound on or off, quit). While it is open the game clock stands still
// (time scale 0: no fixed physics step runs, no game-time tween or delayed call moves) and
// no tap reaches the board; the panel itself runs on the real clock.
#pragma once

#include "platform/Scene.h"

namespace fw {

class GameManager;
class UIButton;
class UIText;

class PauseController : public Component {
 public:

  GameManager* gameManager = nullptr;  // wired with the scene
  ObjRef pauseButton;
  ObjRef panel;
  Ref<UIButton> resumeButton, restartButton, mapButton, soundButton, quitButton;
  Ref<UIText> soundText;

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

 private:
  void ShowSoundCaption();
  bool paused_ = false;
  float scaleBefore_ = 1;
};

}  // namespace fw
