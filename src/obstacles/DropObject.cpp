#include "obstacles/DropObject.h"

#include "board/Bubble.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "ui/TargetTransform.h"

namespace fw {

void DropObject::OnTriggerStay(Collider&, Collider& other) {
  if (!isActive) return;
  if (other.Object().Layer() != Physics::Layer("Ground")) return;
  isActive = false;
  LevelManager* lm = LevelManager::Instance;
  const ObjRef target = lm ? lm->GetRegisteredGoalListenerTransform(GoalType::DropObject) : ObjRef{};
  if (SceneObject* t = target.Get()) {
    Vec3 restScale = t->LocalScale();
    if (auto* tt = t->Get<TargetTransform>()) restScale = Vec3(tt->originalScale, 0);
    spriteRenderer->sortingLayer = SortingLayer::UI;
    const Vec2 here = Object().Position().xy();
    const Vec2 to = WorldPointOf(*t);
    const float duration = Bubble::kFlightSecondsPerUnit * Distance(to, here);
    lm->UpdateScores.Invoke(GoalType::DropObject, duration);
    Tweens::Move(Object(), Vec3(to, 0), duration).WithEase(Ease::InBack).OnComplete([this, target, restScale] {
      if (PoolingManager::Instance) PoolingManager::Instance->AddDropObjectIntoPool(this);
      if (SceneObject* node = target.Get()) PulseTarget(*node, restScale);
    });
    Tweens::Scale(Object(), Vec3{0.75f, 0.75f, 0}, duration / 2).WithDelay(duration / 2);
    if (GameManager::Instance) GameManager::Instance->CheckGameStateWithDelay(3);
  }
  Log::Line("Dropped Object");
}

}  // namespace fw
