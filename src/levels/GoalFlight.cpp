/*
 * Measures a flight from a node to its goal's node, then animates the shrink on the way and the
 * pulse on arrival.
 */
#include "levels/GoalFlight.h"

#include "platform/Render.h"

namespace fw {

GoalFlight GoalFlight::To(const SceneObject& node, SceneObject& t) {
  GoalFlight f;
  f.target = t.Handle();
  f.restScale = t.LocalScale();
  if (auto* tt = t.Get<TargetTransform>()) f.restScale = Vec3(tt->originalScale, 0);
  const Vec2 here = node.Position().xy();
  f.to = WorldPointOf(t);
  // Time grows with distance: 10 units take 0.5 s, and Shrink then waits 0.25 s.
  f.duration = Distance(f.to, here) * kSecondsPerUnit;
  return f;
}

void GoalFlight::Shrink(SceneObject& node) const {
  Tweens::Scale(node, Vec3{kEndScale, kEndScale, 0}, duration * 0.5f).WithDelay(duration * 0.5f);
}

void GoalFlight::Pulse(SceneObject& target, Vec3 restScale) {
  // A pulse cut short leaves the target enlarged, so the scale is reset before the next one.
  Tweens::Kill(target);
  target.SetLocalScale(restScale);
  Tweens::Scale(target, restScale * kPulseScale, kPulseSeconds).WithLoops(2, LoopType::Yoyo);
}

}  // namespace fw
