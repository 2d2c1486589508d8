// Counting and listeners of a goal.
#include "levels/Goal.h"

#include <algorithm>

namespace fw {

void GoalListener::operator()(GoalType type, float updateUIDelay) const {
  if (owner_.generation != 0 && !owner_.Get()) return;
  if (fn_) fn_(type, updateUIDelay);
}

void Goal::UpdateScore(GoalType type, float updateUIDelay) {
  if (type != this->type || updateScoreUI.empty()) return;
  score = std::max(0, score - 1);
  if (score == 0) Completed();
  // Listeners often unsubscribe from inside the call (a HUD slot whose goal is met, padlocks
  // when play moves on), so they are called from a copy of the list as it stood.
  const std::vector<GoalListener> listeners = updateScoreUI;
  for (const GoalListener& listener : listeners) listener(type, updateUIDelay);
}

void Goal::SetListener(GoalListener callback, ObjRef listenerTransform) {
  if (updateScoreUI.empty()) this->listenerTransform = listenerTransform;
  updateScoreUI.push_back(std::move(callback));
}

void Goal::RemoveListener(const GoalListener& callback) {
  auto it = std::find(updateScoreUI.rbegin(), updateScoreUI.rend(), callback);
  if (it != updateScoreUI.rend()) updateScoreUI.erase(std::next(it).base());
  listenerTransform = {};
}

}  // namespace fw
