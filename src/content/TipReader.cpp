// The first-play tips of tips.json: their levels, targets and text measured as the card draws it.
#include <algorithm>
#include <cmath>
#include <map>

#include "content/ContentLoader.h"
#include "content/ContentReading.h"
#include "platform/TextMetrics.h"

namespace fw {
namespace content_reading {
namespace {

size_t CodePoints(const std::string& text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// A tip's text measured as the card draws it: letters differ in width, so a count of them says
// little, and text wider than the card spills out of it. Text the font has no glyph for shows
// as boxes. Without a font to measure with
// (a machine without the game's fonts) the count of characters stands in, and the check says so.
bool CheckTipText(Checker& c, const std::string& where, const std::string& text) {
  if (auto missing = TextMetrics::MissingGlyphs(text, TipCard::kBold)) {
    if (!missing->empty()) {
      std::string names;
      for (size_t i = 0; i < missing->size() && i < 5; ++i)
        names += (i ? ", " : "") + TextMetrics::CodePointName((*missing)[i]);
      if (missing->size() > 5) names += ", ...";
      // The tip still shows, boxes and all; the author's check refuses it.
      c.Warning(where, "holds " + Plural(missing->size(), "character") + " the game's font cannot draw (" +
                           names + "); they would show as boxes");
    }
  }
  if (auto width = TextMetrics::LineWidth(text, TipCard::kFontSize, TipCard::kBold)) {
    if (*width > TipCard::kMaxTextWidth) {
      c.Error(where, "is " + std::to_string(static_cast<int>(std::ceil(*width))) +
                         " pixels wide as drawn; a tip card "
                         "holds " +
                         std::to_string(static_cast<int>(TipCard::kMaxTextWidth)));
      return false;
    }
    return true;
  }
  c.Warning(where,
            "cannot be measured: the game's font cannot be opened, so only its characters are counted");
  if (CodePoints(text) > ContentLoader::kMaxTipCharacters) {
    c.Error(where, "has " + std::to_string(CodePoints(text)) + " characters; a tip card holds " +
                       std::to_string(ContentLoader::kMaxTipCharacters));
    return false;
  }
  return true;
}

}  // namespace

void ReadTips(Checker& c, const Json& j, AuthoredContent& content) {
  if (!c.Object(j, "", {"tips"})) return;
  const Json* tips = c.Array(j, "tips", "", true);
  if (!tips) return;
  std::map<std::string, size_t> ids;
  std::map<int, size_t> levels;
  const int levelCount = static_cast<int>(content.levels.size());
  // A tip comes up on the level of that number: the numbers the levels carry, which are meant to
  // be their positions.
  std::set<int> carried;
  for (const AuthoredLevel& l : content.levels) carried.insert(l.level);
  for (size_t i = 0; i < tips->size(); ++i) {
    const std::string at = At("tips", i);
    const Json& t = (*tips)[i];
    if (!c.Object(t, at, {"id", "level", "text", "point"})) continue;
    AuthoredTip tip;
    bool ok = true;
    if (const Json* id = c.Member(t, "id", at, true)) {
      if (auto s = c.String(*id, Key(at, "id"))) {
        tip.id = *s;
        if (auto [it, fresh] = ids.emplace(*s, i); !fresh) {
          c.Error(Key(at, "id"), "repeats \"" + *s + "\", already used by " + At("tips", it->second));
          ok = false;
        }
      } else {
        ok = false;
      }
    } else {
      ok = false;
    }
    if (const Json* level = c.Member(t, "level", at, true)) {
      if (auto n = c.Int(*level, Key(at, "level"), 1, ContentLoader::kMaxLevelNumber)) {
        tip.level = *n;
        if (*n > levelCount && levelCount > 0 && !carried.count(*n)) {
          c.Error(Key(at, "level"), "there is no level " + std::to_string(*n) + " (levels.json has " +
                                        Plural(static_cast<size_t>(levelCount), "level") + ")");
          ok = false;
        } else if (auto [it, fresh] = levels.emplace(*n, i); !fresh) {
          c.Error(Key(at, "level"), "level " + std::to_string(*n) + " has a tip already, " +
                                        At("tips", it->second) + "; one tip per level");
          ok = false;
        }
      } else {
        ok = false;
      }
    } else {
      ok = false;
    }
    if (const Json* text = c.Member(t, "text", at, true)) {
      if (auto s = c.String(*text, Key(at, "text"))) {
        tip.text = *s;
        if (s->find('\n') != std::string::npos) {
          c.Error(Key(at, "text"), "must be one line");
          ok = false;
        } else if (!CheckTipText(c, Key(at, "text"), *s)) {
          ok = false;
        }
      } else {
        ok = false;
      }
    } else {
      ok = false;
    }
    if (const Json* point = c.Member(t, "point", at, false)) {
      std::optional<TipTarget> target =
          point->is_string() ? TipTargetFromName(point->get<std::string>()) : std::nullopt;
      if (target) {
        tip.point = *target;
      } else {
        c.Error(Key(at, "point"),
                "must be one of \"group\", \"bigGroup\", \"explosive\", \"fuse\", "
                "\"padlock\", \"treasure\", not " +
                    Describe(*point));
        ok = false;
      }
    }
    if (ok) content.tips.push_back(std::move(tip));
  }
}

}  // namespace content_reading

std::optional<TipTarget> TipTargetFromName(std::string_view name) {
  if (name == "group") return TipTarget::Group;
  if (name == "bigGroup") return TipTarget::BigGroup;
  if (name == "explosive") return TipTarget::Explosive;
  if (name == "fuse") return TipTarget::Fuse;
  if (name == "padlock") return TipTarget::Padlock;
  if (name == "treasure") return TipTarget::Treasure;
  return std::nullopt;
}

}  // namespace fw
