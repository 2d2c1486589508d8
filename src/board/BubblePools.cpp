// The pooling manager's pools of what the board pours: ordinary and explosive bubbles, and the
// drop objects that fall with them. The pool keeps the lists; what a bubble or a drop object
// resets on its way out and back is its own (OnTakenFromPool, OnReturnedToPool).
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "obstacles/DropObject.h"
#include "platform/Scheduler.h"
#include "pool/PoolingManager.h"

namespace fw {
namespace {

BubbleController* Controller(const PoolingManager& pool) {
  GameManager* gm = pool.Scene();
  return gm ? gm->bubbleController : nullptr;
}

}  // namespace

Vec3 PoolingManager::NextSpawnPoint() {
  const unsigned slot = spawned_++;
  BubbleController* bc = Controller(*this);
  Vec3 p = bc && bc->bubbleInstantiatePosition ? bc->bubbleInstantiatePosition->Position() : Vec3{};
  const Vec2 offset = SpawnOffset(slot);
  p.x += offset.x;
  p.y += offset.y;
  return p;
}

Bubble* PoolingManager::GetBubbleFromPool(BubbleType type) {
  Bubble* bubble = bubbles.TakeParked();
  const Vec3 spawn = NextSpawnPoint();
  if (!bubble) {
    const GameBubble& entry = catalogue->GetBubble(type);
    SceneObject& obj = World::Get().Instantiate(entry.templateName, spawn);
    bubble = obj.Get<Bubble>();
    allBubbles[obj.Id()] = bubble;
  } else {
    // A flight or shrink left over from the bubble's last pop must never finish on it now.
    Renew(*bubble);
    bubble->Object().SetPosition(spawn);
  }
  bubble->game = Scene();
  bubble->pool = this;
  bubble->OnTakenFromPool(type, defaultBubbleScale);
  bubbles.Use(bubble);
  InPlayChanged();
  bubble->Object().SetActive(true);
  return bubble;
}

void PoolingManager::AddBubbleIntoPool(Bubble* bubble) {
  if (!bubble) return;
  Scheduler::CancelAll(bubble->Object());
  bubble->OnReturnedToPool();
  bubbles.Unuse(bubble);
  InPlayChanged();
  bubbles.Park(bubble);
  bubble->Object().SetParent(availableBubblesParent, true);
}

ExplosiveBubble* PoolingManager::GetExplosiveBubbleFromPool(int mergedBubbles) {
  ExplosiveBubble* bubble = explosiveBubbles.TakeParked();
  BubbleController* bc = Controller(*this);
  const Vec3 at = bc ? Vec3(bc->explosiveBubblePosiiton, 0) : Vec3{};
  if (!bubble) {
    const GameBubble& entry = catalogue->GetBubble(BubbleType::HorizontalExplosive);
    SceneObject& obj = World::Get().Instantiate(entry.templateName, at);
    bubble = obj.Get<ExplosiveBubble>();
    allBubbles[obj.Id()] = bubble;
  } else {
    // A blink, a trigger or a merge slide of an earlier life must not reach this one.
    Renew(*bubble);
    bubble->Object().SetPosition(at);
  }
  bubble->game = Scene();
  bubble->pool = this;
  bubble->OnTakenFromPool(mergedBubbles);
  explosiveBubbles.Use(bubble);
  InPlayChanged();
  bubble->Object().SetActive(true);
  return bubble;
}

void PoolingManager::AddExplosiveBubbleIntoPool(ExplosiveBubble* bubble) {
  if (!bubble) return;
  Scheduler::CancelAll(bubble->Object());
  bubble->OnReturnedToPool();
  explosiveBubbles.Unuse(bubble);
  InPlayChanged();
  explosiveBubbles.Park(bubble);
  bubble->Object().SetParent(availableBubblesParent, true);
}

void PoolingManager::Renew(Bubble& bubble) {
  bubble.Object().NewLife();
  allBubbles[bubble.Object().Id()] = &bubble;  // the registry names the new life
}

DropObject* PoolingManager::GetDropObjectFromPool() {
  DropObject* obj = dropObjects.TakeParked();
  const Vec3 spawn = NextSpawnPoint();
  if (!obj) {
    obj = World::Get().Instantiate(dropObjectTemplate, spawn).Get<DropObject>();
  } else {
    obj->Object().NewLife();
    obj->Object().SetPosition(spawn);
  }
  dropObjects.Use(obj);
  if (BubbleController* bc = Controller(*this); bc && bc->bubblesParent)
    obj->Object().SetParent(bc->bubblesParent, true);
  obj->game = Scene();
  obj->pool = this;
  obj->OnTakenFromPool();
  return obj;
}

void PoolingManager::AddDropObjectIntoPool(DropObject* obj) {
  if (!obj) return;
  Scheduler::CancelAll(obj->Object());
  dropObjects.Unuse(obj);
  dropObjects.Park(obj);
  obj->Object().SetParent(availableBubblesParent, true);
}

PoolingManager::Census PoolingManager::BubbleCensus() const {
  Census c;
  c.created = static_cast<int>(allBubbles.size());
  for (const auto& [id, ref] : allBubbles) {
    Bubble* b = ref.Get();
    if (!b) {
      ++c.dead;
      continue;
    }
    auto* e = dynamic_cast<ExplosiveBubble*>(b);
    const bool used = e ? explosiveBubbles.InUse(e) : bubbles.InUse(ref);
    if (!used) {
      ++c.parked;  // a bubble alive is in one of its two lists
      continue;
    }
    ++c.inUse;
    // A popped bubble has its collider off for the rest of its flight into the goal.
    if (b->bubbleCollider && b->bubbleCollider->Enabled())
      ++c.onBoard;
    else
      ++c.inFlight;
  }
  return c;
}

void PoolingManager::AuditBubbles(std::vector<std::string>& faults) const {
  const Census c = BubbleCensus();
  if (c.dead)
    faults.push_back("bubbles: " + std::to_string(c.dead) + " of " + std::to_string(c.created) +
                     " made by the pool were destroyed");

  // The scene agrees with the lists.
  int usedOff = 0, parkedOn = 0, parkedAstray = 0;
  auto readUsed = [&](Bubble* b) {
    if (b && !b->Object().ActiveSelf()) ++usedOff;
  };
  auto readParked = [&](Bubble* b) {
    if (!b) return;
    if (b->Object().ActiveSelf()) ++parkedOn;
    if (b->Object().Parent() != availableBubblesParent) ++parkedAstray;
  };
  for (const Ref<Bubble>& r : bubbles.inUse) readUsed(r.Get());
  for (const Ref<ExplosiveBubble>& r : explosiveBubbles.inUse) readUsed(r.Get());
  for (const Ref<Bubble>& r : bubbles.available) readParked(r.Get());
  for (const Ref<ExplosiveBubble>& r : explosiveBubbles.available) readParked(r.Get());
  if (usedOff) faults.push_back("bubbles: " + std::to_string(usedOff) + " in use are switched off");
  if (parkedOn) faults.push_back("bubbles: " + std::to_string(parkedOn) + " parked are still switched on");
  if (parkedAstray)
    faults.push_back("bubbles: " + std::to_string(parkedAstray) + " parked are not under the pool's parent");
  int strays = 0;
  World::Get().ForEach([&](const SceneObject& obj) {
    if (obj.Get<Bubble>() && !allBubbles.count(obj.Id())) ++strays;
  });
  if (strays)
    faults.push_back("bubbles: " + std::to_string(strays) + " in the scene were not made by the pool");
}

}  // namespace fw
