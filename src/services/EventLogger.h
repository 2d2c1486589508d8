// Reports what the player does (the screen shown, a level started, completed, failed, and
// the moves left on a win) to the analytics and social services, and writes a log line for
// each. One logger serves the whole run: it survives scene loads, and one made by a later
// load stays inert.
#pragma once

#include <functional>
#include <string>

#include "platform/Scene.h"

namespace fw {

class EventLogger : public Component {
 public:
  // The first logger created; later ones never take its place.
  static Ref<EventLogger> Instance;

  // Where LogScreen finds the level of the game scene; set by the game manager. `owner`,
  // when given, is the object the provider reads from: once it is gone the provider is not
  // called.
  static void SetLevelProvider(std::function<int()> provider, ObjRef owner = {});

  void Awake() override;
  void Start() override;
  void OnAppPause(bool paused) override;

  // The active scene's name, or "Level<n>" in the game scene.
  void LogScreen();
  void LogLevelStarted(int levelIndex);
  void LogLevelCompleted(int levelIndex);
  void LogLevelMoves(int levelIndex, int movesLeft);
  void LogLevelFailed(int levelIndex);

  // A duplicate made by a later scene load: it does nothing at all.
  bool IsInert() const { return inert_; }

  // "Level" followed by the number, as every report names a level.
  static std::string LevelValue(int levelIndex);
  // Forgets the instance and the level provider (tests).
  static void Reset();

 private:
  void LogLevelEvent(const std::string& eventName, int levelIndex);

  bool inert_ = false;
};

}  // namespace fw
