/*
 * Plays the game through queued pointer taps: each update either presses a button of the open
 * panel or taps one bubble on the board, never both. The time in `waited` paces it: it grows every
 * frame and returns to zero when a panel opens or closes and after a successful press or tap. The
 * board is read afresh for each tap, as groups and explosive bubbles, and one of them is picked by
 * score or, when careless, by a seeded draw. A choice that finds nothing returns false and leaves
 * `waited` alone, so the next update tries again.
 */
#include "app/AutoPlayer.h"
#include "app/GameScene.h"

#include <unordered_set>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/LevelManager.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "pool/PoolingManager.h"
#include "ui/GameUIController.h"
#include "ui/LoadingManager.h"

namespace fw {

void AutoPlayer::Update() {
  waited += Time::deltaTime;
  GameManager* gm = BuiltScene().game;
  // A tap still queued or held blocks the next one. The time was added above, so frames spent
  // waiting here still count towards the pauses.
  if (!gm || !gm->gameUIController || !Pointer::QueueEmpty() || Pointer::Held()) return;
  if (LoadingManager* curtain = BuiltScene().curtain; curtain && curtain->IsLoading()) return;
  GameUIController* hud = gm->gameUIController;
  SceneObject* panel = hud->gamePanel.Get();
  // A panel still growing or shrinking counts as closed, so its button is not pressed until it is
  // almost full size.
  const bool panelOpen = panel && panel->LocalScale().x > 0.99f;
  if (panelOpen != panelWasOpen) {
    panelWasOpen = panelOpen;
    waited = 0;  // a person reads the panel that just opened before pressing its button
    shared = false;
  }
  if (panelOpen) {
    // A share button that cannot be pressed falls through to the panel button in the same update;
    // a pressed one restarts the pause first.
    if (limits.shareWins && !shared && gm->isGameCompleted && waited >= kPanelPause && PressShareButton()) {
      waited = 0;
      shared = true;
      return;
    }
    // The first panel still gets its press, since `started` is false until then; after that,
    // panels stay open.
    if (limits.holdGameOver && (started || gm->isGameCompleted)) return;
    if (waited >= kPanelPause && PressPanelButton()) {
      waited = 0;
      started = true;
    }
    return;
  }
  if (gm->isGameCompleted || !gm->inputManager->IsActive()) return;
  if (limits.maxTaps >= 0 && taps >= limits.maxTaps) return;
  const bool settled = gm->bubbleController->IsSettled();
  // A settled heap is tapped after 0.35 s. One still moving at 1 s is left alone, and at 3 s it is
  // tapped anyway.
  if ((settled && waited >= kTapPause) || waited >= kMaxWait) {
    if (limits.careless ? TapAnyBubble() : TapBestBubble()) waited = 0;
  }
}

bool AutoPlayer::PressPanelButton() {
  GameUIController* hud = BuiltScene().game->gameUIController;
  if (!hud->playButton) return false;
  const Vec2 canvas = hud->playButton->Object().Position().xy();
  Pointer::QueueTap(Screen::CanvasToScreen(canvas));
  return true;
}

bool AutoPlayer::PressShareButton() {
  GameUIController* hud = BuiltScene().game->gameUIController;
  UIButton* share = hud->shareButton.Get();
  // Returning false for a hidden or disabled button lets the caller move on to the panel button.
  if (!share || !share->Object().ActiveInHierarchy() || !share->interactable) return false;
  Pointer::QueueTap(Screen::CanvasToScreen(share->Object().Position().xy()));
  return true;
}

namespace {

// The bubbles of a same-coloured group, found by the game's own fill.
std::vector<Bubble*> Members(Bubble* start, const BubbleController& bc) {
  // The start is put in both the list and the set, so the walk cannot add it twice.
  std::vector<Bubble*> out{start};
  if (!bc.pool) return out;
  std::unordered_set<const Bubble*> seen{start};
  bc.groupWalk.Walk(*start, bc.bubbleLayer, *bc.pool, [&](Bubble& n) {
    if (!seen.insert(&n).second) return GroupWalk::Enter::Skip;
    out.push_back(&n);
    return GroupWalk::Enter::Go;
  });
  return out;
}

}  // namespace

bool AutoPlayer::TapBestBubble() {
  BubbleController* bc = BuiltScene().game->bubbleController;
  LevelManager* lm = BuiltScene().levels;
  Camera* camera = Camera::Main();
  if (!bc || !lm || !camera) return false;
  std::vector<BubbleController::Group> groups;
  std::vector<Bubble*> explosives;
  bc->FindGroups(groups, &explosives);
  const Vec2 view = camera->ViewCentre();
  const float halfH = camera->orthographicSize;
  Bubble* best = nullptr;
  // Every candidate scores above zero, so any visible one beats having none.
  float bestScore = 0;
  // A person does not tap a bubble through a button (the pause button lies over the board).
  auto visible = [&](Bubble* b) {
    const Vec2 p = b->Object().Position().xy();
    return std::abs(p.y - view.y) < halfH * 0.85f && !UISystem::IsOverButton(camera->WorldToScreen(p));
  };
  // Half a point at most: it decides between equal groups but cannot lift a group of 3 over one of
  // 4 with the same bonuses.
  std::uniform_real_distribution<float> jitter(0, 0.5f);
  // A cross or giant goal is met only by explosive bubbles that touch and fuse: keep the ones
  // that can still grow, and merge new groups right beside them.
  const bool wantsCross = static_cast<bool>(lm->GetRegisteredGoalListenerTransform(GoalType::CrossExplosive));
  const bool wantsGiant = static_cast<bool>(lm->GetRegisteredGoalListenerTransform(GoalType::GiantExplosive));
  auto canGrow = [&](const Bubble* e) {
    return (wantsCross && e->type == BubbleType::HorizontalExplosive) ||
           (wantsGiant &&
            (e->type == BubbleType::HorizontalExplosive || e->type == BubbleType::CrossExplosive));
  };
  std::vector<const Bubble*> growing;
  for (const Bubble* e : explosives)
    if (canGrow(e)) growing.push_back(e);
  for (const auto& g : groups) {
    if (g.size < 2 || !visible(g.tapped)) continue;
    float score = static_cast<float>(g.size);
    Bubble* tap = g.tapped;
    // A group of 3 that serves a goal scores 3 + 20 + 9 = 32 before jitter; a group of 10 that
    // serves none scores 10, or 16 if it is large enough to merge.
    if (lm->GetRegisteredGoalListenerTransform(GameManager::GetGoalTypeFromBubbleType(g.type)))
      score += 20 + 3.f * g.size;
    if (g.size >= BubbleController::kMergeThreshold) {
      score += 6;
      if (!growing.empty()) {
        // The new explosive bubble takes the tapped bubble's place: tap the member nearest an
        // explosive bubble that can still grow, and the two touch.
        float nearest = kFuseReach;
        // The search starts at the fuse reach, so with no member closer than that the tap stays on
        // the group's own bubble and the bonus below is not given.
        for (Bubble* m : Members(g.tapped, *bc))
          for (const Bubble* e : growing)
            if (const float d = Distance(m->Object().Position().xy(), e->Object().Position().xy());
                d < nearest) {
              nearest = d;
              tap = m;
            }
        if (nearest < kFuseReach) score += 30;
      }
    }
    score += jitter(rng);
    if (score > bestScore) {
      bestScore = score;
      best = tap;
    }
  }
  for (Bubble* e : explosives) {
    if (!visible(e)) continue;
    // An explosive bubble worth keeping scores at most 1.5, less than any pair, so it is spent
    // only when no group can be tapped or when its own type is a goal (1 + 40).
    float score = (canGrow(e) ? 1.f : 14.f) + jitter(rng);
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

bool AutoPlayer::TapAnyBubble() {
  BubbleController* bc = BuiltScene().game->bubbleController;
  Camera* camera = Camera::Main();
  if (!bc || !camera) return false;
  std::vector<BubbleController::Group> groups;
  std::vector<Bubble*> explosives;
  bc->FindGroups(groups, &explosives);
  const Vec2 view = camera->ViewCentre();
  const float halfH = camera->orthographicSize;
  auto visible = [&](Bubble* b) {
    const Vec2 p = b->Object().Position().xy();
    return std::abs(p.y - view.y) < halfH * 0.85f && !UISystem::IsOverButton(camera->WorldToScreen(p));
  };
  std::vector<Bubble*> legal;
  for (const auto& g : groups)
    if (g.size >= 2 && visible(g.tapped)) legal.push_back(g.tapped);
  for (Bubble* e : explosives)
    if (visible(e)) legal.push_back(e);
  // This also keeps `size() - 1` below from wrapping round on an empty list.
  if (legal.empty()) return false;
  // FindGroups reads the board in a fixed order, so the same seed makes the same taps.
  std::uniform_int_distribution<size_t> pick(0, legal.size() - 1);
  // Explosive bubbles and groups have equal chances here, whatever their size or the goals.
  Bubble* tap = legal[pick(rng)];
  Pointer::QueueTap(camera->WorldToScreen(tap->Object().Position().xy()));
  ++taps;
  return true;
}

}  // namespace fw
