#include "ui/TipSight.h"

#include <algorithm>
#include <set>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "levels/Goal.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "obstacles/DropObject.h"
#include "obstacles/Padlock.h"
#include "platform/Physics.h"
#include "pool/PoolingManager.h"
#include "ui/TipController.h"

namespace fw {
namespace tips {

Sight Look(const TipController& tc) {
  return {tc.gameManager, tc.gameManager ? tc.gameManager->levelManager : nullptr, tc.pool};
}

std::vector<Bubble*> Members(const Sight& s, const Group& group) {
  std::vector<Bubble*> members;
  PoolingManager* pool = s.pool;
  if (!pool || !group.tapped) return members;
  // The guide reads its lit group again a few times a second while the heap moves: a group is
  // a handful of bubbles, so the ones seen are looked for in a list of them, without a tree
  // made for each read.
  std::vector<Bubble*> stack{group.tapped};
  std::vector<Bubble*> seen{group.tapped};
  std::vector<Collider*> found;
  const LayerMask mask = s.gm->bubbleController->bubbleLayer;
  while (!stack.empty()) {
    Bubble* b = stack.back();
    stack.pop_back();
    members.push_back(b);
    found.clear();
    Physics::OverlapCircle(b->Object().Position().xy(), Bubble::kNeighbourRadius, mask, found);
    for (Collider* c : found) {
      Bubble* n = pool->GetBubble(c->Object().Id());
      if (!n || n->type != group.type || n->IsExplosive() ||
          std::find(seen.begin(), seen.end(), n) != seen.end())
        continue;
      seen.push_back(n);
      stack.push_back(n);
    }
  }
  return members;
}

Padlock* PadlockInPlay(const Sight& s) {
  const LevelManager* lm = s.lm;
  const Map* map = lm ? lm->GetMap(lm->CurrentMapIndex()) : nullptr;
  if (!map) return nullptr;
  for (Chain* chain : map->GetChains())
    if (Padlock* p = chain ? chain->GetLinkedPadlock() : nullptr;
        p && !p->IsUnlocked() && p->Object().ActiveInHierarchy())
      return p;
  return nullptr;
}

bool OnBoard(const Bubble* b) {
  return b && b->Object().ActiveInHierarchy() && b->bubbleCollider && b->bubbleCollider->Enabled();
}

std::optional<Vec2> TopOf(const std::vector<const Bubble*>& group) {
  std::optional<Vec2> top;
  for (const Bubble* b : group)
    if (const Vec2 p = b->Object().Position().xy(); !top || p.y > top->y) top = p;
  return top;
}

namespace {

constexpr float kFuseReach = 2.2f;  // world units from a merge's bubble to an explosive one

std::vector<Group> Groups(const Sight& s) {
  std::vector<Group> groups;
  if (s.gm && s.gm->bubbleController) s.gm->bubbleController->FindGroups(groups);
  // Largest first; among equals the one found first, so the choice is the same every time.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.size > b.size; });
  return groups;
}

std::optional<Vec2> AnyDropObject(const Sight& s) {
  if (!s.pool) return std::nullopt;
  for (const Ref<DropObject>& ref : s.pool->DropObjects())
    if (DropObject* d = ref.Get(); d && d->Object().ActiveInHierarchy()) return d->Object().Position().xy();
  return std::nullopt;
}

// The colours some goal still waits for: the level's (unless only the padlocks are asked) and
// those of the padlocks in play.
std::set<BubbleType> WantedColours(const Sight& s, bool levelGoals = true) {
  std::set<BubbleType> wanted;
  const LevelManager* lm = s.lm;
  if (!lm || !lm->CurrentLevel()) return wanted;
  auto add = [&](const GoalList& goals) {
    for (const auto& goal : goals)
      if (goal && !goal->IsCompleted() && goal->score > 0 && static_cast<int>(goal->type) < 100)
        wanted.insert(BubbleTypeFromGoalType(goal->type));
  };
  if (levelGoals) add(lm->CurrentLevel()->GetGoals());
  if (const Map* map = lm->GetMap(lm->CurrentMapIndex()))
    for (Chain* chain : map->GetChains())
      if (Padlock* p = chain ? chain->GetLinkedPadlock() : nullptr; p && !p->IsUnlocked()) add(p->GetGoals());
  return wanted;
}

// The largest group of at least `atLeast` of a colour in `colours` (any colour when empty).
std::vector<Bubble*> LargestGroup(const Sight& s, int atLeast, const std::set<BubbleType>& colours) {
  for (const Group& g : Groups(s))
    if (g.size >= atLeast && g.tapped && (colours.empty() || colours.count(g.type))) return Members(s, g);
  return {};
}

// A group the goals ask for where there is one, else any: the move taught is a move worth making.
std::vector<Bubble*> WantedGroup(const Sight& s, int atLeast, const std::set<BubbleType>& wanted) {
  std::vector<Bubble*> group;
  if (!wanted.empty()) group = LargestGroup(s, atLeast, wanted);
  if (group.empty()) group = LargestGroup(s, atLeast, {});
  return group;
}

// An explosive bubble on the board, one of a kind a goal counts first, then one touching another
// (two that touch fuse), then any.
Bubble* ExplosiveOnBoard(const Sight& s) {
  if (!s.pool) return nullptr;
  std::vector<Bubble*> all;
  for (const Ref<ExplosiveBubble>& ref : s.pool->ExplosiveBubbles())
    if (ExplosiveBubble* e = ref.Get(); OnBoard(e)) all.push_back(e);
  if (all.empty()) return nullptr;
  LevelManager* lm = s.lm;
  for (Bubble* e : all)
    if (lm && lm->GetRegisteredGoalListenerTransform(GameManager::GetGoalTypeFromBubbleType(e->type)))
      return e;
  for (Bubble* e : all)
    for (Bubble* other : all)
      if (other != e && Distance(e->Object().Position().xy(), other->Object().Position().xy()) <
                            2 * Bubble::kNeighbourRadius)
        return e;
  return all.front();
}

}  // namespace

std::vector<Bubble*> HintGroup(const Sight& s) {
  const std::vector<Group> groups = Groups(s);
  const std::set<BubbleType> wanted = WantedColours(s);
  const Group* best = nullptr;
  for (const Group& g : groups)
    if (g.size >= 2 && wanted.count(g.type)) {
      best = &g;
      break;
    }
  if (!best && !groups.empty() && groups.front().size >= 2) best = &groups.front();
  if (!best || !best->tapped) return {};
  return Members(s, *best);
}

std::vector<Bubble*> TargetGroup(const Sight& s, TipTarget target) {
  constexpr int kMergeGroup = TipController::kMergeGroup;
  switch (target) {
    case TipTarget::Group:
      break;
    case TipTarget::BigGroup: {
      std::vector<Bubble*> big = WantedGroup(s, kMergeGroup, WantedColours(s));
      if (!big.empty()) return big;
      break;
    }
    case TipTarget::Explosive: {
      // The tip is about a tap on an explosive bubble: it waits until one is on the board.
      if (Bubble* e = ExplosiveOnBoard(s)) return {e};
      return {};
    }
    case TipTarget::Fuse: {
      // The merge whose new explosive bubble lands touching one already there: the group of
      // four or more with a bubble nearest an explosive bubble, and that bubble first (the
      // fingertip goes on it, and the new bubble takes the tapped one's place).
      std::vector<Bubble*> explosives;
      if (s.pool)
        for (const Ref<ExplosiveBubble>& ref : s.pool->ExplosiveBubbles())
          if (ExplosiveBubble* e = ref.Get(); OnBoard(e)) explosives.push_back(e);
      std::vector<Bubble*> best;
      float nearest = kFuseReach;
      for (const Group& g : Groups(s)) {
        if (g.size < kMergeGroup || !g.tapped) continue;
        std::vector<Bubble*> members = Members(s, g);
        for (size_t i = 0; i < members.size(); ++i)
          for (const Bubble* e : explosives)
            if (const float d = Distance(members[i]->Object().Position().xy(), e->Object().Position().xy());
                d < nearest) {
              nearest = d;
              std::swap(members[0], members[i]);
              best = members;
            }
      }
      return best;  // none yet: the tip waits for an explosive bubble with a merge beside it
    }
    case TipTarget::Padlock: {
      std::vector<Bubble*> forPadlock = LargestGroup(s, 2, WantedColours(s, false));
      if (!forPadlock.empty()) return forPadlock;
      break;
    }
    case TipTarget::Treasure: {
      // The group right under the treasure: taking it away lets the treasure down.
      const std::optional<Vec2> treasure = AnyDropObject(s);
      if (!treasure) break;
      std::vector<Bubble*> best;
      float nearest = 0;
      for (const Group& g : Groups(s)) {
        if (g.size < 2 || !g.tapped) continue;
        for (Bubble* b : Members(s, g)) {
          const Vec2 p = b->Object().Position().xy();
          if (p.y > treasure->y) continue;
          const float d = Distance(p, *treasure);
          if (best.empty() || d < nearest) {
            nearest = d;
            best = Members(s, g);
          }
        }
      }
      if (!best.empty()) return best;
      break;
    }
  }
  return WantedGroup(s, 2, WantedColours(s));
}

}  // namespace tips

std::vector<Bubble*> TipController::HintGroup() const { return tips::HintGroup(tips::Look(*this)); }

std::vector<Bubble*> TipController::TargetGroup(TipTarget target) const {
  return tips::TargetGroup(tips::Look(*this), target);
}

std::optional<Vec2> TipController::FindTarget(TipTarget target) const {
  const std::vector<Bubble*> group = TargetGroup(target);
  if (target == TipTarget::Fuse && !group.empty()) return group.front()->Object().Position().xy();
  return tips::TopOf({group.begin(), group.end()});
}

}  // namespace fw
