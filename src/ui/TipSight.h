// What the tips read of the game scene: the groups on the board, the colours the goals still
// wait for, the padlock and the treasure in play, and from these the group a tip or the idle
// hint points at (TipController's TargetGroup, HintGroup and FindTarget live beside these).
#pragma once

#include <optional>
#include <vector>

#include "board/BubbleController.h"
#include "content/Tip.h"
#include "platform/Math.h"

namespace fw {

class Bubble;
class GameManager;
class LevelManager;
class Padlock;
class PoolingManager;
class TipController;

namespace tips {

using Group = BubbleController::Group;

// The scene a tip controller was wired to.
struct Sight {
  const GameManager* gm = nullptr;
  LevelManager* lm = nullptr;
  PoolingManager* pool = nullptr;
};
Sight Look(const TipController& tc);

// The group again, from its first bubble: the same search the tap would make.
std::vector<Bubble*> Members(const Sight& s, const Group& group);
// The padlock a padlock tip is about: the first still locked on the map in play.
Padlock* PadlockInPlay(const Sight& s);
// Switched on and with its collider on: a bubble of the board, not one popped and flying off.
bool OnBoard(const Bubble* b);
// The fingertip goes on the group's highest bubble: the hand then lies over the group itself.
std::optional<Vec2> TopOf(const std::vector<const Bubble*>& group);

// What TipController's HintGroup and TargetGroup give, read from `s`.
std::vector<Bubble*> HintGroup(const Sight& s);
std::vector<Bubble*> TargetGroup(const Sight& s, TipTarget target);

}  // namespace tips
}  // namespace fw
