// Counters of one run of the app, read by the shell for --plays and --stats.
#pragma once

namespace fw {

struct SessionStats {
  int playsEnded = 0;  // presses of the game-over panel's button
  int wins = 0;
  int losses = 0;
  int bubblesOnBoard = 0;
  int bubblesMax = 0;
  int reshuffles = 0;
  int bubblesPopped = 0;  // bubbles collected, explosive ones and those merged included
  int balanceChecks = 0;  // audits of the pools' books (debug and sanitizer builds)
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
