// Object pools for everything that comes and goes during play: bubbles, explosive bubbles,
// drop objects, effects, and (for completeness) chain pieces and padlocks. Kept across scene
// loads, so parked objects are handed out again after a reload. Each pool is a Pool (pool/Pool.h):
// its lists and books are kept here, while each kind's Get and Add live beside the kind
// (board/BubblePools.cpp, obstacles/ObstaclePools.cpp; the effects here), with the kind's own
// reset on its way out and back. Parking an object drops the calls it owns; handing it out again
// gives it a new life (SceneObject::NewLife), so nothing of its last use (a handle, a tween, a
// call, a routine) can reach the next.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/Math.h"
#include "platform/Result.h"
#include "platform/Scene.h"
#include "pool/Pool.h"

namespace fw {

class Bubble;
class GameManager;
class GameBubblesManager;
class ExplosiveBubble;
class DropObject;
class Padlock;

struct PoolingManagerDef {
  std::string dropObjectTemplate = "DropObject";
  std::string popEffectTemplate = "PopEffect";
  std::string chainEffectTemplate = "ChainEffect";
  std::string explosionEffectTemplate = "ExplosionEffect";
};

// The grid of spots around the spawn point that keeps two new objects off one centre.
constexpr unsigned kSpawnColumns = 8;
constexpr float kSpawnStepX = 0.04f;
constexpr float kSpawnStepY = 0.03f;

// Where the slot-th object handed out at the spawn point enters, relative to it: the next spot
// of a fixed cycle of kSpawnColumns x kSpawnColumns, the same for the same count.
Vec2 SpawnOffset(unsigned slot);

class PoolingManager : public Component {
 public:
  explicit PoolingManager(PoolingManagerDef def = {});
  void Awake() override;

  Bubble* GetBubbleFromPool(BubbleType type);
  void AddBubbleIntoPool(Bubble* bubble);
  ExplosiveBubble* GetExplosiveBubbleFromPool(int mergedBubbles);
  void AddExplosiveBubbleIntoPool(ExplosiveBubble* bubble);
  Bubble* GetBubble(int instanceID) const;
  DropObject* GetDropObjectFromPool();
  void AddDropObjectIntoPool(DropObject* obj);
  SceneObject* GetPopEffectFromPool(Vec2 position);
  void AddPopEffectIntoPool(SceneObject* effect);
  SceneObject* GetChainEffectFromPool(Vec2 position);
  void AddChainEffectIntoPool(SceneObject* effect);
  SceneObject* GetExplosionEffectFromPool(Vec2 position);
  void AddExplosionEffectIntoPool(SceneObject* effect);
  SceneObject* GetChainPieceFromPool(Vec2 position);
  void AddChainPieceIntoPool(SceneObject* piece);
  Padlock* GetPadlockFromPool();
  void AddPadlockIntoPool(Padlock* padlock);
  void AddAllContentsIntoPool();
  // The game scene of the moment, set by its builder: handed with what the pools give out,
  // which outlives it. Null between game scenes.
  GameManager* Scene() const { return scene.Get(); }
  Ref<GameManager> scene;
  // The bubble catalogue, kept across loads beside the pools: the templates the pools make
  // bubbles from, and what the bubbles they hand out look up their kind in.
  Ref<GameBubblesManager> catalogue;

  // The lists, to read. Only a Get puts an object in use and only an Add parks it, so every
  // object of a pool is in exactly one of its two lists, once.
  const std::vector<Ref<Bubble>>& Bubbles() const { return bubbles.inUse; }
  const std::vector<Ref<Bubble>>& AvailableBubbles() const { return bubbles.available; }
  const std::vector<Ref<ExplosiveBubble>>& ExplosiveBubbles() const { return explosiveBubbles.inUse; }
  const std::vector<Ref<ExplosiveBubble>>& ExplosiveAvailableBubbles() const {
    return explosiveBubbles.available;
  }
  const std::vector<Ref<DropObject>>& DropObjects() const { return dropObjects.inUse; }
  const std::vector<Ref<DropObject>>& AvailableDropObjects() const { return dropObjects.available; }
  const std::vector<ObjRef>& PopEffects() const { return popEffects.inUse; }
  const std::vector<ObjRef>& AvailablePopEffects() const { return popEffects.available; }
  const std::vector<ObjRef>& ChainEffects() const { return chainEffects.inUse; }
  const std::vector<ObjRef>& ExplosionEffects() const { return explosionEffects.inUse; }
  const std::vector<ObjRef>& AvailableChainEffects() const { return chainEffects.available; }
  const std::vector<ObjRef>& AvailableExplosionEffects() const { return explosionEffects.available; }

