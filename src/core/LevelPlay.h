// The play of a level that is running: the level's copy and the map in play, the bag of kinds
// still to pour, its moves and their limit, whether it is decided, and what it tells the board
// and the HUD. The game manager owns it and raises its events; the scene's builder hands it to
// the controllers, which listen instead of being called, and its level to the level manager.
#pragma once

#include <vector>

#include "content/Vocabulary.h"
#include "levels/LevelInPlay.h"
#include "levels/Listeners.h"

namespace fw {

class Collider;
class LevelData;

// How a play ended: won or lost, and for a win its stars, its score and the level's best score
// with it (all 0 for a loss).
struct PlayResult {
  bool won = false;
  int stars = 0;
  int score = 0;
  int bestScore = 0;
};

class LevelPlay {
 public:
  LevelInPlay level;
  // The kinds still to pour, drawn without replacement; refilled from the map in play's recipe.
  std::vector<BubbleType> bag;
  int moveLimit = 0;
  int movesLeft = 0;
  bool finished = false;  // decided, won or lost, once

  // The level is chosen and its copy made, just before its maps are laid out: the level's
  // copy and the player's number for it.
  Listeners<const LevelData&, int> levelChosen;
  // The first play past the last level: the card that says so, with the number of levels.
  Listeners<int> allLevelsCardWanted;
  // The maps are laid out: the board fills.
  Listeners<> started;
  // A tap took a move.
  Listeners<> movesChanged;
  // A tap landed on something of the pick layer (see InputManager).
  Listeners<Collider&> picked;
  // Decided, once: how it ended (see PlayResult).
  Listeners<const PlayResult&> ended;
};

}  // namespace fw
