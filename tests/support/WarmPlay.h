// The heap allocations of warm play, counted the same way by the allocation tests and by the
// benchmarks' figure 4: taps through the pointer as a player makes them, on a game scene whose
// pools have grown to what the play needs. What the counting's own driver allocates (its look
// for the next tap) is left out of every count.
#pragma once

#include <vector>

namespace fw {

class Bubble;

// What the built-in player would tap, near enough: an explosive bubble when there is one, else
// the largest group; none when the board has no group of two.
Bubble* NextTap();

struct TapCounts {
  int warming = 0;                // taps made before the counted ones, to warm the pools
  std::vector<long> allocations;  // per counted tap: in its own frame and the frames after
  std::vector<long> objects;      // per counted tap: the scene objects it made
  long inTaps = 0, after = 0;     // the allocations' total, in the taps' frames and after
  long box2dStack = 0;            // of the total, what Box2D's step took past its own stack
  long Total() const { return inTaps + after; }
};

// On a game scene past its start panel. Makes the play endless (moves and goals out of
// reach), taps until `taps` taps in a row made no new scene object, then counts `taps` more,
// each with the `framesAfter` frames that follow it (flights land, explosives go off, the
// heap refills). A board without a tap ends the count early: fewer taps are counted.
TapCounts CountWarmTaps(int taps = 60, int framesAfter = 90);

struct LevelCounts {
  long allocations = 0;
  long box2dStack = 0;    // of them, what Box2D's step took past its own stack
  long untilDecided = 0;  // of them, those before the frame in which the play was won or lost
  int frames = 0;
  bool reachedGameOver = false;
};

// On a game scene just loaded, its start panel up: presses PLAY, taps each time the heap
// rests (or every few seconds), and stops `panelFrames` frames after the game-over panel
// opened (or after maxFrames). Counts the allocations of all of it.
LevelCounts CountLevelToGameOver(int panelFrames = 120, int maxFrames = 60 * 300);

// From the game-over panel: picks `level` for the next load, presses the panel's button and
// steps until the new game scene has run its first frame (the scene load). False when it
// never came.
bool PlayAgain(int level, int maxFrames = 60 * 30);

}  // namespace fw
