// The frame loop of the engine layer. One frame: pointer, scene load, Start and Update of
// components, scheduled calls and routines, tweens, one physics step with its events, and the
// end-of-frame clean-up. The window backend draws after each frame; headless draws only when
// a screenshot is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Render.h"
#include "platform/Result.h"

namespace fw {

struct EngineConfig {
  bool headless = true;
  int width = 540;
  int height = 960;
  bool mute = true;
  std::string assetsDir;  // fonts and art
  std::string title = "Fizzwhirl";
  // A recorded play keeps its window's size: the pointer's pixels mean the same all through.
  bool resizable = true;
  // Whether components hear of the window losing and gaining focus (OnAppPause). A replay being
  // played hears its recorded focus instead (Engine::SetFocusScript), never the window's.
  bool focusEvents = true;
  // Every this many frames, a line on standard error with the bodies' digest (0: none), to
  // compare the simulation of two builds frame by frame.
  int bodyDigestEvery = 0;
};

struct FrameStats {
  double physicsSeconds = 0;  // wall time of the last physics step
};

class Engine {
 public:
  // Opens the window (unless headless); a message when no display or window is available.
  static Result<void> Init(const EngineConfig& config);
  static void Shutdown();
  static const EngineConfig& Config();
  static bool Headless();

  // One fixed-step frame of simulation (no drawing).
  static void StepFrame();
  // Window: polls events (pointer, resize, close, focus). False once the window was closed.
  static bool PumpEvents();
  static void Draw();  // window only
  // The window's size when it last was not full screen (F11 toggles full screen); the
  // configured size until the window says otherwise, and in headless runs.
  static void WindowedSize(int& width, int& height);
  static Renderer* GetRenderer();
  static Result<void> Screenshot(const std::string& path);
  static const FrameStats& Stats();
  static void RequestQuit();
  static bool QuitRequested();

  // The window's focus, as the components hear it (OnAppPause): a recording listens (the frames
  // run so far and whether the window has focus now); a replay tells it from its script, each
  // change at the start of the frame after the one it came at, which is where the window's came.
  struct FocusChange {
    uint64_t frame = 0;
    bool focused = false;
  };
  static void SetFocusObserver(std::function<void(const FocusChange&)> observer);
  static void SetFocusScript(std::vector<FocusChange> script);

  // Resets every engine service to a fresh state (tests call this between cases).
  static void ResetAll();
};

}  // namespace fw
