// The flight of whatever a goal counts (a popped bubble, a landed drop object) into the node
// that shows the goal: a move that eases in past the target, a shrink over its second half,
// and on arrival the target's pulse. The callers keep their own order of the move, the score
// broadcast and the shrink, which seeded play shows.
#pragma once

#include "levels/TargetTransform.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace fw {

struct GoalFlight {
  static constexpr float kSecondsPerUnit = 0.05f;
  static constexpr float kEndScale = 0.75f;
  static constexpr float kPulseScale = 1.25f;
  static constexpr float kPulseSeconds = 0.05f;

  ObjRef target;
  Vec3 restScale{};  // the target's own scale, where each pulse starts and ends
  Vec2 to{};
  float duration = 0;

  // The flight of `node` from where it is now to `target`'s node, which must exist.
  static GoalFlight To(const SceneObject& node, SceneObject& target);

  // The move; on arrival `landed` runs first, then the target pulses (if it is still there:
  // a padlock bursts with its chain).
  template <class Landed>
  void Move(SceneObject& node, Landed landed) const {
    Tweens::Move(node, Vec3(to, 0), duration)
        .WithEase(Ease::InBack)
        .OnComplete([landed, target = target, rest = restScale] {
          landed();
          if (SceneObject* t = target.Get()) Pulse(*t, rest);
        });
  }
  // The shrink over the second half of the flight.
  void Shrink(SceneObject& node) const;
  // Makes the target pulse once from its resting scale (an arrival).
  static void Pulse(SceneObject& target, Vec3 restScale);
};

}  // namespace fw
