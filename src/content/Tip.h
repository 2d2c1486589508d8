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
  Explosive,  // an explosive bubble, else a group large enough to merge
  Padlock,    // the padlock being worked on
  Treasure,   // a drop object
};

std::optional<TipTarget> TipTargetFromName(std::string_view name);

struct AuthoredTip {
  std::string id;  // remembered in the player's tips file once shown
  int level = 1;
  std::string text;
  TipTarget point = TipTarget::Group;
};

}  // namespace fw
