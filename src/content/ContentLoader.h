// Reads the authored content once at start-up (levels.json, maps/*.json, bubbles.json and the
// optional tips.json and difficulty.json from a content folder) and checks every rule the game relies on. Each fault becomes one line
// "content error: <file>: <where>: <what>", where is a JSON path such as
// levels[3].levelMaps[0].map; the game's inside then trusts what was loaded. What the game's rules
// can play though an author would hardly mean it (no move limit, a goal that is never met) is a
// "content warning: ..." line in the same form instead, and loads.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AuthoredLevel.h"
#include "content/Difficulty.h"
#include "content/MapTemplate.h"
#include "content/Tip.h"
#include "content/Vocabulary.h"
#include "platform/Math.h"

namespace fw {

// How a bubble kind looks: one record of the catalogue.
struct BubbleCatalogueEntry {
  BubbleType type = BubbleType::Blue;
  std::string sprite;
  Color color;
  std::string where;  // its place in bubbles.json ("bubbles[3]"), for later checks' messages
};

// Everything the content folder holds, checked; the game makes its own level data from it.
struct AuthoredContent {
  std::vector<AuthoredLevel> levels;  // in play order
  StarThresholds stars;               // the default of levels.json, which levels without their own use
  // Continuous templates in one list, Ground ones in the other, each in file-name order.
  MapTemplateList continuousMaps;
  MapTemplateList limitedMaps;
  std::map<std::string, std::shared_ptr<const MapTemplate>> maps;  // by id
  std::vector<BubbleCatalogueEntry> bubbles;                       // in authored order
  std::vector<AuthoredTip> tips;  // tips.json; none when the folder has no such file
  DifficultyBands difficulty;     // difficulty.json; the default curve alone without one
};

struct ContentLoadResult {
  AuthoredContent content;          // complete only when there are no errors
  std::vector<std::string> errors;  // one line per fault
  // "content warning: <file>: <where>: <what>": what the game takes in its own way and plays.
  std::vector<std::string> warnings;
  bool Ok() const { return errors.empty(); }
};

class ContentLoader {
 public:
  // Levels past the end of the database replay positions 15 to 29.
  static constexpr int kMinLevels = 29;
  static constexpr int kMaxLevelGoals = 4;  // goal slots on the HUD
  static constexpr int kMaxLevelNumber = 1000000;
  static constexpr int kMaxMoves = 9999;
  static constexpr int kMaxGoalScore = 9999;
  static constexpr int kMaxDropObjects = 50;     // all are released onto the board at once
  static constexpr int kMaxRecipeBubbles = 500;  // one full cycle is poured in at the start
  static constexpr int kMaxNesting = 64;
  static constexpr float kMaxCoordinate = 1000;
  static constexpr float kMinPointGap = 0.01f;  // physics cannot take shorter wall segments
  static constexpr float kMinChainLength = 0.1f;
  // One line on the tip card, where its drawn width cannot be measured (no font).
  static constexpr size_t kMaxTipCharacters = 40;
  // The camera shows at least this far above and below where it rests (the game scene's camera
  // size; taller screens show more).
  static constexpr float kMinViewHalfHeight = 8;
  static constexpr float kBubbleRadius = 0.5f;  // a little over the real one, for the wall checks

  static ContentLoadResult Load(const std::string& contentDir);

  // The highest wall straight under the spawn point (x = 0, from the top edge down), within the
  // map's bounds; none when a bubble poured in there would fall out of the map.
  static std::optional<float> FloorUnderSpawn(const MapTemplate& map);
  // Whether a wall stands on the `side` (-1 left, +1 right) of x = 0 a bubble above `floorY`,
  // so that the heap cannot roll off the floor that way.
  static bool WalledAbove(const MapTemplate& map, float floorY, float side);
};

}  // namespace fw
