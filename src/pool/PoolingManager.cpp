#include "pool/PoolingManager.h"

#include <algorithm>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "board/GameBubblesManager.h"
#include "core/Checks.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "obstacles/ChainCreator.h"
#include "obstacles/DropObject.h"
#include "obstacles/Padlock.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scheduler.h"

namespace fw {

PoolingManager* PoolingManager::Instance = nullptr;

namespace {

template <class L, class T>
bool Contains(const L& list, const T& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <class L, class T>
void Remove(L& list, const T& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Takes the first parked object that still exists. Objects the scene destroyed on a reload
// (an effect still playing, a bubble left under the board) are forgotten here, never handed out.
template <class L>
auto TakeFirstAlive(L& available) -> typename L::value_type {
  while (!available.empty()) {
    auto item = available.front();
    available.erase(available.begin());
    if (item) return item;
  }
  return {};
}

template <class L>
void PruneDead(L& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return !r; }), list.end());
}

// The lists of bubbles in play changed: what was read off the board may be stale.
void InPlayChanged() { SceneObject::NoteSceneChange(); }

BubbleController* Controller() {
  return GameManager::Instance ? GameManager::Instance->bubbleController : nullptr;
}

Vec3 SpawnPoint(unsigned slot) {
  BubbleController* bc = Controller();
  Vec3 p = bc && bc->bubbleInstantiatePosition ? bc->bubbleInstantiatePosition->Position() : Vec3{};
  const Vec2 offset = SpawnOffset(slot);
  p.x += offset.x;
  p.y += offset.y;
  return p;
}

}  // namespace

// Every object enters at the spawn point, all but on it. Two circles on one centre are a fault
// of the physics, not a place: Box2D has no normal between them to part them along, so a pour
// on one point fell as one overlapped stack and could balance on a post as a tower. The next
// of 64 spots of a fixed grid, 0.04 apart across and 0.03 down, takes that away: the furthest
// lies 0.25 from the point, about half a bubble's radius, so the pour still falls from the
// spawn point as one shower. The spot follows from the count alone and draws nothing from the
// random generator, so a seed plays the same game every time.
Vec2 SpawnOffset(unsigned slot) {
  const unsigned column = slot % kSpawnColumns, row = (slot / kSpawnColumns) % kSpawnColumns;
  return {kSpawnStepX * (static_cast<float>(column) - 0.5f * static_cast<float>(kSpawnColumns - 1)),
          -kSpawnStepY * static_cast<float>(row)};
}

PoolingManager::PoolingManager(PoolingManagerDef def)
    : dropObjectTemplate(std::move(def.dropObjectTemplate)),
      popEffectTemplate(std::move(def.popEffectTemplate)),
      chainEffectTemplate(std::move(def.chainEffectTemplate)),
      explosionEffectTemplate(std::move(def.explosionEffectTemplate)) {}

void PoolingManager::Awake() {
  if (Instance) {
    World::Get().Destroy(Object());
    return;
  }
  Instance = this;
  serving_ = true;
  Object().KeepAcrossLoads();
  World& w = World::Get();
  // The parents belong to the manager's own object, so parked objects survive scene loads.
  availableBubblesParent = &w.Create("AvailableBubbles", &Object());
  // Not shown: a drop object parked at the end of its flight would otherwise stay on screen
  // over the HUD and fall back through the board under gravity.
  availableBubblesParent->SetActive(false);
  availableChainPiecesParent = &w.Create("AvailableChainPieces", &Object());
  availablePadlocksParent = &w.Create("AvailablePadlocks", &Object());
  availableEffectsParent = &w.Create("AvailableEffects", &Object());
  // Room for more objects than a play ever has out at once, so that a pool growing in play
  // takes nothing from the heap (the objects' own memory is set aside by the engine).
  constexpr size_t kRoom = 256;
  allBubbles.reserve(kRoom);
  for (auto* list : {&bubbles, &availableBubbles}) list->reserve(kRoom);
  for (auto* list : {&explosiveBubbles, &explosiveAvailableBubbles}) list->reserve(kRoom);
  for (auto* list : {&padlocks, &availablePadlocks}) list->reserve(kRoom);
  for (auto* list : {&dropObjects, &availableDropObjects}) list->reserve(kRoom);
  for (auto* list : {&chainPieces, &availableChainPieces, &popEffects, &availablePopEffects, &chainEffects,
                     &availableChainEffects, &explosionEffects, &availableExplosionEffects})
    list->reserve(kRoom);
}

