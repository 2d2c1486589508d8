// The game's content for a run: the checked content folder made into the level database, the
// map lists and the bubble catalogue that the scenes and templates are built from.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentLoader.h"
#include "levels/LevelDatabase.h"
#include "levels/MapDatabase.h"
#include "platform/Result.h"

namespace fw {

struct Content {
  LevelDatabase levelDatabase;
  MapDatabase mapDatabase;
  std::map<std::string, std::shared_ptr<const MapTemplate>> maps;  // by id
  std::vector<BubbleCatalogueEntry> bubbles;                       // in authored order
  std::vector<AuthoredTip> tips;                                   // the first-play tips
  DifficultyBands difficulty;                                      // the bands of the playtest

  static Content From(AuthoredContent authored);
};

struct GameContentLoad {
  Content content;                    // complete only when there are no errors
  std::vector<std::string> errors;    // the content loader's lines, one per fault
  std::vector<std::string> warnings;  // what the game takes in its own way and plays
  bool Ok() const { return errors.empty(); }
};

// Reads and checks the folder (ContentLoader::Load) and, when it has no faults, makes the
// game's content of it.
GameContentLoad LoadGameContent(const std::string& contentDir);

// Every name the content uses that is defined only once the game is set up: the catalogue's
// sprites in the sprite library, the levels' maps among the object templates. Run after the art
// and the game's templates are registered; fails with one "content error:" line per unknown name.
Result<void> CheckContentNames(const Content& content, const std::string& contentDir);

}  // namespace fw
