// The one flood fill of the board. From a bubble it reaches every bubble of the same kind
// joined to it through touching bubbles of that kind: a bubble is reached from a member of the
// group when its collider overlaps the circle of Bubble::kNeighbourRadius around the member's
// centre. The walk is depth first in the order the queries return their colliders, which is
// the order a tap collects its bubbles in (and so the order they pop in). The tap
// (Bubble::CheckNeighbours), the controller's reading of the board and the autoplay player all
// walk with it.
#pragma once

#include <cstddef>
#include <vector>

#include "board/Bubble.h"
#include "platform/Physics.h"
#include "pool/PoolingManager.h"

namespace fw {

class GroupWalk {
 public:
  // What the walk does with a bubble of the kind that it reaches.
  enum class Enter {
    Skip,  // in the group already: the walk does not go on from it again
    Go,    // a new member: the walk goes on from it at once, before the rest of this query
    Stop,  // the walk ends here
  };

  // Walks the group of `start` (which the caller has taken as a member): `enter` is called
  // with each bubble of start's kind found next to a member, except the member itself.
  // Returns false when `enter` stopped the walk.
  template <class EnterFn>
  bool Walk(const Bubble& start, LayerMask layer, const PoolingManager& pool, EnterFn&& enter) {
    return Step(start, start.type, layer, pool, enter);
  }

 private:
  template <class EnterFn>
  bool Step(const Bubble& from, BubbleType kind, LayerMask layer, const PoolingManager& pool,
            EnterFn& enter) {
    Physics::OverlapCircle(from.Object().Position().xy(), Bubble::kNeighbourRadius, layer, query_);
    // Each step reads its own slice of `walk_`; the steps it starts add theirs behind it.
    const size_t begin = walk_.size();
    walk_.insert(walk_.end(), query_.begin(), query_.end());
    const size_t end = walk_.size();
    bool whole = true;
    for (size_t i = begin; i < end && whole; ++i) {
      Bubble* n = pool.GetBubble(walk_[i]->Object().Id());
      if (!n || n == &from || n->type != kind) continue;
      switch (enter(*n)) {
        case Enter::Skip:
          break;
        case Enter::Go:
          whole = Step(*n, kind, layer, pool, enter);
          break;
        case Enter::Stop:
          whole = false;
          break;
      }
    }
    walk_.resize(begin);
    return whole;
  }

  // Both keep their room from walk to walk.
  std::vector<Collider*> query_;
  std::vector<Collider*> walk_;
};

}  // namespace fw
