// A chain between two anchors of a map: a row of overlapping pieces held by joints, the ends
// fixed, a padlock hanging from the middle piece. It bursts from the middle outwards.
#pragma once

#include <vector>

#include "platform/Scene.h"

namespace fw {

class Padlock;

class PoolingManager;

class Chain : public Component {
 public:
  // The pools its bursting pieces take their effects from, handed over when it is built.
  Ref<PoolingManager> pool;
  static constexpr float kBurstStepSeconds = 0.1f;

  Padlock* linkedPadlock = nullptr;
  SceneObject* firstChain = nullptr;  // the start anchor, then the first piece
  SceneObject* lastChain = nullptr;   // the end anchor, then the last piece
  SceneObject* unlockChain = nullptr;
  std::vector<ObjRef> pieces;
  int unlockChainIndex = 0;

  void SetChainProperties(const std::vector<SceneObject*>& chains, Padlock* padlock);
  void Unlock();
  Padlock* GetLinkedPadlock() const;
  bool IsBuilt() const { return !pieces.empty(); }

 private:
  void ExplodePiece(ObjRef piece, float delay);
  Ref<Padlock> padlockRef_;
};

}  // namespace fw
