// Builds the splash scene: the loading curtain (kept for the rest of the app), a background,
// the logo that fades in, the game's name, and the `Splash` controller.
#pragma once

#include <functional>

#include "ui/Splash.h"

namespace fw {

// `scheduleReminders` runs when the splash starts (the reminder notifications).
Splash& BuildSplashScene(std::function<void()> scheduleReminders);

}  // namespace fw
