#include "obstacles/Padlock.h"

#include <algorithm>
#include <string>

#include "obstacles/Chain.h"
#include "obstacles/ChainCreator.h"
#include "progress/Settings.h"

namespace fw {

GoalListener Padlock::CheckStateListener() {
  return GoalListener::Of(*this, "CheckState", &Padlock::CheckState);
}

void Padlock::SetGoal(GoalList newGoals, bool isFinal) {
  goals = std::move(newGoals);
  if (goals.size() == 1 && !isFinal) {
    type = goals[0]->type;  // the count shows for a single goal, so the type comes first here
    SetCountText();
  } else {
    // The final padlock and one of several goals keep the template's text: what is left of
    // them is on the HUD and the start panel.
    type = GoalType::Multiple;
  }
  if (chainCreator) {
    const PadlockAssets& look = chainCreator->GetPadlockAsset(type);
    if (spriteRenderer) {
      spriteRenderer->sprite = look.GetPadlockSprite();
      spriteRenderer->color = look.tint;
    }
    if (countText) countText->color = look.GetPadlockTextColor();
    if (markRenderer) markRenderer->sprite = look.markSprite;
  }
  Update();
}

bool Padlock::ShowsMark() const {
  return markRenderer && markRenderer->sprite >= 0 && type != GoalType::Multiple && Settings::ColourMarks();
}

// The switch may change on the pause panel's settings card while the padlock hangs.
void Padlock::Update() {
  if (!markRenderer) return;
  SceneObject& mark = markRenderer->Object();
  const bool show = ShowsMark();
  if (mark.ActiveSelf() != show) mark.SetActive(show);
}

void Padlock::SetCountText() {
  if (type == GoalType::Multiple || goals.empty() || !countText) return;
  countText->text = std::to_string(std::max(0, goals[0]->score));
}

void Padlock::CheckState(GoalType, float updateUIDelay) {
  const auto done = std::count_if(goals.begin(), goals.end(), [](const auto& g) { return g->IsCompleted(); });
  CancelCall("SetCountText");
  ScheduleCall("SetCountText", updateUIDelay, [this] { SetCountText(); });
  if (static_cast<size_t>(done) < goals.size() || unlocked) return;
  for (const auto& g : goals) g->RemoveListener(CheckStateListener());
  Unlock();
  opened();
}

void Padlock::Unlock() {
  unlocked = true;
  if (linkedChain) linkedChain->Unlock();
  Object().SetActive(false);
}

void Padlock::LinkWithChain(Chain* chain, SceneObject* parent) {
  const Vec2 mid = (chain->firstChain->Position().xy() + chain->lastChain->Position().xy()) * 0.5f;
  Object().SetPosition(Vec3(mid + Vec2{0, -kHangBelow}, 0));
  Object().SetParent(parent, true);
  linkedChain = chain;
}

void Padlock::OnTakenFromPool() {
  Object().SetRotation(0);
  Object().SetActive(true);
}

void Padlock::OnReturnedToPool() { Object().SetActive(false); }

}  // namespace fw