void PoolingManager::OnDestroy() {
  if (serving_ && Instance == this) Instance = nullptr;
}

Bubble* PoolingManager::GetBubbleFromPool(BubbleType type) {
  Ref<Bubble> ref = TakeFirstAlive(availableBubbles);
  Bubble* bubble = ref.Get();
  const Vec3 spawn = SpawnPoint(spawned_++);
  if (!bubble) {
    const GameBubble& entry = GameBubblesManager::Instance->GetBubble(type);
    SceneObject& obj = World::Get().Instantiate(entry.templateName, spawn);
    bubble = obj.Get<Bubble>();
    allBubbles[obj.InstanceId()] = bubble;
  } else {
    // A flight or shrink left over from the bubble's last pop must never finish on it now.
    Renew(*bubble);
    bubble->Object().SetPosition(spawn);
  }
  bubble->SetType(type);
  bubble->bubbleCollider->SetEnabled(true);
  bubble->bubbleRigidbody->SetKinematic(false);
  bubble->Object().SetLocalScale(defaultBubbleScale);
  bubble->spriteRenderer->sortingLayer = SortingLayer::Default;
  bubbles.push_back(bubble);
  InPlayChanged();
  bubble->Object().SetActive(true);
  return bubble;
}

void PoolingManager::AddBubbleIntoPool(Bubble* bubble) {
  if (!bubble) return;
  Scheduler::CancelAll(bubble->Object());
  bubble->Object().SetActive(false);
  bubble->bubbleRigidbody->SetKinematic(true);
  Remove(bubbles, Ref<Bubble>(bubble));
  InPlayChanged();
  if (!Contains(availableBubbles, Ref<Bubble>(bubble))) availableBubbles.push_back(bubble);
  bubble->Object().SetParent(availableBubblesParent, true);
}

ExplosiveBubble* PoolingManager::GetExplosiveBubbleFromPool(int mergedBubbles) {
  Ref<ExplosiveBubble> ref = TakeFirstAlive(explosiveAvailableBubbles);
  ExplosiveBubble* bubble = ref.Get();
  BubbleController* bc = Controller();
  const Vec3 at = bc ? Vec3(bc->explosiveBubblePosiiton, 0) : Vec3{};
  if (!bubble) {
    const GameBubble& entry = GameBubblesManager::Instance->GetBubble(BubbleType::HorizontalExplosive);
    SceneObject& obj = World::Get().Instantiate(entry.templateName, at);
    bubble = obj.Get<ExplosiveBubble>();
    allBubbles[obj.InstanceId()] = bubble;
  } else {
    // A blink, a trigger or a merge slide of an earlier life must not reach this one.
    Renew(*bubble);
    bubble->Object().SetPosition(at);
  }
  bubble->SetType(mergedBubbles);
  bubble->bubbleRigidbody->SetKinematic(false);
  bubble->Object().SetLayer(Physics::Layer("Bubble"));
  explosiveBubbles.push_back(bubble);
  InPlayChanged();
  bubble->Object().SetActive(true);
  return bubble;
}

void PoolingManager::AddExplosiveBubbleIntoPool(ExplosiveBubble* bubble) {
  if (!bubble) return;
  Scheduler::CancelAll(bubble->Object());
  bubble->Object().SetActive(false);
  bubble->bubbleRigidbody->SetKinematic(true);
  Remove(explosiveBubbles, Ref<ExplosiveBubble>(bubble));
  InPlayChanged();
  if (!Contains(explosiveAvailableBubbles, Ref<ExplosiveBubble>(bubble))) explosiveAvailableBubbles.push_back(bubble);
  bubble->Object().SetParent(availableBubblesParent, true);
}

void PoolingManager::Renew(Bubble& bubble) {
  bubble.Object().NewLife();
  allBubbles[bubble.Object().InstanceId()] = &bubble;  // the registry names the new life
}

