// What the level manager asks of the chains on its maps. The obstacles that make the chains
// and their padlocks fill it in; the level manager knows the chains only as places on a map.
#pragma once

#include <functional>

#include "levels/LevelData.h"

namespace fw {

class Chain;

class ChainLocks {
 public:
  virtual ~ChainLocks() = default;
  // Builds the chain and hands its padlock the goals it waits for; `opened` runs when the padlock
  // opens, after its chain bursts.
  virtual void BuildLock(Chain& chain, GoalList goals, bool isFinal, std::function<void()> opened) = 0;
  // The chain's padlock starts (or stops) hearing its goals.
  virtual void ListenToGoals(Chain& chain, bool isActive) = 0;
};

}  // namespace fw
