// What the tips read of the game scene: the groups on the board, the colours the goals still
// wait for, the padlock and the treasure in play, and from these the group a tip or the idle
// hint points at (TipController's TargetGroup, HintGroup and FindTarget live beside these).
#pragma once

#include <optional>
#include <vector>

#include "board/BubbleController.h"
#include "content/Tip.h"
#include "platform/Math.h"
#include "platform/Scene.h"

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

// What a read of a group saw: its members in the order Members gives them and, for each, the
// other bubbles of the group's kind that its query found. The order of the members follows
// from the first and these alone (a query gives its colliders in creation order), so while
// every member's query would find the same bubbles, a read gives the same group.
struct GroupRead {
  Ref<Bubble> start;
  BubbleType type = BubbleType::Blue;
  std::vector<Ref<Bubble>> members;
  std::vector<size_t> nearEnd;  // each member's share of `near` ends here
  std::vector<const Bubble*> near;
  std::vector<const Bubble*> candidates;  // room for StillReads
  std::vector<Collider*> found;
  bool valid = false;
};

// The group again, from its first bubble: the same search the tap would make. With `read`,
// what it saw is kept there.
std::vector<Bubble*> Members(const Sight& s, const Group& group, GroupRead* read = nullptr);
// Whether Members from the same first bubble would see what `read` saw, and so give the same
// members in the same order: each member's circle asked of every bubble of the kind near the
// group.
bool StillReads(const Sight& s, GroupRead& read);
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
