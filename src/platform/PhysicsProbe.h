// For the benchmarks only (bench/ includes it; the game and its tests never do): the Box2D
// world behind the physics components, to time its bare step and to copy its bodies, and a
// function called around every step. Nothing here takes part in the at-rest bookkeeping: a
// benchmark that changes the world through it must put it back as it was.
#pragma once

class b2World;

namespace fw::PhysicsProbe {

// nullptr before the first body.
b2World* NativeWorld();
// Called with the world right before (false) and right after (true) every Box2D step; a frame
// whose step is left out (the world at rest) calls it not at all.
using StepObserver = void (*)(b2World* world, bool afterStep);
void SetStepObserver(StepObserver observer);

}  // namespace fw::PhysicsProbe
