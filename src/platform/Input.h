// The primary pointer: the mouse or the first finger in a window, scripted taps headless.
// Transitions are queued and handed out one per frame, so a press and its release that land
// in the same frame are seen in two frames and no tap is lost.
#pragma once

#include "platform/Math.h"

namespace fw {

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
  static void QueueTap(Vec2 screen) { QueuePress(screen); QueueRelease(screen); }

  // Wheel notches since the last frame (positive: away from the player, which scrolls up).
  static float Wheel();
  static void QueueWheel(float notches);

  static void BeginFrame();  // engine: take at most one transition off the queue
  static bool QueueEmpty();
  static void Reset();
};

// The few keys the game answers to, pressed in this frame.
enum class Key { Escape };

class Keyboard {
 public:
  static bool WentDown(Key key);
  static void QueueKeyDown(Key key);
  static void BeginFrame();  // engine: hand out one key press a frame
  static void Reset();
};

}  // namespace fw
