// Counters of one run of the app, read by the shell for --plays and --stats.
#pragma once

#include <cstdint>

namespace fw {

// The last play won, as its game-over panel shows it: what a challenge link claims.
struct SessionWin {
  int level = 0;  // the player's level number
  int movesLeft = 0;
  int stars = 0;
  uint64_t frame = 0;  // the frame the win was decided at
};

struct SessionStats {
  int playsEnded = 0;  // presses of the game-over panel's button
  int wins = 0;
  int losses = 0;
  int bubblesOnBoard = 0;
  int bubblesMax = 0;
  int reshuffles = 0;
  int bubblesPopped = 0;  // bubbles collected, explosive ones and those merged included
  int balanceChecks = 0;  // audits of the pools' books (debug and sanitizer builds)
  SessionWin lastWin;
  static SessionStats& Get() {
    static SessionStats s;
    return s;
  }
  void NoteBubbles(int n) {
    bubblesOnBoard = n;
    if (n > bubblesMax) bubblesMax = n;
  }
};

}  // namespace fw
