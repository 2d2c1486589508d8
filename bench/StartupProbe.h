// The bare process that the game's start-up is set against: it starts SDL and Box2D, steps
// one frame of an empty world, and ends.
#pragma once

namespace fw::bench {

int StartupBaseline();

}  // namespace fw::bench
