// Counting and listeners of a goal.
#include "levels/Goal.h"

#include <algorithm>

#include "platform/InlineVector.h"

namespace fw {

void GoalListener::operator()(GoalType type, float updateUIDelay) const {
  if (owner_.generation != 0 && !owner_.Get()) return;
  if (call_) {
    call_(*this, type, updateUIDelay);
  } else if (fn_) {
    fn_(type, updateUIDelay);
  }
}

void Goal::UpdateScore(GoalType type, float updateUIDelay) {
  if (type != this->type || updateScoreUI.empty()) return;
  score = std::max(0, score - 1);
  if (score == 0) Completed();
  // Listeners often unsubscribe from inside the call (a HUD slot whose goal is met, padlocks
  // when play moves on), so they are called from a copy of the list as it stood.
  const InlineVector<GoalListener, kListenerRoom> listeners(updateScoreUI.begin(), updateScoreUI.end());
  for (size_t i = 0; i < listeners.size(); ++i) listeners[i](type, updateUIDelay);
}

void Goal::SetListener(GoalListener callback, ObjRef listenerTransform) {
  if (updateScoreUI.empty()) this->listenerTransform = listenerTransform;
  updateScoreUI.push_back(std::move(callback));
}

void Goal::RemoveListener(const GoalListener& callback) {
  auto it = std::find_if(updateScoreUI.rbegin(), updateScoreUI.rend(),
                         [&](const GoalListener& l) { return l == callback; });
  if (it != updateScoreUI.rend()) updateScoreUI.erase(std::next(it).base());
  listenerTransform = {};
}

}  // namespace fw
