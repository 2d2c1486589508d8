// Builds the chains of a freshly built map: pieces between the two anchors and a padlock on
// the middle piece.
#pragma once

#include <string>
#include <vector>

#include "levels/ChainLocks.h"
#include "obstacles/PadlockAssets.h"
#include "platform/Scene.h"

namespace fw {

class Chain;
class PoolingManager;

class ChainCreator : public Component, public ChainLocks {
 public:
  static constexpr float kPieceStep = 0.65f;  // neighbours overlap by 35 % of a piece
  std::string chainPiece = "ChainPiece";
  std::string padLock = "Padlock";
  std::vector<PadlockAssets> padlockAssets;
  float chainSizeX = 0;
  PoolingManager* pool = nullptr;  // handed to the chains it builds, for their bursts

  Chain* CreateChain(Chain* chain);
  const PadlockAssets& GetPadlockAsset(GoalType type) const;

  void BuildLock(Chain& chain, GoalList goals, bool isFinal, std::function<void()> opened) override;
  void ListenToGoals(Chain& chain, bool isActive) override;
};

}  // namespace fw
