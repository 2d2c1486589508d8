// A first-play tip as tips.json writes it down: on the level that brings in an idea, a one-line
// card and a hand pointing at what to tap, shown once per player.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// What the hand points at when the tip comes up.
enum class TipTarget {
  Group,      // the largest group of two or more
  BigGroup,   // a group large enough to merge, else the largest group
  Explosive,  // an explosive bubble
  Fuse,       // a group large enough to merge right beside an explosive bubble
  Padlock,    // the padlock being worked on
  Treasure,   // a drop object
};

std::optional<TipTarget> TipTargetFromName(std::string_view name);

// The card a tip is drawn on, in canvas pixels: the content check measures a tip's text with
// the card's own font and size, so what passes the check fits the card as it is drawn.
struct TipCard {
  static constexpr float kWidth = 532;
  static constexpr float kHeight = 62;
  static constexpr float kFontSize = 20;
  static constexpr bool kBold = true;
  // The text stays clear of the card's round ends.
  static constexpr float kMaxTextWidth = kWidth - kHeight;
};

struct AuthoredTip {
  std::string id;  // remembered in the player's tips file once shown
  int level = 1;
  std::string text;
  TipTarget point = TipTarget::Group;
};

}  // namespace fw
