// Queries of the world, private to the physics files: what a query sees and in which order.
// The game asks through Physics::OverlapCircle, OverlapBox and PointPick (PhysicsWorld.h).
#pragma once

namespace fw {

class Collider;

namespace physics {

// Results in a fixed order: by object creation, then by the collider's place on its object.
bool Before(const Collider* a, const Collider* b);

}  // namespace physics
}  // namespace fw
