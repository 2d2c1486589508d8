/*
 * Counts a drop object once when it touches the ground and sends it to the node listening for its
 * goal. `isActive` carries the state: the first ground contact clears it, and OnTakenFromPool sets
 * it again for the next fall.
 */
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
  // Cleared before anything else, as the contact can be reported repeatedly.
  isActive = false;
  GameManager* gm = game.Get();
  LevelManager* lm = gm ? gm->levelManager : nullptr;
  const ObjRef target = lm ? lm->GetRegisteredGoalListenerTransform(GoalType::DropObject) : ObjRef{};
  if (SceneObject* t = target.Get()) {
    spriteRenderer->sortingLayer = SortingLayer::UI;
    const GoalFlight flight = GoalFlight::To(Object(), *t);
    // Announced as the flight starts, with its duration as the delay for the display.
    lm->UpdateScores.Invoke(GoalType::DropObject, flight.duration);
    flight.Move(Object(), [this] {
      if (PoolingManager* p = pool.Get()) p->AddDropObjectIntoPool(this);
    });
    flight.Shrink(Object());
    if (gm) gm->CheckGameStateWithDelay(3);
  }
  Log::Line("Dropped Object");
}

}  // namespace fw
