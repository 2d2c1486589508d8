/*
 * Takes a bubble from the pool onto the board and back again. Taking it out sets its kind and
 * restores its physics and drawing state. A tap has the controller gather touching bubbles of one
 * kind through CheckNeighbours, then call Pop on them, which counts each bubble and parks it at
 * once or after a flight to its goal. Collisions between explosive bubbles are handed to the
 * controller for merging.
 */
#include "board/Bubble.h"

#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "levels/GoalFlight.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"

namespace fw {

bool Bubble::IsExplosive() const { return fw::IsExplosive(type); }

void Bubble::SetType(BubbleType newType) {
  // The catalogue is reached through the pool handle, so that must be set before the first call.
  const GameBubble& entry = pool->catalogue->GetBubble(newType);
  spriteRenderer->sprite = entry.sprite;
  type = entry.type;
  color = entry.color;
  SceneObject::NoteSceneChange();  // groups on the board are what they were no longer
}

// Undoes what Pop and parking leave behind: a disabled collider, a kinematic body, the shrunken
// scale and the UI sorting layer.
void Bubble::OnTakenFromPool(BubbleType newType, Vec3 scale) {
  SetType(newType);
  bubbleCollider->SetEnabled(true);
  bubbleRigidbody->SetKinematic(false);
  Object().SetLocalScale(scale);
  spriteRenderer->sortingLayer = SortingLayer::Default;
}

void Bubble::OnReturnedToPool() {
  Object().SetActive(false);
  bubbleRigidbody->SetKinematic(true);
}

void Bubble::Pop(bool isAnimationActive) {
  // The controller's board searches skip bubbles whose collider is off, so one in flight no longer
  // counts as part of a group.
  bubbleCollider->SetEnabled(false);
  ++SessionStats::Get().bubblesPopped;
  if (GameManager* gm = game.Get(); gm && !gm->IsFinished()) ++gm->scoreTally.pops;
  const GoalType goal = GameManager::GetGoalTypeFromBubbleType(type);
  LevelManager* lm = game->levelManager;
  const ObjRef target = lm->GetRegisteredGoalListenerTransform(goal);
  const Vec2 here = Object().Position().xy();
  if (isAnimationActive) {
    SceneObject* effect = pool->GetPopEffectFromPool(here);
    if (auto* ps = effect->Get<ParticleEffect>()) {
      ps->SetColors(color, color.WithAlpha(0));
      ps->Play();
      const ObjRef effectRef = effect->Handle();
      Scheduler::After(
          *effect, ps->Duration(),
          [effectRef, pools = pool] {
            if (PoolingManager* p = pools.Get()) p->AddPopEffectIntoPool(effectRef.Get());
          },
          Clock::Real);
    }
    Audio::Play(Sound::Pop, 0.6f);
  }
  SceneObject* t = target.Get();
  // With no listener for this goal there is nowhere to fly, so the bubble is parked immediately
  // and the score goes out with 0 instead of the flight's duration.
  if (!t) {
    lm->UpdateScores.Invoke(goal, 0);
    pool->AddBubbleIntoPool(this);
    return;
  }
  spriteRenderer->sortingLayer = SortingLayer::UI;
  const GoalFlight flight = GoalFlight::To(Object(), *t);
  const Ref<Bubble> self(this);
  flight.Move(Object(), [self] {
    if (Bubble* b = self.Get()) b->pool->AddBubbleIntoPool(b);
  });
  lm->UpdateScores.Invoke(goal, flight.duration);
  flight.Shrink(Object());
}

void Bubble::CheckNeighbours() {
  BubbleController* bc = game->bubbleController;
  if (!bc->checkBubble || type != bc->checkBubble->type) return;
  // Each bubble reached joins the pop list once, and the walk goes on from it at once.
  bc->groupWalk.Walk(*this, bc->bubbleLayer, *pool.Get(), [bc](Bubble& n) {
    // AddBubbleToPopList returns nothing, so growth shows whether the bubble was new: 3 becoming 4
    // continues the walk from it, 3 staying 3 skips it. Passing false avoids a nested walk.
    const size_t before = bc->bubblesToPop.size();
    bc->AddBubbleToPopList(&n, false);
    return bc->bubblesToPop.size() > before ? GroupWalk::Enter::Go : GroupWalk::Enter::Skip;
  });
}

void Bubble::OnCollisionBegin(Collider&, Collider& other) {
  if (!IsExplosive() || type == BubbleType::GiantExplosive) return;
  PoolingManager* pools = pool.Get();
  Bubble* o = pools ? pools->GetBubble(other.Object().Id()) : nullptr;
  if (!o || !o->IsExplosive() || o->type == BubbleType::GiantExplosive) return;
  // If both bubbles report the same contact, the second call returns early, because the first
  // cleared isCollisionDetectionActive.
  game->bubbleController->MergeExplosiveBubbles(static_cast<ExplosiveBubble*>(this),
                                                static_cast<ExplosiveBubble*>(o));
}

}  // namespace fw
