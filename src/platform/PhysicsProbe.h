// For the benchmarks only (bench/ includes it; the game and its tests never do): the Box2D
// world behind the physics components, to time its bare step and to copy its bodies, a
// function called around every step, and one told of every change the layer makes to the
// world. Nothing here takes part in the at-rest bookkeeping: a benchmark that changes the
// world through it must put it back as it was.
#pragma once

#include <cstdint>

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;

namespace fw::PhysicsProbe {

// nullptr before the first body.
b2World* NativeWorld();
// Called with the world right before (false) and right after (true) every Box2D step; a frame
// whose step is left out (the world at rest) calls it not at all.
using StepObserver = void (*)(b2World* world, bool afterStep);
void SetStepObserver(StepObserver observer);

// One change the layer made to its Box2D world. Box2D keeps state that no getter shows (a
// body's sleep timer, the order its broad phase hands out proxies and pairs in), so a bare
// world follows the game's step for step only when it is given the same calls in the same
// order: these are those calls, as they are made.
struct Change {
  enum Kind : uint8_t {
    WorldMade,        // world: the new world (its gravity set, sleeping allowed)
    WorldGone,        // the world and all it held are gone
    Gravity,          // x, y
    BodyMade,         // body, def: the b2BodyDef it was made from
    BodyGoing,        // body, right before Box2D destroys it with its fixtures and joints
    BodyType,         // body, value: the b2BodyType
    Transform,        // body, x, y, value: the angle in radians
    LinearVelocity,   // body, x, y
    AngularVelocity,  // body, value
    ImpulseToCenter,  // body, x, y, flag: wake
    Awake,            // body, flag
    Enabled,          // body, flag
    GravityScale,     // body, value
    LinearDamping,    // body, value
    AngularDamping,   // body, value
    FixedRotation,    // body, flag
    Bullet,           // body, flag
    MassReset,        // body: ResetMassData
    ContactsReset,    // body: ResetFriction and ResetRestitution of each of its contacts
    FixtureMade,      // body, fixture, def: the b2FixtureDef it was made from
    FixtureGoing,     // body, fixture, right before Box2D destroys it
    FixtureShape,     // fixture: its shape was changed in place (read it from the fixture)
    Friction,         // fixture, value
    Restitution,      // fixture, value
    Density,          // fixture, value
    Filter,           // fixture: its filter data was set (read it from the fixture)
    JointMade,        // joint, def: the b2JointDef (by its type) it was made from
    JointGoing,       // joint, right before Box2D destroys it
  };
  Kind kind = WorldMade;
  b2World* world = nullptr;
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;
  b2Joint* joint = nullptr;
  const void* def = nullptr;
  float x = 0, y = 0, value = 0;
  bool flag = false;
};
// Called right after each change is made (right before, for what goes). Unset, the layer
// pays one test of a pointer per change.
using ChangeObserver = void (*)(const Change& change);
void SetChangeObserver(ChangeObserver observer);

}  // namespace fw::PhysicsProbe
