// The game's art, painted by code into the sprite library at start-up: bubbles, explosives and
// their arrows, particles, chains, padlocks, the drop treasure, and the UI pieces.
#pragma once

namespace fw {

// Registers every named sprite (see Art.cpp for the list). Safe to call again: the sprites are
// repainted under the same ids.
void RegisterGameArt();

}  // namespace fw
