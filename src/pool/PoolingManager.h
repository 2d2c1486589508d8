// Object pools for everything that comes and goes during play: bubbles, explosive bubbles,
// drop objects, effects, and (for completeness) chain pieces and padlocks. Kept across scene
// loads, so parked objects are handed out again after a reload. The available lists are
// queues: the object parked longest ago goes out first.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/GameTypes.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

class Bubble;
class ExplosiveBubble;
class DropObject;
class Padlock;

struct PoolingManagerDef {
  std::string dropObjectTemplate = "DropObject";
  std::string popEffectTemplate = "PopEffect";
  std::string chainEffectTemplate = "ChainEffect";
  std::string explosionEffectTemplate = "ExplosionEffect";
};

// Metres between the centres of neighbouring new bubbles: a bubble is 0.91 across.
constexpr float kSpawnPitch = 1.0f;

// Where the slot-th object handed out at the spawn point enters, relative to it, when it is the
// inFrame-th of its frame: a column across a creation area `width` wide (centred on the spawn
// point), rows upwards for a pour wider than the area. The same counts give the same place.
Vec2 SpawnOffset(unsigned slot, unsigned inFrame, float width);

class PoolingManager : public Component {
 public:
  static PoolingManager* Instance;

  explicit PoolingManager(PoolingManagerDef def = {});
  void Awake() override;
  void OnDestroy() override;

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

  // The books: every pooled object is in use or parked, never both, and nothing is lost.
  struct Census {
    int created = 0, inUse = 0, parked = 0, dead = 0, both = 0;
    int onBoard = 0, inFlight = 0;  // the bubbles in use: still on the board, or popped and flying off
    int lost = 0;                   // alive but in neither list
  };
  Census BubbleCensus() const;
  int BubblesCreated() const { return static_cast<int>(allBubbles.size()); }
  // True when the books balance during play; with the faults otherwise.
  bool CheckBooks(std::string* why) const;

  // When the books are read: while a play is on (objects in use anywhere), or once
  // AddAllContentsIntoPool has taken back everything of the seven pools it covers.
  enum class BooksMoment { DuringPlay, AllReturned };
  // Every fault in the books, one line each; empty when they balance. Reads the scene as well
  // as the lists: a bubble in use must be alive and active, a parked one switched off under
  // the manager's parent, and no bubble may exist that the pool did not make.
  std::vector<std::string> AuditBooks(BooksMoment moment) const;
  // In debug and sanitizer builds: audits, counts the check in the session's stats, and on a
  // fault prints every line and aborts. Compiled away elsewhere.
  void CheckBalance(BooksMoment moment) const;

  std::vector<Ref<Bubble>> bubbles;
  std::vector<Ref<Bubble>> availableBubbles;
  std::vector<Ref<ExplosiveBubble>> explosiveBubbles;
  std::vector<Ref<ExplosiveBubble>> explosiveAvailableBubbles;
  std::unordered_map<int, Ref<Bubble>> allBubbles;
  SceneObject* availableBubblesParent = nullptr;
  SceneObject* availableChainPiecesParent = nullptr;
  SceneObject* availablePadlocksParent = nullptr;
  SceneObject* availableEffectsParent = nullptr;
  std::vector<ObjRef> chainPieces;
  std::vector<ObjRef> availableChainPieces;
  std::vector<Ref<Padlock>> padlocks;
  std::vector<Ref<Padlock>> availablePadlocks;
  std::vector<Ref<DropObject>> dropObjects;
  std::vector<Ref<DropObject>> availableDropObjects;
  std::string dropObjectTemplate;
  std::vector<ObjRef> popEffects;
  std::vector<ObjRef> availablePopEffects;
  std::string popEffectTemplate;
  std::vector<ObjRef> chainEffects;
  std::vector<ObjRef> availableChainEffects;
  std::string chainEffectTemplate;
  std::vector<ObjRef> explosionEffects;
  std::vector<ObjRef> availableExplosionEffects;
  std::string explosionEffectTemplate;
  Vec3 defaultBubbleScale{0.91f, 0.91f, 0.91f};

 private:
  SceneObject* GetEffect(std::vector<ObjRef>& inUse, std::vector<ObjRef>& available, const std::string& tmpl,
                         Vec2 position);
  void AddEffect(std::vector<ObjRef>& inUse, std::vector<ObjRef>& available, SceneObject* effect);
  bool serving_ = false;
  unsigned SpawnedThisFrame();
  unsigned spawned_ = 0;  // objects handed out at the spawn point (wraps harmlessly), for their column
  uint64_t spawnFrame_ = ~uint64_t{0};
  unsigned spawnedThisFrame_ = 0;  // for their row
};

}  // namespace fw
