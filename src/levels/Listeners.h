// A list of listeners to one event of the game: the lower part of the game raises it, the
// higher parts (the board, the HUD) subscribe when the scene is built, so that nothing low has
// to know who listens.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace fw {

template <class... Args>
class Listeners {
 public:
  using Callback = std::function<void(Args...)>;

  // Heard in the order subscribed.
  void Subscribe(Callback callback) {
    if (!callback) return;
    // While the event is heard the list must not move under the listener that runs.
    if (depth_ > 0)
      pending_.push_back(std::move(callback));
    else
      callbacks_.push_back(std::move(callback));
  }
  // Calls everyone subscribed when the event began; a listener subscribed meanwhile hears the
  // next one. Nothing happens when nobody listens.
  void operator()(Args... args) const {
    ++depth_;
    const size_t n = callbacks_.size();
    for (size_t i = 0; i < n; ++i) callbacks_[i](args...);
    if (--depth_ == 0 && !pending_.empty()) {
      for (Callback& c : pending_) callbacks_.push_back(std::move(c));
      pending_.clear();
    }
  }
  size_t Count() const { return callbacks_.size() + pending_.size(); }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    callbacks_.clear();
    pending_.clear();
  }

 private:
  mutable std::vector<Callback> callbacks_;
  mutable std::vector<Callback> pending_;
  mutable int depth_ = 0;
};

}  // namespace fw
