// The primary pointer: the mouse or the first finger in a window, scripted taps headless.
// Transitions are queued and handed out one per frame, so a press and its release that land
// in the same frame are seen in two frames and no tap is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Math.h"

namespace fw {

// A press, a release or a move of the held pointer (down, and down already) as the game saw
// it: what a replay records and plays back.
struct PointerTransition {
  uint64_t frame = 0;  // Time::frameCount of the frame
  bool down = false;
  Vec2 screen;
};

class Pointer {
 public:
  static bool WentDown();  // pressed in this frame
  static bool WentUp();    // released in this frame
  static bool Held();
  static Vec2 ScreenPosition();  // pixels, (0,0) top left

  static void QueuePress(Vec2 screen);
  static void QueueRelease(Vec2 screen);
  static void QueueMove(Vec2 screen);
  // A whole tap: press now, release in a later frame.
  static void QueueTap(Vec2 screen) {
    QueuePress(screen);
    QueueRelease(screen);
  }

  // Wheel notches since the last frame (positive: away from the player, which scrolls up).
  static float Wheel();
  static void QueueWheel(float notches);

  static void BeginFrame();  // engine: take at most one transition off the queue
  static bool QueueEmpty();
  static void Reset();

  // Recording: sees every transition the game sees, and every frame's move of the held
  // pointer, whoever queued it (a person, the autoplay player, a scripted tap). Null stops it.
  static void SetObserver(std::function<void(const PointerTransition&)> observer);
  // Playback: from now on the transitions come from the script, each at its frame, and
  // everything queued is dropped, so only the recorded play reaches the game.
  static void SetScript(std::vector<PointerTransition> script);
  // Whether a run is being recorded or played back. A replay keeps the pointer's presses,
  // releases and drags only, so then the wheel gives nothing and the game answers no key of
  // its own.
  static bool RecordedOrReplayed();
};

// The few keys the window answers to: those of a replay being watched, and Esc, which pauses
// the game. Presses are counted between takes, so a quick tap between two frames is not lost.
enum class Key { Space, Period, Right, F, Tab, Escape };
inline constexpr size_t kKeyCount = 6;

class Keyboard {
 public:
  static bool TakePress(Key key);  // pressed since the last take
  static bool Held(Key key);
  static void Set(Key key, bool down);  // engine: from the window's key events
  static void Reset();
};

}  // namespace fw
