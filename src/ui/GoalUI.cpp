// Binding a slot to its goal and showing the goal's count.
#include "ui/GoalUI.h"

#include <string>

#include "levels/Goal.h"
#include "platform/Render.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {
GoalListener ListenerOf(GoalUI& slot) { return GoalListener::Of(slot, "UpdateScore", &GoalUI::UpdateScore); }
}  // namespace

void GoalUI::SetGoal(std::shared_ptr<Goal> newGoal) {
  goal = std::move(newGoal);
  if (!goal) return;
  if (gameUIController) UpdateImage(gameUIController->GetGoalSprite(goal->type));
  // Popped bubbles of this goal fly to this slot.
  goal->SetListener(ListenerOf(*this), Object().Handle());
  UpdateScore(goal->type, 0);
  inUse = true;
  SetActive(true);
}

void GoalUI::UpdateScore(GoalType /*type*/, float updateUIDelay) {
  // Several pops in one frame change the label once, when the last of their bubbles lands.
  CancelCall("SetScore");
  ScheduleCall("SetScore", updateUIDelay, [this] { SetScore(); });
  // A met goal needs no more news; from now on it no longer counts for the HUD.
  if (goal && goal->score == 0) goal->RemoveListener(ListenerOf(*this));
}

void GoalUI::SetScore() {
  if (goal) SetScore(goal->score);
}

void GoalUI::SetScore(int score) {
  if (score == 0) {
    if (UIImage* tick = completedImage.Get()) tick->Object().SetActive(true);
    if (UIText* text = scoreText.Get()) text->Object().SetActive(false);
    return;
  }
  if (UIText* text = scoreText.Get()) text->text = std::to_string(score);
}

void GoalUI::UpdateImage(int sprite) {
  if (UIImage* image = goalImage.Get()) {
    image->sprite = sprite;
    // Round corners are for the plain stand-in shape; a goal's own art is drawn whole.
    if (sprite >= 0) image->cornerRadius = 0;
  }
}

int GoalUI::GetSprite() const { return goalImage ? goalImage->sprite : -1; }

int GoalUI::GetScore() const { return goal ? goal->score : 0; }

void GoalUI::SetActive(bool isActive) { Object().SetActive(isActive); }

}  // namespace fw
