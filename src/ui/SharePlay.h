// The game-over panel's share button after a win. The game knows nothing of links: the app
// says whether this run can make one of the play just won (it records, from a start it can
// give again) and makes it when the button is pressed.
#pragma once

#include <functional>

namespace fw {

class SharePlay {
 public:
  // Both empty: nothing is offered.
  static void SetHandler(std::function<bool()> available, std::function<void()> share);
  static bool Available();
  static void Share();
};

}  // namespace fw
