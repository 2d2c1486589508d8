// Tweens of node position, vertical position, scale, colour fades and rotation shakes, with
// easing, start delay, loops (restart or yoyo, counted or forever) and a completion callback.
// A tween belongs to its target object and dies with it, or with the life of it that started
// the tween (a pooled object handed out again).
#pragma once

#include <functional>

#include "platform/InlineFunction.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace fw {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
  OutElastic
};
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  Tween& WithEase(Ease e) {
    ease = e;
    return *this;
  }
  Tween& WithDelay(float seconds) {
    delay = seconds;
    return *this;
  }
  // loops: total number of cycles, -1 forever. A yoyo cycle of 2 goes out and back.
  Tween& WithLoops(int count, LoopType type = LoopType::Restart) {
    loops = count;
    loopType = type;
    return *this;
  }
  Tween& OnComplete(InlineFunction<void()> fn) {
    onComplete = std::move(fn);
    return *this;
  }
  Tween& WithClock(Clock c) {
    clock = c;
    return *this;
  }

  enum class Kind { Move, MoveY, Scale, Fade, Shake, Value };
  Kind kind = Kind::Move;
  ObjRef target;
  float duration = 0;
  float delay = 0;
  float elapsed = 0;  // time since the delay ended
  int loops = 1;
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  Clock clock = Clock::Game;
  bool started = false;
  bool alive = true;
  Vec3 from{}, to{};
  float shakeStrength = 0;
  int shakeVibrato = 10;
  float shakeRandomness = 90;
  bool shakeFadeOut = true;
  float baseRotation = 0;
  std::function<void(float)> apply;  // Value tweens
  InlineFunction<void()> onComplete;
  uint64_t serial = 0;
};

class Tweens {
 public:
  static constexpr Ease kDefaultEase = Ease::OutQuad;
  // World position (canvas position for canvas nodes).
  static Tween& Move(SceneObject& target, Vec3 to, float duration);
  static Tween& MoveY(SceneObject& target, float toY, float duration);
  static Tween& Scale(SceneObject& target, Vec3 to, float duration);
  static Tween& Scale(SceneObject& target, float to, float duration) {
    return Scale(target, Vec3{to, to, to}, duration);
  }
  // Alpha of the first Graphic component of the object.
  static Tween& Fade(SceneObject& target, float toAlpha, float duration);
  static Tween& ShakeRotation(SceneObject& target, float duration, float strength, int vibrato = 10,
                              float randomness = 90, bool fadeOut = true);
  static Tween& Value(SceneObject& owner, float from, float to, float duration,
                      std::function<void(float)> apply);
  // Kills every tween of the target; with complete, jumps them to their end and runs callbacks.
  static int Kill(const SceneObject& target, bool complete = false);
  static int CountFor(const SceneObject& target);

  static void Advance();  // engine
  // Engine: keeps spare tweens and list room for `count` more at once than run now.
  static void KeepRoom(size_t count);
  static void Reset();
  static size_t ActiveCount();
};

}  // namespace fw
