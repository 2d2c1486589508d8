// Builds the loading curtain: a canvas kept across scene loads that carries the loading
// manager, its clouds and their closed and open poses.
#pragma once

#include "ui/LoadingManager.h"

namespace fw {

// Builds the curtain, open (clouds out of view at both sides), and returns the loading manager
// in charge. Called by a scene that already has one, the new curtain removes itself and the
// existing manager is returned. Within an enclosing build (a scene builder) the new manager
// takes charge when that build ends.
LoadingManager& BuildCurtain();

}  // namespace fw
