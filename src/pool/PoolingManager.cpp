#include "pool/PoolingManager.h"

#include "core/Checks.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scheduler.h"

namespace fw {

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
  // Made once by the first scene built, which hands it to every scene after.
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
  bubbles.Reserve(kRoom);
  explosiveBubbles.Reserve(kRoom);
  padlocks.Reserve(kRoom);
  dropObjects.Reserve(kRoom);
  for (Pool<SceneObject>* pool : {&chainPieces, &popEffects, &chainEffects, &explosionEffects})
    pool->Reserve(kRoom);
}

Bubble* PoolingManager::GetBubble(int instanceID) const {
  auto it = allBubbles.find(instanceID);
  return it == allBubbles.end() ? nullptr : it->second.Get();
}

SceneObject* PoolingManager::GetEffect(Pool<SceneObject>& pool, const std::string& tmpl, Vec2 position) {
  SceneObject* effect = pool.TakeParked();
  if (!effect) {
    effect = &World::Get().Instantiate(tmpl, Vec3(position, 0));
  } else {
    effect->NewLife();
    effect->SetPosition(Vec3(position, 0));
  }
  pool.Use(effect->Handle());
  if (GameManager* gm = Scene(); gm && gm->effectsParent) effect->SetParent(gm->effectsParent, true);
  return effect;
}

void PoolingManager::AddEffect(Pool<SceneObject>& pool, SceneObject* effect) {
  if (!effect) return;
  Scheduler::CancelAll(*effect);
  pool.Unuse(effect->Handle());
  pool.Park(effect->Handle());
  effect->SetParent(availableEffectsParent, true);
}

SceneObject* PoolingManager::GetPopEffectFromPool(Vec2 p) {
  return GetEffect(popEffects, popEffectTemplate, p);
}
void PoolingManager::AddPopEffectIntoPool(SceneObject* e) { AddEffect(popEffects, e); }
SceneObject* PoolingManager::GetChainEffectFromPool(Vec2 p) {
  return GetEffect(chainEffects, chainEffectTemplate, p);
}
void PoolingManager::AddChainEffectIntoPool(SceneObject* e) { AddEffect(chainEffects, e); }
SceneObject* PoolingManager::GetExplosionEffectFromPool(Vec2 p) {
  return GetEffect(explosionEffects, explosionEffectTemplate, p);
}
void PoolingManager::AddExplosionEffectIntoPool(SceneObject* e) { AddEffect(explosionEffects, e); }

void PoolingManager::AddAllContentsIntoPool() {
  bubbles.ReturnAll([this](Bubble* b) { AddBubbleIntoPool(b); });
  InPlayChanged();
  explosiveBubbles.ReturnAll([this](ExplosiveBubble* b) { AddExplosiveBubbleIntoPool(b); });
  InPlayChanged();
  chainPieces.ReturnAll([this](SceneObject* p) { AddChainPieceIntoPool(p); });
  padlocks.ReturnAll([this](Padlock* p) { AddPadlockIntoPool(p); });
  popEffects.ReturnAll([this](SceneObject* e) { AddPopEffectIntoPool(e); });
  explosionEffects.ReturnAll([this](SceneObject* e) { AddExplosionEffectIntoPool(e); });
  dropObjects.ReturnAll([this](DropObject* d) { AddDropObjectIntoPool(d); });
  Pool<Bubble>::PruneDead(bubbles.available);
  Pool<ExplosiveBubble>::PruneDead(explosiveBubbles.available);
  Pool<DropObject>::PruneDead(dropObjects.available);
  Pool<SceneObject>::PruneDead(popEffects.available);
  Pool<SceneObject>::PruneDead(explosionEffects.available);
  Pool<SceneObject>::PruneDead(chainEffects.inUse);
  Pool<SceneObject>::PruneDead(chainEffects.available);
}

Result<void> PoolingManager::CheckBooks() const {
  const std::vector<std::string> faults = AuditBooks(BooksMoment::DuringPlay);
  if (faults.empty()) return {};
  std::string why;
  for (const std::string& f : faults) why += (why.empty() ? "" : "; ") + f;
  return Fail(why);
}

std::vector<std::string> PoolingManager::AuditBooks(BooksMoment moment) const {
  std::vector<std::string> faults;
  const bool all = moment == BooksMoment::AllReturned;
  for (const PoolBase* pool : books_) pool->Audit(faults, all);
  AuditBubbles(faults);
  return faults;
}

void PoolingManager::CheckBalance(BooksMoment moment) const {
  if constexpr (kChecksOn) {
    ++SessionStats::Get().balanceChecks;
    const std::vector<std::string> faults = AuditBooks(moment);
    if (faults.empty()) return;
    std::string detail =
        moment == BooksMoment::AllReturned ? "after the pools took everything back" : "at the end of a play";
    for (const std::string& f : faults) detail += "\n  " + f;
    FIZZ_CHECK(faults.empty(), detail);
  }
}

}  // namespace fw
