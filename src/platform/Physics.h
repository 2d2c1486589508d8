// The physics components and the world, for callers that use several of them. No Box2D header
// is seen from here: the b2World stays inside the physics files (see PhysicsProbe.h for the
// benchmarks' only way in).
#pragma once

#include "platform/Collider.h"
#include "platform/Joints.h"
#include "platform/PhysicsLayer.h"
#include "platform/PhysicsWorld.h"
#include "platform/RigidBody.h"
