// The splash screen's controller: schedules the reminders, fades the logo in and, two seconds
// after it starts, hands over to the game scene through the loading curtain.
#pragma once

#include <functional>

#include "platform/Scene.h"

namespace fw {

class LoadingManager;
class UIImage;

class Splash : public Component {
 public:
  static constexpr float kLogoFadeSeconds = 1.0f;
  static constexpr float kLoadSceneDelay = 2.0f;

  Ref<UIImage> logo;
  // The curtain the game scene is loaded behind; kept across loads.
  Ref<LoadingManager> curtain;
  // Schedules the reminder notifications; set by the scene.
  std::function<void()> scheduleReminders;

  void Start() override;
  // Runs as the scheduled call "LoadScene".
  void LoadScene();
};

}  // namespace fw
