// Scenes by name: the builders, and loading one at once or over a few frames.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace fw {

// Asynchronous scene loading with held activation.
struct AsyncLoad {
  float progress = 0;
  bool isDone = false;
  bool activationAllowed = true;
};

class Scenes {
 public:
  using BuildFn = std::function<void()>;
  static void Register(std::string name, BuildFn build);
  // Replaces the current scene at once (start of the app, tests).
  static void Load(const std::string& name);
  // Starts an asynchronous load. Progress rises over a few frames and stops at 0.9 until
  // activation is allowed; the next frame then swaps the scene and reports done.
  static std::shared_ptr<AsyncLoad> LoadAsync(const std::string& name);
  static const std::string& ActiveName();
  static bool Exists(const std::string& name);
  static int LoadsCompleted();
  // Engine: advances a pending load by one frame.
  static void Advance();
  static void Reset();
};

}  // namespace fw