  // The books of the bubbles: what the pool made, where each one is now.
  struct Census {
    int created = 0, inUse = 0, parked = 0, dead = 0;
    int onBoard = 0, inFlight = 0;  // the bubbles in use: still on the board, or popped and flying off
  };
  Census BubbleCensus() const;
  int BubblesCreated() const { return static_cast<int>(allBubbles.size()); }
  // Whether the books balance during play; the faults, joined, when they do not.
  Result<void> CheckBooks() const;

  // When the books are read: while a play is on (objects in use anywhere), or once
  // AddAllContentsIntoPool has taken back everything of the seven pools it covers.
  enum class BooksMoment { DuringPlay, AllReturned };
  // Every fault in the books, one line each; empty when they balance. The lists keep
  // themselves straight; what the rest of the game can still get wrong is in the scene: a
  // pooled object destroyed, a bubble in use switched off, a parked one switched on or taken
  // from under the manager's parent, a bubble the pool did not make, or an object taken out
  // again after everything came back.
  std::vector<std::string> AuditBooks(BooksMoment moment) const;
  // In debug and sanitizer builds: audits, counts the check in the session's stats, and on a
  // fault prints every line and aborts. Compiled away elsewhere.
  void CheckBalance(BooksMoment moment) const;

  std::unordered_map<int, Ref<Bubble>, std::hash<int>, std::equal_to<int>,
                     StoreAllocator<std::pair<const int, Ref<Bubble>>>>
      allBubbles;
  SceneObject* availableBubblesParent = nullptr;
  SceneObject* availableChainPiecesParent = nullptr;
  SceneObject* availablePadlocksParent = nullptr;
  SceneObject* availableEffectsParent = nullptr;
  std::string dropObjectTemplate;
  std::string popEffectTemplate;
  std::string chainEffectTemplate;
  std::string explosionEffectTemplate;
  Vec3 defaultBubbleScale{0.91f, 0.91f, 0.91f};

 private:
  // Each pool is a pair of lists: in use, and parked (a queue), named for its objects.
  Pool<Bubble> bubbles{"bubbles"};
  Pool<ExplosiveBubble> explosiveBubbles{"explosive bubbles"};
  Pool<SceneObject> chainPieces{"chain pieces"};
  Pool<Padlock> padlocks{"padlocks"};
  Pool<DropObject> dropObjects{"drop objects"};
  Pool<SceneObject> popEffects{"pop effects"};
  Pool<SceneObject> explosionEffects{"explosion effects"};
  // A chain effect still playing when the scene goes is not taken back; it goes with the scene.
  Pool<SceneObject> chainEffects{"chain effects", true, false};
  // Every pool, in the order its books are read: a new pool is registered here once.
  const PoolBase* const books_[8] = {&bubbles,     &explosiveBubbles, &chainPieces,      &padlocks,
                                     &dropObjects, &popEffects,       &explosionEffects, &chainEffects};

  SceneObject* GetEffect(Pool<SceneObject>& pool, const std::string& tmpl, Vec2 position);
  void AddEffect(Pool<SceneObject>& pool, SceneObject* effect);
  void Renew(Bubble& bubble);
  // Where the next object handed out at the spawn point (the bubble controller's) enters.
  Vec3 NextSpawnPoint();
  // The bubbles' part of the books: the registry and the scene against the lists.
  void AuditBubbles(std::vector<std::string>& faults) const;
  // The lists of bubbles in play changed: what was read off the board may be stale.
  static void InPlayChanged() { SceneObject::NoteSceneChange(); }
  unsigned spawned_ = 0;  // objects handed out at the spawn point (wraps, as the cycle does), for their spot
};

}  // namespace fw
