// Making the game's level data from what the content folder holds.
#include "levels/GameContent.h"

#include "platform/Json.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

// Takes the authored content by value, so the maps, bubbles, tips and bands can be moved out of it
// instead of copied.
Content Content::From(AuthoredContent authored) {
  Content content;
  content.levelDatabase = LevelDatabase::FromAuthored(authored.levels);
  content.mapDatabase = MapDatabase(std::move(authored.continuousMaps), std::move(authored.limitedMaps));
  content.maps = std::move(authored.maps);
  content.bubbles = std::move(authored.bubbles);
  content.tips = std::move(authored.tips);
  content.difficulty = std::move(authored.difficulty);
  return content;
}

GameContentLoad LoadGameContent(const std::string& contentDir) {
  ContentLoadResult loaded = ContentLoader::Load(contentDir);
  GameContentLoad result;
  result.errors = std::move(loaded.errors);
  result.warnings = std::move(loaded.warnings);
  // With any error the content stays default-made, so callers check Ok() before using it; warnings
  // alone do not stop it from being made.
  if (result.Ok()) result.content = Content::From(std::move(loaded.content));
  return result;
}

Result<void> CheckContentNames(const Content& content, const std::string& contentDir) {
  // An empty folder name stays empty: adding a slash would make the reported path start at the
  // root.
  const std::string dir = contentDir.empty() || contentDir.back() == '/' ? contentDir : contentDir + "/";
  std::string errors;
  // Gathers the faults instead of stopping at the first, with a line break only between them, so
  // that one run reports every unknown name.
  auto error = [&](const std::string& file, const std::string& where, const std::string& what) {
    if (!errors.empty()) errors += "\n";
    errors += "content error: " + dir + file + ": " + where + ": " + what;
  };
  // Without its art a bubble is drawn as a plain stand-in shape, which no one would notice
  // until it is played.
  for (const BubbleCatalogueEntry& e : content.bubbles)
    if (SpriteLibrary::Find(e.sprite) < 0)
      error("bubbles.json", e.where + ".sprite", "no art is named " + QuoteText(e.sprite));
  // Level numbers start at 1 but the reported path counts from 0 as the JSON array does: level 1
  // is levels[0].
  for (int n = 1; n <= content.levelDatabase.LevelsCount(); ++n) {
    const LevelData* level = content.levelDatabase.GetLevel(n);
    // A number for which the database gives no level is passed over.
    for (size_t m = 0; level && m < level->levelMaps.size(); ++m)
      if (!World::HasTemplate("map:" + level->levelMaps[m].map))
        error("levels.json", "levels[" + std::to_string(n - 1) + "].levelMaps[" + std::to_string(m) + "].map",
              "no map template is named " + QuoteText(level->levelMaps[m].map));
  }
  if (!errors.empty()) return Fail(errors);
  return {};
}

}  // namespace fw
