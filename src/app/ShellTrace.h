// What the shell is showing, as tests and the docs' pictures need it: one line on standard
// error whenever the screen, the level, the moves or a button's place change (--trace-state), and the showcase
// that walks to the level map, the pause panel, its settings card or a win and then quits (--showcase).
#pragma once

#include <string>

#include "platform/Scene.h"

namespace fw {

// "loading", "start", "playing", "paused", "map", "card", "won", "lost", or "none".
std::string CurrentScreen();

// The line: "state: screen=playing level=2 frontier=3 moves=17 settled=1 clouds=0 tip=pop t=12.35
// buttons=Name@x,y;... group=x,y", positions in window pixels; group is a bubble whose tap
// pops two or more (playing only).
std::string StateLine();

class ShellTracer : public Component {
 public:
  void Update() override;

 private:
  std::string lastKey_;
};

class Showcase : public Component {
 public:
  explicit Showcase(std::string what) : what_(std::move(what)) {}
  void Update() override;

 private:
  std::string what_;
  static constexpr double kPlayBeforePause = 9;  // game seconds of play before the pause
  double since_ = -1;                            // real time at which the goal was reached
  double playingSince_ = -1;
  bool opened_ = false;
};

}  // namespace fw
