// Resting scale of a goal target.
#include "levels/TargetTransform.h"

namespace fw {

void TargetTransform::Awake() { originalScale = Object().LocalScale().xy(); }

void TargetTransform::Start() { originalScale = Object().LocalScale().xy(); }

}  // namespace fw