Bubble* PoolingManager::GetBubble(int instanceID) const {
  auto it = allBubbles.find(instanceID);
  return it == allBubbles.end() ? nullptr : it->second.Get();
}

DropObject* PoolingManager::GetDropObjectFromPool() {
  Ref<DropObject> ref = TakeFirstAlive(availableDropObjects);
  DropObject* obj = ref.Get();
  const Vec3 spawn = SpawnPoint(spawned_++);
  if (!obj) {
    obj = World::Get().Instantiate(dropObjectTemplate, spawn).Get<DropObject>();
  } else {
    obj->Object().NewLife();
    obj->Object().SetPosition(spawn);
  }
  dropObjects.push_back(obj);
  if (BubbleController* bc = Controller(); bc && bc->bubblesParent) obj->Object().SetParent(bc->bubblesParent, true);
  obj->isActive = true;
  // It comes back from a flight or a board in motion: it must not bring that speed along.
  if (auto* rb = obj->Object().Get<RigidBody>()) {
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
  obj->spriteRenderer->sortingLayer = SortingLayer::Default;
  obj->Object().SetLocalScale({1, 1, 0});
  return obj;
}

void PoolingManager::AddDropObjectIntoPool(DropObject* obj) {
  if (!obj) return;
  Scheduler::CancelAll(obj->Object());
  Remove(dropObjects, Ref<DropObject>(obj));
  if (!Contains(availableDropObjects, Ref<DropObject>(obj))) availableDropObjects.push_back(obj);
  obj->Object().SetParent(availableBubblesParent, true);
}

SceneObject* PoolingManager::GetEffect(std::vector<ObjRef>& inUse, std::vector<ObjRef>& available,
                                       const std::string& tmpl, Vec2 position) {
  SceneObject* effect = TakeFirstAlive(available).Get();
  if (!effect) {
    effect = &World::Get().Instantiate(tmpl, Vec3(position, 0));
  } else {
    effect->NewLife();
    effect->SetPosition(Vec3(position, 0));
  }
  inUse.push_back(effect->Handle());
  if (GameManager::Instance && GameManager::Instance->effectsParent)
    effect->SetParent(GameManager::Instance->effectsParent, true);
  return effect;
}

void PoolingManager::AddEffect(std::vector<ObjRef>& inUse, std::vector<ObjRef>& available, SceneObject* effect) {
  if (!effect) return;
  Scheduler::CancelAll(*effect);
  Remove(inUse, effect->Handle());
  if (!Contains(available, effect->Handle())) available.push_back(effect->Handle());
  effect->SetParent(availableEffectsParent, true);
}

SceneObject* PoolingManager::GetPopEffectFromPool(Vec2 p) { return GetEffect(popEffects, availablePopEffects, popEffectTemplate, p); }
void PoolingManager::AddPopEffectIntoPool(SceneObject* e) { AddEffect(popEffects, availablePopEffects, e); }
SceneObject* PoolingManager::GetChainEffectFromPool(Vec2 p) { return GetEffect(chainEffects, availableChainEffects, chainEffectTemplate, p); }
void PoolingManager::AddChainEffectIntoPool(SceneObject* e) { AddEffect(chainEffects, availableChainEffects, e); }
SceneObject* PoolingManager::GetExplosionEffectFromPool(Vec2 p) {
  return GetEffect(explosionEffects, availableExplosionEffects, explosionEffectTemplate, p);
}
void PoolingManager::AddExplosionEffectIntoPool(SceneObject* e) { AddEffect(explosionEffects, availableExplosionEffects, e); }

SceneObject* PoolingManager::GetChainPieceFromPool(Vec2 position) {
  SceneObject* piece = TakeFirstAlive(availableChainPieces).Get();
  if (!piece) {
    const std::string tmpl = GameManager::Instance && GameManager::Instance->chainCreator
                                 ? GameManager::Instance->chainCreator->chainPiece
                                 : std::string("ChainPiece");
    piece = &World::Get().Instantiate(tmpl, Vec3(position, 0));
  } else {
    piece->NewLife();
    piece->SetPosition(Vec3(position, 0));
    piece->SetActive(true);
  }
  chainPieces.push_back(piece->Handle());
  return piece;
}

void PoolingManager::AddChainPieceIntoPool(SceneObject* piece) {
  if (!piece) return;
  Scheduler::CancelAll(*piece);
  if (auto* rb = piece->Get<RigidBody>()) rb->Sleep();
  Remove(chainPieces, piece->Handle());
  if (!Contains(availableChainPieces, piece->Handle())) availableChainPieces.push_back(piece->Handle());
  if (auto* h = piece->Get<HingeJoint>()) {
    h->SetEnabled(false);
    h->SetConnectedBody(nullptr);
  }
  if (auto* d = piece->Get<DistanceJoint>()) {
    d->SetEnabled(false);
    d->SetConnectedBody(nullptr);
  }
  if (auto* rb = piece->Get<RigidBody>()) rb->SetType(BodyType::Static);
  piece->SetPosition({});
  piece->SetRotation(0);
  piece->SetActive(false);
  piece->SetParent(availableChainPiecesParent, true);
}

Padlock* PoolingManager::GetPadlockFromPool() {
  Padlock* padlock = TakeFirstAlive(availablePadlocks).Get();
  if (!padlock) {
    const std::string tmpl = GameManager::Instance && GameManager::Instance->chainCreator
                                 ? GameManager::Instance->chainCreator->padLock
                                 : std::string("Padlock");
    padlock = World::Get().Instantiate(tmpl).Get<Padlock>();
  } else {
    padlock->Object().NewLife();
    padlock->Object().SetRotation(0);
    padlock->Object().SetActive(true);
  }
  padlocks.push_back(padlock);
  return padlock;
}

void PoolingManager::AddPadlockIntoPool(Padlock* padlock) {
  if (!padlock) return;
  Scheduler::CancelAll(padlock->Object());
  Remove(padlocks, Ref<Padlock>(padlock));
  if (!Contains(availablePadlocks, Ref<Padlock>(padlock))) availablePadlocks.push_back(padlock);
  padlock->Object().SetActive(false);
  padlock->Object().SetParent(availablePadlocksParent, true);
}

void PoolingManager::AddAllContentsIntoPool() {
  // Copies: each Add removes from the list being walked.
  for (Ref<Bubble> b : std::vector<Ref<Bubble>>(bubbles)) AddBubbleIntoPool(b.Get());
  bubbles.clear();
  InPlayChanged();
  for (Ref<ExplosiveBubble> b : std::vector<Ref<ExplosiveBubble>>(explosiveBubbles)) AddExplosiveBubbleIntoPool(b.Get());
  explosiveBubbles.clear();
  InPlayChanged();
  for (ObjRef p : std::vector<ObjRef>(chainPieces)) AddChainPieceIntoPool(p.Get());
  chainPieces.clear();
  for (Ref<Padlock> p : std::vector<Ref<Padlock>>(padlocks)) AddPadlockIntoPool(p.Get());
  padlocks.clear();
  for (ObjRef e : std::vector<ObjRef>(popEffects)) AddPopEffectIntoPool(e.Get());
  popEffects.clear();
  for (ObjRef e : std::vector<ObjRef>(explosionEffects)) AddExplosionEffectIntoPool(e.Get());
  explosionEffects.clear();
  for (Ref<DropObject> d : std::vector<Ref<DropObject>>(dropObjects)) AddDropObjectIntoPool(d.Get());
  dropObjects.clear();
  PruneDead(availableBubbles);
  PruneDead(explosiveAvailableBubbles);
  PruneDead(availableDropObjects);
  PruneDead(availablePopEffects);
  PruneDead(availableExplosionEffects);
  PruneDead(chainEffects);
  PruneDead(availableChainEffects);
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
    const bool used = e ? Contains(explosiveBubbles, Ref<ExplosiveBubble>(e)) : Contains(bubbles, ref);
    if (!used) {
      ++c.parked;  // a bubble alive is in one of its two lists
      continue;
    }
    ++c.inUse;
    // A popped bubble has its collider off for the rest of its flight into the goal.
    if (b->bubbleCollider && b->bubbleCollider->Enabled()) ++c.onBoard;
    else ++c.inFlight;
  }
  return c;
}

