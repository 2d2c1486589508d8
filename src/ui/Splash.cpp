// Splash start-up, in the order the app's start relies on.
#include "ui/Splash.h"

#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "ui/LoadingManager.h"

namespace fw {

void Splash::Start() {
  if (scheduleReminders) scheduleReminders();
  if (UIImage* image = logo.Get()) Tweens::Fade(image->Object(), 1, kLogoFadeSeconds);
  CancelCall("LoadScene");
  ScheduleCall("LoadScene", kLoadSceneDelay, [this] { LoadScene(); });
  Screen::SetNeverSleep(true);
}

void Splash::LoadScene() {
  if (LoadingManager* c = curtain.Get()) {
    c->LoadScene("Game");
    return;
  }
  // Without a curtain the game must still start.
  Log::Error("splash: no loading manager in the scene; loading \"Game\" without the curtain");
  Scenes::Load("Game");
}

}  // namespace fw
