// The score broadcast: every popped bubble and landed drop object announces its goal type
// here, and every goal of the level being played hears it (an observer list). The level
// manager owns one as its `UpdateScores`; the level copy subscribes its goals to it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/InlineVector.h"

namespace fw {

class ScoreBroadcast {
 public:
  using Callback = std::function<void(GoalType type, float updateUIDelay)>;

  // Appended at the end: callbacks hear a broadcast in the order they subscribed.
  void Subscribe(Callback callback) {
    if (callback) callbacks_.push_back(std::make_shared<const Callback>(std::move(callback)));
  }

  // Calls every callback synchronously, in subscription order. The list is taken as it was
  // when the broadcast began, so a callback that subscribes another one cannot disturb the
  // iteration; the newcomer hears the next broadcast. Nothing happens when nobody listens.
  void Invoke(GoalType type, float updateUIDelay) const {
    if (callbacks_.empty()) return;
    // Shared, so that this copy on every pop copies no callback.
    const InlineVector<std::shared_ptr<const Callback>, 8> snapshot(callbacks_.begin(), callbacks_.end());
    for (size_t i = 0; i < snapshot.size(); ++i) (*snapshot[i])(type, updateUIDelay);
  }
  void operator()(GoalType type, float updateUIDelay) const { Invoke(type, updateUIDelay); }

  size_t Count() const { return callbacks_.size(); }
  bool Empty() const { return callbacks_.empty(); }
  void Clear() { callbacks_.clear(); }

 private:
  std::vector<std::shared_ptr<const Callback>> callbacks_;
};

}  // namespace fw
