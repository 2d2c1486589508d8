// The child's side of the playtest: a recorder, kept across scene loads, that notes how the
// one play of this process went, for the parent to read from the summary file.
#pragma once

#include <functional>
#include <vector>

#include "platform/Scene.h"

namespace fw {

// How one play went, as a child writes it to its --playtest-summary file.
struct PlaySummary {
  bool finished = false;  // the game-over panel opened
  bool won = false;
  int movesLeft = 0;
  double goalProgress = 0;  // mean over all goals (level and map) of the share met, 0..1
  double seconds = 0;       // game time from the start of the game scene to the panel (or to exit)
  int reshuffles = 0;       // boards without a move that the game reshuffled
  int stars = 0;            // the stars of a win, 0 for a play not won
};

// Kept across scene loads in a playtest child: watches the game manager and notes the play's
// start, its end and its goals.
class GameManager;

class PlayRecorder : public Component {
 public:
  // The game scene of the moment, from its builder (null outside it).
  explicit PlayRecorder(std::function<GameManager*()> scene) : scene(std::move(scene)) {}
  void Update() override;
  static const PlaySummary& Summary();

 private:
  std::function<GameManager*()> scene;
  int playObject = 0;  // object id of the game manager of the play being watched
  double startTime = 0;
  std::vector<int> targets;  // each goal's authored score, in the order Progress() walks them
};

}  // namespace fw
