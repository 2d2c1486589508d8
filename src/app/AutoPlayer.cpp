#include "app/AutoPlayer.h"

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/LevelManager.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "ui/GameUIController.h"
#include "ui/LoadingManager.h"

namespace fw {

void AutoPlayer::Update() {
  waited += Time::deltaTime;
  GameManager* gm = GameManager::Instance;
  if (!gm || !gm->gameUIController || !Pointer::QueueEmpty() || Pointer::Held()) return;
  if (LoadingManager::Instance && LoadingManager::Instance->IsLoading()) return;
  GameUIController* hud = gm->gameUIController;
  SceneObject* panel = hud->gamePanel.Get();
  const bool panelOpen = panel && panel->LocalScale().x > 0.99f;
  if (panelOpen != panelWasOpen) {
    panelWasOpen = panelOpen;
    waited = 0;  // a person reads the panel that just opened before pressing its button
  }
  if (panelOpen) {
    if (waited >= kPanelPause && PressPanelButton()) waited = 0;
    return;
  }
  if (gm->isGameCompleted || !gm->inputManager->IsActive()) return;
  const bool settled = gm->bubbleController->IsSettled();
  if ((settled && waited >= kTapPause) || waited >= kMaxWait) {
    if (TapBestBubble()) waited = 0;
  }
}

bool AutoPlayer::PressPanelButton() {
  GameUIController* hud = GameManager::Instance->gameUIController;
  if (!hud->playButton) return false;
  const Vec2 canvas = hud->playButton->Object().Position().xy();
  Pointer::QueueTap(Screen::CanvasToScreen(canvas));
  return true;
}

bool AutoPlayer::TapBestBubble() {
  BubbleController* bc = GameManager::Instance->bubbleController;
  LevelManager* lm = LevelManager::Instance;
  Camera* camera = Camera::Main();
  if (!bc || !lm || !camera) return false;
  std::vector<BubbleController::Group> groups;
  std::vector<Bubble*> explosives;
  bc->FindGroups(groups, &explosives);
  const Vec2 view = camera->Object().Position().xy();
  const float halfH = camera->orthographicSize;
  Bubble* best = nullptr;
  float bestScore = 0;
  auto visible = [&](Bubble* b) {
    const Vec2 p = b->Object().Position().xy();
    return std::abs(p.y - view.y) < halfH * 0.85f;
  };
  std::uniform_real_distribution<float> jitter(0, 0.5f);
  for (const auto& g : groups) {
    if (g.size < 2 || !visible(g.tapped)) continue;
    float score = static_cast<float>(g.size);
    if (lm->GetRegisteredGoalListenerTransform(GameManager::GetGoalTypeFromBubbleType(g.type))) score += 20 + 3.f * g.size;
    if (g.size >= BubbleController::kMergeThreshold) score += 6;
    score += jitter(rng);
    if (score > bestScore) {
      bestScore = score;
      best = g.tapped;
    }
  }
  for (Bubble* e : explosives) {
    if (!visible(e)) continue;
    float score = 14 + jitter(rng);
    if (lm->GetRegisteredGoalListenerTransform(GameManager::GetGoalTypeFromBubbleType(e->type))) score += 40;
    if (score > bestScore) {
      bestScore = score;
      best = e;
    }
  }
  if (!best) return false;
  Pointer::QueueTap(camera->WorldToScreen(best->Object().Position().xy()));
  ++taps;
  return true;
}

}  // namespace fw
