#include "board/Bubble.h"

#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "ui/TargetTransform.h"

namespace fw {

bool Bubble::IsExplosive() const { return fw::IsExplosive(type); }

void Bubble::SetType(BubbleType newType) {
  const GameBubble& entry = GameBubblesManager::Instance->GetBubble(newType);
  spriteRenderer->sprite = entry.sprite;
  type = entry.type;
  color = entry.color;
  SceneObject::NoteSceneChange();  // groups on the board are what they were no longer
}

void PulseTarget(SceneObject& target, Vec3 restScale) {
  Tweens::Kill(target);
  target.SetLocalScale(restScale);
  Tweens::Scale(target, restScale * Bubble::kPulseScale, Bubble::kPulseSeconds).WithLoops(2, LoopType::Yoyo);
}

void Bubble::Pop(bool isAnimationActive) {
  bubbleCollider->SetEnabled(false);
  ++SessionStats::Get().bubblesPopped;
  if (GameManager* gm = GameManager::Instance; gm && !gm->IsFinished()) ++gm->scoreTally.pops;
  const GoalType goal = GameManager::GetGoalTypeFromBubbleType(type);
  const ObjRef target = LevelManager::Instance->GetRegisteredGoalListenerTransform(goal);
  const Vec2 here = Object().Position().xy();
  if (isAnimationActive) {
    PoolingManager* pool = PoolingManager::Instance;
    SceneObject* effect = pool->GetPopEffectFromPool(here);
    if (auto* ps = effect->Get<ParticleEffect>()) {
      ps->SetColors(color, color.WithAlpha(0));
      ps->Play();
      const ObjRef effectRef = effect->Handle();
      Scheduler::After(*effect, ps->Duration(), [effectRef] {
        if (PoolingManager::Instance) PoolingManager::Instance->AddPopEffectIntoPool(effectRef.Get());
      }, Clock::Real);
    }
    Audio::Play(Sound::Pop, 0.6f);
  }
  SceneObject* t = target.Get();
  if (!t) {
    LevelManager::Instance->UpdateScores.Invoke(goal, 0);
    PoolingManager::Instance->AddBubbleIntoPool(this);
    return;
  }
  Vec3 restScale = t->LocalScale();
  if (auto* tt = t->Get<TargetTransform>()) restScale = Vec3(tt->originalScale, 0);
  spriteRenderer->sortingLayer = SortingLayer::UI;
  const Vec2 targetPos = WorldPointOf(*t);
  const float duration = Distance(targetPos, here) * kFlightSecondsPerUnit;
  const Ref<Bubble> self(this);
  Tweens::Move(Object(), Vec3(targetPos, 0), duration).WithEase(Ease::InBack).OnComplete([self, target, restScale] {
    PoolingManager::Instance->AddBubbleIntoPool(self.Get());
    // The target may be gone by now (a padlock bursts with its chain).
    if (SceneObject* node = target.Get()) PulseTarget(*node, restScale);
  });
  LevelManager::Instance->UpdateScores.Invoke(goal, duration);
  Tweens::Scale(Object(), Vec3{kFlightEndScale, kFlightEndScale, 0}, duration * 0.5f).WithDelay(duration * 0.5f);
}

void Bubble::CheckNeighbours() {
  BubbleController* bc = GameManager::Instance->bubbleController;
  if (!bc->checkBubble || type != bc->checkBubble->type) return;
  // Each bubble reached joins the pop list once, and the walk goes on from it at once.
  bc->groupWalk.Walk(*this, bc->bubbleLayer, *PoolingManager::Instance, [bc](Bubble& n) {
    const size_t before = bc->bubblesToPop.size();
    bc->AddBubbleToPopList(&n, false);
    return bc->bubblesToPop.size() > before ? GroupWalk::Enter::Go : GroupWalk::Enter::Skip;
  });
}

void Bubble::OnCollisionBegin(Collider&, Collider& other) {
  if (!IsExplosive() || type == BubbleType::GiantExplosive) return;
  Bubble* o = PoolingManager::Instance ? PoolingManager::Instance->GetBubble(other.Object().InstanceId()) : nullptr;
  if (!o || !o->IsExplosive() || o->type == BubbleType::GiantExplosive) return;
  GameManager::Instance->bubbleController->MergeExplosiveBubbles(static_cast<ExplosiveBubble*>(this),
                                                                 static_cast<ExplosiveBubble*>(o));
}

}  // namespace fw
