#include "ui/BoosterBar.h"

#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "ui/GameUIController.h"
#include "ui/LevelMap.h"

namespace fw {

std::string BoosterBar::Caption(Booster b, int held) {
  return std::string(BoosterCaption(b)) + " " + std::to_string(held);
}

bool BoosterBar::CanUseNow() const {
  const GameManager* gm = gameManager;
  if (!gm || !gm->inputManager || !gm->bubbleController || !gm->gameUIController) return false;
  if (gm->isGameCompleted || gm->IsFinished() || gm->isPaused || !gm->inputManager->IsActive()) return false;
  if (gm->inputManager->GetMovesLeft() <= 0) return false;
  const GameUIController* hud = gm->gameUIController;
  if (hud->IsPanelOpen() || hud->IsAllLevelsCardOpen()) return false;
  return !(hud->levelMap && hud->levelMap->IsOpen());
}

bool BoosterBar::Use(Booster b) {
  if (!CanUseNow() || BoosterStore::Counts().Of(b) <= 0) return false;
  BubbleController* bc = gameManager->bubbleController;
  const bool used = b == Booster::Blast ? bc->BoosterBlast() > 0 : bc->BoosterShuffle();
  // Taken only when it did something, and saved at once: a booster is never used twice.
  if (used)
    BoosterStore::Use(b);
  else
    Audio::Play(Sound::Nudge, 0.5f);
  return used;
}

void BoosterBar::Start() {
  for (Slot& s : slots)
    if (UIButton* button = s.button.Get()) {
      const Booster b = s.booster;
      button->AddListener([self = Ref<BoosterBar>(this), b] {
        if (BoosterBar* bar = self.Get()) bar->Use(b);
      });
    }
}

void BoosterBar::Update() {
  const BoosterCounts& held = BoosterStore::Counts();
  bool any = false;
  for (Booster b : kBoosters) any = any || held.Of(b) > 0;
  SceneObject* node = bar.Get();
  if (!node) return;
  if (node->ActiveSelf() != any) node->SetActive(any);
  if (!any) return;
  const bool usable = CanUseNow();
  for (Slot& s : slots) {
    const int n = held.Of(s.booster);
    // Written only when the count changes: a frame at rest makes no text.
    if (UIText* t = s.text.Get(); t && n != s.shown) {
      t->text = Caption(s.booster, n);
      s.shown = n;
    }
    // Dimmed, yet still taking its press: a tap on a booster there is none of must not fall
    // through to the bubbles under the bar.
    if (UIButton* button = s.button.Get())
      if (UIImage* img = button->Object().Get<UIImage>())
        img->color = img->color.WithAlpha(usable && n > 0 ? 1.f : 0.45f);
  }
}

}  // namespace fw
