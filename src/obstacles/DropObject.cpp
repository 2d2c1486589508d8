#include "obstacles/DropObject.h"

#include "core/GameManager.h"
#include "levels/GoalFlight.h"
#include "levels/LevelManager.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"

namespace fw {

void DropObject::OnTakenFromPool() {
  isActive = true;
  if (auto* rb = Object().Get<RigidBody>()) {
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
  spriteRenderer->sortingLayer = SortingLayer::Default;
  Object().SetLocalScale({1, 1, 0});
}

void DropObject::OnTriggerStay(Collider&, Collider& other) {
  if (!isActive) return;
  if (other.Object().Layer() != Physics::Layer("Ground")) return;
  isActive = false;
  LevelManager* lm = LevelManager::Instance;
  const ObjRef target = lm ? lm->GetRegisteredGoalListenerTransform(GoalType::DropObject) : ObjRef{};
  if (SceneObject* t = target.Get()) {
    spriteRenderer->sortingLayer = SortingLayer::UI;
    const GoalFlight flight = GoalFlight::To(Object(), *t);
    lm->UpdateScores.Invoke(GoalType::DropObject, flight.duration);
    flight.Move(Object(), [this] {
      if (PoolingManager::Instance) PoolingManager::Instance->AddDropObjectIntoPool(this);
    });
    flight.Shrink(Object());
    if (GameManager::Instance) GameManager::Instance->CheckGameStateWithDelay(3);
  }
  Log::Line("Dropped Object");
}

}  // namespace fw
