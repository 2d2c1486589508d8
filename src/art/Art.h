// The game's art, painted by code into the sprite library at start-up: bubbles, explosives and
// their arrows, particles, chains, padlocks, the drop treasure, and the UI pieces.
#pragma once

#include <array>

#include "platform/Math.h"

namespace fw {

// The shape painted on a bubble colour so that colour is never its only cue. Each keeps its
// look when the bubble rolls: nothing that a turn makes into another (a square and a diamond).
enum class ColourMark { Star, Heart, Square, Ring, Moon };

struct BubbleColourArt {
  const char* sprite;  // "bubble_yellow" ...
  Color hue;           // the glass's colour as it is painted
  Color deep;          // its shadowed side, and the mark's outline
  ColourMark mark;
};
// The five bubble colours in the order of the bubble kinds (yellow, red, blue, green, pink).
const std::array<BubbleColourArt, 5>& BubbleColours();

// Registers every named sprite (see Art.cpp for the list). Safe to call again: the sprites are
// repainted under the same ids.
void RegisterGameArt();

// Paints the five bubbles again, each with its mark or without; the goal icons that show a
// bubble follow. Does nothing when the bubbles already look so.
void PaintColourMarks(bool on);

}  // namespace fw
