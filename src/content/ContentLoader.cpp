// Reading and checking the authored content: the walk of a content folder, file by file, in the
// order their checks need (the readers of each kind are MapReader.cpp, LevelReader.cpp,
// TipReader.cpp and DifficultyReader.cpp). Every fault is reported, not only the first, so a designer can fix a file in
// one go; nothing here may crash on a bad file.
#include "content/ContentLoader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "content/ContentReading.h"
#include "platform/Storage.h"

namespace fw {

ContentLoadResult ContentLoader::Load(const std::string& contentDir) {
  using namespace content_reading;
  namespace fs = std::filesystem;
  ContentLoadResult result;
  AuthoredContent& content = result.content;
  std::vector<std::string>& errors = result.errors;

  // Maps first: levels refer to them by id.
  const std::string mapsDir = Join(contentDir, "maps");
  std::set<std::string> mapFiles;
  std::vector<std::pair<std::string, std::string>> mapPaths;  // id, path
  if (!Files::IsDirectory(mapsDir)) {
    Checker(mapsDir, errors).Error("(file)", "missing directory of map templates");
  } else {
    std::error_code ec;
    for (fs::directory_iterator it(mapsDir, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() == ".json")
        mapPaths.emplace_back(p.stem().string(), Join(mapsDir, p.filename().string()));
    }
    if (ec) Checker(mapsDir, errors).Error("(file)", "cannot be listed");
    std::sort(mapPaths.begin(), mapPaths.end());
  }
  for (const auto& [id, path] : mapPaths) {
    mapFiles.insert(id);
    Checker c(path, errors, &result.warnings);
    if (auto map = ReadMap(c, id)) {
      content.maps[id] = map;
      (map->type == MapType::Continuous ? content.continuousMaps : content.limitedMaps).push_back(map);
    }
  }

  // Levels.
  std::vector<ColourUse> uses;
  {
    Checker c(Join(contentDir, "levels.json"), errors, &result.warnings);
    if (auto parsed = c.Parse()) {
      const Json& j = *parsed;
      if (c.Object(j, "", {"levels", "stars"})) {
        if (const Json* stars = c.Member(j, "stars", "", false))
          if (auto read = ReadStars(c, *stars, "stars", StarThresholds{})) content.stars = *read;
        if (const Json* levels = c.Array(j, "levels", "", true)) {
          // Levels are looked up by position and the number is what the record keeps: the game
          // plays a number that is not the position as the rules say (a repeated number replays
          // one position for ever, a gap skips levels), but an author would hardly mean it.
          std::map<int64_t, size_t> numbered;  // number -> first position
          bool numberingOk = true;
          for (size_t i = 0; i < levels->size(); ++i) {
            const std::string at = At("levels", i);
            if (auto level = ReadLevel(c, (*levels)[i], at, content, mapFiles, uses))
              content.levels.push_back(std::move(*level));
            const Json& entry = (*levels)[i];
            const auto number = entry.is_object() ? entry.find("level") : entry.end();
            if (!numberingOk || number == entry.end() || !number->is_number_integer()) continue;
            const int64_t n = number->get<int64_t>();
            const int64_t expected = static_cast<int64_t>(i) + 1;
            if (n < 1 || n > kMaxLevelNumber) continue;  // reported with the level
            if (auto earlier = numbered.find(n); earlier != numbered.end()) {
              c.Warning(Key(at, "level"), "repeats level " + std::to_string(n) + " of " +
                                              At("levels", earlier->second) +
                                              "; levels are numbered 1, 2, 3, ... in play order");
              numberingOk = false;
            } else if (n != expected) {
              c.Warning(Key(at, "level"),
                        "is " + std::to_string(n) + " at position " + std::to_string(expected) +
                            (n == expected + 1 ? "; level " + std::to_string(expected) + " is missing"
                             : n > expected    ? "; levels " + std::to_string(expected) + " to " +
                                                  std::to_string(n - 1) + " are missing"
                                            : "") +
                            "; levels are numbered 1, 2, 3, ... in play order");
              numberingOk = false;
            }
            numbered.emplace(n, i);
          }
          if (levels->size() < static_cast<size_t>(kMinLevels))
            c.Error("levels", "has " + Plural(levels->size(), "level") + "; at least " +
                                  std::to_string(kMinLevels) +
                                  " are needed, because levels past the end replay positions 15 to 29");
        }
      }
    }
  }

  // The catalogue.
  {
    Checker c(Join(contentDir, "bubbles.json"), errors, &result.warnings);
    if (auto parsed = c.Parse()) {
      const Json& j = *parsed;
      if (c.Object(j, "", {"bubbles"})) {
        if (const Json* bubbles = c.Array(j, "bubbles", "", true)) {
          std::map<BubbleType, std::string> described;  // kind -> where it was first described
          for (size_t i = 0; i < bubbles->size(); ++i) {
            const std::string at = At("bubbles", i);
            const Json& b = (*bubbles)[i];
            if (!c.Object(b, at, {"type", "sprite", "color"})) continue;
            BubbleCatalogueEntry entry;
            entry.where = at;
            bool ok = true;
            const Json* type = c.Member(b, "type", at, true);
            auto kind = type ? c.Kind<BubbleType>(*type, Key(at, "type"), "bubble kind", BubbleTypeFromName,
                                                  BubbleTypeFromValue)
                             : std::nullopt;
            if (kind) {
              entry.type = *kind;
              // An entry with a fault elsewhere still describes its kind: it is not reported missing as well.
              if (auto [first, added] = described.emplace(*kind, at); !added) {
                c.Warning(Key(at, "type"), "repeats " + std::string(BubbleTypeName(*kind)) +
                                               ", already described by " + first->second +
                                               "; the game uses that first entry");
                ok = false;
              }
            }
            ok = ok && kind;
            if (const Json* sprite = c.Member(b, "sprite", at, true)) {
              if (auto s = c.String(*sprite, Key(at, "sprite")))
                entry.sprite = *s;
              else
                ok = false;
            } else {
              ok = false;
            }
            if (const Json* color = c.Member(b, "color", at, true)) {
              const std::string cw = Key(at, "color");
              if (!color->is_array() || color->size() != 4) {
                c.Error(cw, "must be [r, g, b, a] with each channel from 0 to 1, not " + Describe(*color));
                ok = false;
              } else {
                float ch[4] = {};
                for (size_t k = 0; k < 4; ++k) {
                  auto v = c.Number((*color)[k], At(cw, k), 0, 1);
                  if (v)
                    ch[k] = *v;
                  else
                    ok = false;
                }
                entry.color = Color(ch[0], ch[1], ch[2], ch[3]);
              }
            } else {
              ok = false;
            }
            if (ok) content.bubbles.push_back(entry);
          }
          auto has = [&](BubbleType t) { return described.count(t) != 0; };
          for (BubbleType t : {BubbleType::Blue, BubbleType::HorizontalExplosive, BubbleType::CrossExplosive,
                               BubbleType::GiantExplosive})
            if (!has(t))
              c.Error("bubbles", "no entry for " + std::string(BubbleTypeName(t)) + ", which the game needs");
          std::set<BubbleType> reported{BubbleType::Blue};
          for (const ColourUse& use : uses)
            if (!has(use.type) && reported.insert(use.type).second)
              c.Error("bubbles", "no entry for " + std::string(BubbleTypeName(use.type)) +
                                     ", which levels.json " + use.where + " uses");
        }
      }
    }
  }

  // The first-play tips: optional, since a folder without them simply teaches nothing.
  if (const std::string path = Join(contentDir, "tips.json"); Files::Exists(path)) {
    Checker c(path, errors, &result.warnings);
    if (auto parsed = c.Parse()) ReadTips(c, *parsed, content);
  }
  // The bands the playtest holds the levels to: optional, the default curve serves the rest.
  if (const std::string path = Join(contentDir, "difficulty.json"); Files::Exists(path)) {
    Checker c(path, errors, &result.warnings);
    if (auto parsed = c.Parse()) ReadDifficulty(c, *parsed, content);
  }
  return result;
}

}  // namespace fw
