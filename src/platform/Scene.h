// Scene objects: a tree of named nodes with a transform, an active flag, a physics layer and
// components. The world owns every object; everybody else holds an ObjRef or a Ref<T>, which
// turn empty when the object is destroyed (an index plus a generation, never a dangling
// pointer). Object ids are unique within the process and never reused.
//
// A handle names one life of an object. A pool that hands a parked object out again gives it
// a new life (NewLife): handles to the earlier life turn empty, and every delayed call,
// scheduled call, tween and routine that the earlier life owned is dropped without running,
// exactly as if the object had been destroyed and made anew, while it keeps its object id,
// components and place in the scene. The engine's own books (the frame lists, physics) follow
// the object through its lives.
//
// One header for the whole scene: handles (Handle.h), components (Component.h), objects
// (SceneObject.h), the world that owns them (World.h) and loading scenes by name
// (SceneLoading.h).
#pragma once

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/SceneLoading.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