Result<void> PoolingManager::CheckBooks() const {
  const std::vector<std::string> faults = AuditBooks(BooksMoment::DuringPlay);
  if (faults.empty()) return {};
  std::string why;
  for (const std::string& f : faults) why += (why.empty() ? "" : "; ") + f;
  return Fail(why);
}

namespace {

// The faults of one pool's pair of lists. Parked objects hang under the manager's own object,
// which no reload touches, so a destroyed one was destroyed by somebody who had no right to.
template <class L>
void AuditPair(std::vector<std::string>& faults, const char* pool, const L& inUse, const L& available,
               bool inUseMayDie, bool allReturned) {
  auto say = [&](size_t n, const std::string& what) {
    if (n) faults.push_back(std::string(pool) + ": " + std::to_string(n) + " " + what);
  };
  const auto dead = [](const auto& r) { return !r; };
  const auto deadUsed = static_cast<size_t>(std::count_if(inUse.begin(), inUse.end(), dead));
  const auto deadParked = static_cast<size_t>(std::count_if(available.begin(), available.end(), dead));
  say(deadParked, "parked objects were destroyed");
  if (!inUseMayDie) say(deadUsed, "objects in use were destroyed before they came back");
  if (allReturned) say(inUse.size(), "objects still in use after everything was taken back");
}

}  // namespace

