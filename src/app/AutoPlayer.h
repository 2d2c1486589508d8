// The built-in player: presses PLAY, waits for the heap to settle, taps the group that serves
// the goals best, and presses NEXT or RETRY, all through the same pointer a person uses.
#pragma once

#include <cstdint>
#include <random>

#include "platform/Scene.h"

namespace fw {

class AutoPlayer : public Component {
 public:
  static constexpr float kPanelPause = 0.8f;  // a person reads the panel before pressing
  static constexpr float kTapPause = 0.35f;
  static constexpr float kMaxWait = 3.0f;    // taps even if the heap never quite settles
  static constexpr float kFuseReach = 1.3f;  // a new explosive bubble this close to another touches it

  // For the pictures of the docs: stop tapping bubbles after `maxTaps` (negative: never stop),
  // and leave the game-over panel open instead of pressing its button.
  struct Limits {
    int maxTaps = -1;
    bool holdGameOver = false;
    // Plays badly on purpose: any legal tap (a group of two or more, or an explosive bubble),
    // drawn from the seeded generator, so the playtest sees what a careless player earns.
    bool careless = false;
    // Presses SHARE on the panel of each win that offers it, before NEXT.
    bool shareWins = false;
  };

  explicit AutoPlayer(uint64_t seed) : AutoPlayer(seed, Limits{}) {}
  AutoPlayer(uint64_t seed, Limits limits)
      : rng(static_cast<std::mt19937::result_type>(seed)), limits(limits) {}
  void Update() override;
  int Taps() const { return taps; }

 private:
  bool PressPanelButton();
  bool PressShareButton();
  bool TapBestBubble();
  bool TapAnyBubble();
  std::mt19937 rng;
  Limits limits;
  bool started = false;  // PLAY pressed: the next panel is the game-over one
  float waited = 0;
  bool panelWasOpen = false;
  bool shared = false;  // on the panel open now
  int taps = 0;
};

}  // namespace fw
