#include "ui/PauseController.h"

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "progress/LevelChoice.h"
#include "progress/Settings.h"
#include "ui/GameUIController.h"
#include "ui/LevelMap.h"
#include "ui/LoadingManager.h"

namespace fw {

void PauseController::OnDestroy() {
  // A scene left while paused must not leave the next one frozen.
  if (paused_) Time::timeScale = scaleBefore_;
}

void PauseController::Start() {
  Ref<PauseController> self = this;
  auto bind = [&](Ref<UIButton>& button, void (PauseController::*fn)()) {
    if (UIButton* b = button.Get())
      b->AddListener([self, fn] {
        if (PauseController* p = self.Get()) (p->*fn)();
      });
  };
  bind(resumeButton, &PauseController::Resume);
  bind(restartButton, &PauseController::Restart);
  bind(mapButton, &PauseController::OpenLevelMap);
  bind(soundButton, &PauseController::ToggleSound);
  bind(quitButton, &PauseController::Quit);
  bind(settingsButton, &PauseController::OpenSettings);
  bind(settingsBackButton, &PauseController::CloseSettings);
  bind(volumeDownButton, &PauseController::VolumeDown);
  bind(volumeUpButton, &PauseController::VolumeUp);
  bind(marksButton, &PauseController::ToggleMarks);
  bind(motionButton, &PauseController::ToggleReducedMotion);
  if (SceneObject* b = pauseButton.Get())
    if (UIButton* button = b->Get<UIButton>())
      button->AddListener([self] {
        if (PauseController* p = self.Get()) p->Pause();
      });
  ShowSoundCaption();
}

bool PauseController::CanPause() const {
  const GameManager* gm = gameManager;
  if (!gm || gm->IsFinished()) return false;
  // The card past the last level waits for its tap first.
  if (gm->gameUIController && gm->gameUIController->IsAllLevelsCardOpen()) return false;
  // The start panel holds the board already; a pause panel over it would stack two panels.
  if (gm->gameUIController && gm->gameUIController->IsStartPanelOpen()) return false;
  if (curtain && curtain->IsLoading()) return false;
  const LevelMapController* map = gm->gameUIController ? gm->gameUIController->levelMap : nullptr;
  return !(map && map->IsOpen());
}

void PauseController::Update() {
  // A replay keeps the pointer alone: a pause by key would be lost from it (the pause button
  // is a press like any other and is kept).
  if (!Keyboard::TakePress(Key::Escape) || Pointer::RecordedOrReplayed()) return;
  // Esc closes what is on top: the level map, then the pause panel; else it pauses.
  LevelMapController* map =
      gameManager && gameManager->gameUIController ? gameManager->gameUIController->levelMap : nullptr;
  if (map && map->IsOpen()) {
    map->Close();
  } else if (paused_ && IsSettingsOpen()) {
    CloseSettings();
  } else if (paused_) {
    Resume();
  } else if (CanPause()) {
    Pause();
  }
}

void PauseController::Pause() {
  if (paused_ || !CanPause()) return;
  paused_ = true;
  scaleBefore_ = Time::timeScale;
  Time::timeScale = 0;
  if (gameManager) gameManager->isPaused = true;
  if (SceneObject* p = panel.Get()) {
    p->SetActive(true);
    p->SetLocalScale({0.6f, 0.6f, 1});
    Tweens::Kill(*p);
    if (!Settings::ReducedMotion())
      Tweens::Scale(*p, 1.0f, 0.2f).WithEase(Ease::OutBack).WithClock(Clock::Real);
    else
      p->SetLocalScale({1, 1, 1});
  }
  // It opens on the pause card, whichever card it was closed on.
  if (SceneObject* f = pauseFace.Get()) f->SetActive(true);
  if (SceneObject* f = settingsFace.Get()) f->SetActive(false);
  ShowSoundCaption();
  Audio::Play(Sound::Pause);
}

void PauseController::Resume() {
  if (!paused_) return;
  paused_ = false;
  Time::timeScale = scaleBefore_;
  if (gameManager) gameManager->isPaused = false;
  if (SceneObject* p = panel.Get()) {
    Tweens::Kill(*p);
    p->SetActive(false);
  }
  Audio::Play(Sound::Resume);
}

void PauseController::Restart() {
  GameManager* gm = gameManager;
  if (!gm || !gm->gameUIController) return;
  // The level in play again, whether it is the frontier or a replay.
  LevelChoice::Choose(gm->level);
  Audio::Play(Sound::Click);
  Resume();
  gm->isPaused = true;  // no tap while the curtain closes
  gm->gameUIController->Reload(false);
}

void PauseController::OpenLevelMap() {
  Audio::Play(Sound::Click);
  if (gameManager && gameManager->gameUIController && gameManager->gameUIController->levelMap)
    gameManager->gameUIController->levelMap->Open();
}

void PauseController::ToggleSound() {
  Settings::SetSoundOn(!Settings::SoundOn());
  Audio::SetMuted(!Settings::SoundOn());
  ShowSoundCaption();
  Audio::Play(Sound::Click);
}

void PauseController::ShowSoundCaption() {
  if (UIText* t = soundText.Get()) t->text = Settings::SoundOn() ? "SOUND: ON" : "SOUND: OFF";
}

void PauseController::OpenSettings() {
  if (!paused_) return;
  if (SceneObject* f = pauseFace.Get()) f->SetActive(false);
  if (SceneObject* f = settingsFace.Get()) f->SetActive(true);
  ShowSettingsCaptions();
  Audio::Play(Sound::Click);
}

void PauseController::CloseSettings() {
  if (SceneObject* f = settingsFace.Get()) f->SetActive(false);
  if (SceneObject* f = pauseFace.Get()) f->SetActive(true);
  Audio::Play(Sound::Click);
}

bool PauseController::IsSettingsOpen() const {
  const SceneObject* f = settingsFace.Get();
  return paused_ && f && f->ActiveSelf();
}

void PauseController::ChangeVolume(int steps) {
  // Counted in whole steps, so that ten presses down from full are silence and not 1e-8.
  const float level =
      std::round(Settings::EffectsVolume() / kVolumeStep + static_cast<float>(steps)) * kVolumeStep;
  Settings::SetEffectsVolume(level);
  Audio::SetVolume(Settings::EffectsVolume());
  ShowSettingsCaptions();
  Audio::Play(Sound::Click);  // at the new level, to hear it
}

void PauseController::ToggleMarks() {
  Settings::SetColourMarks(!Settings::ColourMarks());
  ShowSettingsCaptions();
  Audio::Play(Sound::Click);
}

void PauseController::ToggleReducedMotion() {
  Settings::SetReducedMotion(!Settings::ReducedMotion());
  ShowSettingsCaptions();
  Audio::Play(Sound::Click);
}

void PauseController::ShowSettingsCaptions() {
  if (UIText* t = volumeText.Get())
    t->text = std::to_string(static_cast<int>(std::lround(Settings::EffectsVolume() * 100))) + "%";
  if (UIText* t = marksText.Get())
    t->text = Settings::ColourMarks() ? "COLOUR MARKS: ON" : "COLOUR MARKS: OFF";
  if (UIText* t = motionText.Get())
    t->text = Settings::ReducedMotion() ? "REDUCED MOTION: ON" : "REDUCED MOTION: OFF";
}

void PauseController::Quit() {
  Audio::Play(Sound::Click);
  Engine::RequestQuit();
}

}  // namespace fw