std::vector<std::string> PoolingManager::AuditBooks(BooksMoment moment) const {
  std::vector<std::string> faults;
  const bool all = moment == BooksMoment::AllReturned;
  AuditPair(faults, "bubbles", bubbles, availableBubbles, false, all);
  AuditPair(faults, "explosive bubbles", explosiveBubbles, explosiveAvailableBubbles, false, all);
  AuditPair(faults, "chain pieces", chainPieces, availableChainPieces, false, all);
  AuditPair(faults, "padlocks", padlocks, availablePadlocks, false, all);
  AuditPair(faults, "drop objects", dropObjects, availableDropObjects, false, all);
  AuditPair(faults, "pop effects", popEffects, availablePopEffects, false, all);
  AuditPair(faults, "explosion effects", explosionEffects, availableExplosionEffects, false, all);
  // A chain effect still playing when the scene goes is not taken back; it goes with the scene.
  AuditPair(faults, "chain effects", chainEffects, availableChainEffects, true, false);

  const Census c = BubbleCensus();
  if (c.dead) faults.push_back("bubbles: " + std::to_string(c.dead) + " of " + std::to_string(c.created) +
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
  for (const Ref<Bubble>& r : bubbles) readUsed(r.Get());
  for (const Ref<ExplosiveBubble>& r : explosiveBubbles) readUsed(r.Get());
  for (const Ref<Bubble>& r : availableBubbles) readParked(r.Get());
  for (const Ref<ExplosiveBubble>& r : explosiveAvailableBubbles) readParked(r.Get());
  if (usedOff) faults.push_back("bubbles: " + std::to_string(usedOff) + " in use are switched off");
  if (parkedOn) faults.push_back("bubbles: " + std::to_string(parkedOn) + " parked are still switched on");
  if (parkedAstray)
    faults.push_back("bubbles: " + std::to_string(parkedAstray) + " parked are not under the pool's parent");
  int strays = 0;
  World::Get().ForEach([&](const SceneObject& obj) {
    if (obj.Get<Bubble>() && !allBubbles.count(obj.InstanceId())) ++strays;
  });
  if (strays) faults.push_back("bubbles: " + std::to_string(strays) + " in the scene were not made by the pool");
  return faults;
}

void PoolingManager::CheckBalance(BooksMoment moment) const {
  if constexpr (kChecksOn) {
    ++SessionStats::Get().balanceChecks;
    const std::vector<std::string> faults = AuditBooks(moment);
    if (faults.empty()) return;
    std::string detail = moment == BooksMoment::AllReturned ? "after the pools took everything back"
                                                            : "at the end of a play";
    for (const std::string& f : faults) detail += "\n  " + f;
    FIZZ_CHECK(faults.empty(), detail);
  }
}

}  // namespace fw
