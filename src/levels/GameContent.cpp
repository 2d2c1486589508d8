// Making the game's level data from what the content folder holds.
#include "levels/GameContent.h"

namespace fw {

Content Content::From(AuthoredContent authored) {
  Content content;
  content.levelDatabase = LevelDatabase::FromAuthored(authored.levels);
  content.mapDatabase = MapDatabase(std::move(authored.continuousMaps), std::move(authored.limitedMaps));
  content.maps = std::move(authored.maps);
  content.bubbles = std::move(authored.bubbles);
  content.tips = std::move(authored.tips);
  return content;
}

GameContentLoad LoadGameContent(const std::string& contentDir) {
  ContentLoadResult loaded = ContentLoader::Load(contentDir);
  GameContentLoad result;
  result.errors = std::move(loaded.errors);
  if (result.Ok()) result.content = Content::From(std::move(loaded.content));
  return result;
}

}  // namespace fw
