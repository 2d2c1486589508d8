#include "board/ExplosiveBubble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/BubbleController.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "progress/Settings.h"

namespace fw {
namespace {
constexpr float kBandLength = 6.0f;  // blast band length per unit of size
constexpr float kBandWidth = 1.5f;
constexpr float kDiscRadius = 3.0f;

float SizeFromMerged(int merged) {
  return 1 + std::clamp(static_cast<float>(merged) / 10.f, 0.f, 1.f) * 0.5f;
}

void Show(SceneObject* node, bool visible) {
  if (node) node->SetActive(visible);
}

void CollectParticleEffects(const SceneObject& node, std::vector<ParticleEffect*>& out) {
  node.GetAll(out);
  for (const SceneObject* child : node.Children()) CollectParticleEffects(*child, out);
}
}  // namespace

void ExplosiveBubble::OnTakenFromPool(int merged) {
  SetType(merged);
  bubbleRigidbody->SetKinematic(false);
  Object().SetLayer(Physics::Layer("Bubble"));
}

void ExplosiveBubble::SetType(int merged) {
  isBlinking = false;
  isCollisionDetectionActive = true;
  Show(horizontalArrows, true);
  Show(verticalArrows, false);
  type = BubbleType::HorizontalExplosive;
  spriteRenderer->sprite = pool->catalogue->GetBubble(type).sprite;
  mergedBubbles = merged;
  const float s = SizeFromMerged(mergedBubbles);
  size = {s, s};
  Object().SetLocalScale({size.x, size.y, 0});
  type = pool->catalogue->GetBubble(type).type;
  StartDirectionsAnimation();
}

void ExplosiveBubble::SetType(ExplosiveBubble* bubble0, ExplosiveBubble* bubble1) {
  isCollisionDetectionActive = true;
  mergedBubbles = bubble0->mergedBubbles + bubble1->mergedBubbles;
  if (bubble0->type == BubbleType::HorizontalExplosive && bubble1->type == BubbleType::HorizontalExplosive) {
    Show(horizontalArrows, true);
    Show(verticalArrows, true);
    type = BubbleType::CrossExplosive;
    spriteRenderer->sprite = pool->catalogue->GetBubble(type).sprite;
    const float s = SizeFromMerged(mergedBubbles);
    size = {s, s};
  } else if (bubble0->type == BubbleType::CrossExplosive || bubble1->type == BubbleType::CrossExplosive) {
    Show(horizontalArrows, false);
    Show(verticalArrows, false);
    type = BubbleType::GiantExplosive;
    spriteRenderer->sprite = pool->catalogue->GetBubble(type).sprite;
    size = {kGiantSize, kGiantSize};
  }
  Object().SetLocalScale({size.x, size.y, 0});
  StartDirectionsAnimation();
}

void ExplosiveBubble::StartDirectionsAnimation() {
  SceneObject& spriteNode = spriteRenderer->Object();
  Tweens::Kill(spriteNode);
  spriteNode.SetLocalRotation(0);
  // The wobble is the drawing's alone (the body keeps its rotation); reduced motion leaves the
  // arrows' slow breathing only.
  if (!Settings::ReducedMotion())
    Tweens::ShakeRotation(spriteNode, 0.5f, 30, 10, 90, true).WithLoops(-1, LoopType::Yoyo);
  if (directions) {
    Tweens::Kill(*directions);
    directions->SetLocalScale({1, 1, 0});
    Tweens::Scale(*directions, Vec3{1.25f, 1.25f, 1.25f}, 0.5f).WithLoops(-1, LoopType::Yoyo);
  }
}

void ExplosiveBubble::Update() {
  // A slow breathing glow says "explosive" even on a still board.
  if (!glow) return;
  glowPhase += Time::deltaTime * 4;
  if (auto* g = glow->Get<SpriteRenderer>()) g->color.a = 0.45f + 0.25f * fm::Sin(glowPhase);
}

bool ExplosiveBubble::BlastIsBox() const {
  return type == BubbleType::HorizontalExplosive || type == BubbleType::VerticalExplosive;
}

Vec2 ExplosiveBubble::BlastBox() const {
  if (type == BubbleType::VerticalExplosive) return {kBandWidth * size.y, kBandLength * size.y};
  return {kBandLength * size.x, kBandWidth * size.y};
}

float ExplosiveBubble::BlastRadius() const { return kDiscRadius * size.x; }

void ExplosiveBubble::CheckNeighbours() {
  BubbleController* bc = game->bubbleController;
  const Vec2 at = Object().Position().xy();
  std::vector<Collider*>& found = bc->neighbourQuery;
  if (BlastIsBox()) {
    Physics::OverlapBox(at, BlastBox(), bc->bubbleLayer, found);
  } else {
    Physics::OverlapCircle(at, BlastRadius(), bc->bubbleLayer, found);
  }
  // Nothing below queries again: the list is read as it is.
  for (size_t i = 0; i < found.size(); ++i) {
    Bubble* b = pool->GetBubble(found[i]->Object().Id());
    if (!b || b == this) continue;
    if (!b->IsExplosive()) {
      bc->AddBubbleToPopList(b, false);
    } else {
      TriggerOtherExplosiveBubble(static_cast<ExplosiveBubble*>(b), kChainDelaySeconds);
    }
  }
}

void ExplosiveBubble::TriggerOtherExplosiveBubble(ExplosiveBubble* triggeredBubble, float delay) {
  if (game->isGameCompleted) return;
  // The golden replays read this to show that theirs still holds a chain reaction.
  static const bool trace = std::getenv("FIZZ_TRACE_PLAY") != nullptr;
  if (trace) std::fputs("play: chain reaction\n", stderr);
  const Ref<ExplosiveBubble> ref(triggeredBubble);
  // The trigger belongs to the bubble it sets off: parking that bubble drops it, so it never
  // reaches a bubble handed out again for a new merge.
  Scheduler::After(
      triggeredBubble->Object(), delay,
      [ref, scene = game] {
        if (GameManager* gm = scene.Get(); gm && gm->bubbleController)
          gm->bubbleController->CheckBubble(ref.Get(), false);
      },
      Clock::Real);
}

void ExplosiveBubble::Pop(bool isAnimationActive) {
  ++SessionStats::Get().bubblesPopped;
  // Set off, not folded into another explosive bubble (that one pops without its blast).
  if (GameManager* gm = game.Get(); gm && isAnimationActive && !gm->IsFinished()) ++gm->scoreTally.blasts;
  const Vec2 here = Object().Position().xy();
  if (isAnimationActive) {
    SceneObject* effect = pool->GetExplosionEffectFromPool(here);
    // The effect is layered (debris, a flash under it): every layer plays, and the effect goes
    // back to its pool once the longest of them is over. The list is kept from blast to blast
    // (playing a layer sets nothing else off).
    static std::vector<ParticleEffect*> layers;
    layers.clear();
    CollectParticleEffects(*effect, layers);
    float duration = 0;
    for (ParticleEffect* ps : layers) {
      ps->Play();
      duration = std::max(duration, ps->Duration());
    }
    const ObjRef effectRef = effect->Handle();
    Scheduler::After(
        *effect, duration,
        [effectRef, pools = pool] {
          if (PoolingManager* p = pools.Get()) p->AddExplosionEffectIntoPool(effectRef.Get());
        },
        Clock::Real);
    Audio::Play(Sound::Blast);
  }
  game->levelManager->UpdateScores.Invoke(GameManager::GetGoalTypeFromBubbleType(type), 0);
  isBlinking = false;
  pool->AddExplosiveBubbleIntoPool(this);
}

}  // namespace fw
