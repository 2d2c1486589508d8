// The bands of difficulty.json: the win rate each named level is held to in the playtest, with the
// reason it leaves the default curve.
#include <map>
#include <set>

#include "content/ContentLoader.h"
#include "content/ContentReading.h"

namespace fw {
namespace content_reading {

void ReadDifficulty(Checker& c, const Json& j, AuthoredContent& content) {
  if (!c.Object(j, "", {"bands"})) return;
  const Json* bands = c.Array(j, "bands", "", true);
  if (!bands) return;
  std::set<int> carried;
  for (const AuthoredLevel& l : content.levels) carried.insert(l.level);
  std::map<int, size_t> seen;
  for (size_t i = 0; i < bands->size(); ++i) {
    const std::string at = At("bands", i);
    const Json& b = (*bands)[i];
    if (!c.Object(b, at, {"level", "min", "max", "why"})) continue;
    const Json* level = c.Member(b, "level", at, true);
    const Json* min = c.Member(b, "min", at, true);
    const Json* max = c.Member(b, "max", at, true);
    const Json* why = c.Member(b, "why", at, true);
    std::optional<int> n =
        level ? c.Int(*level, Key(at, "level"), 1, ContentLoader::kMaxLevelNumber) : std::nullopt;
    std::optional<float> lo = min ? c.Number(*min, Key(at, "min"), 0, 1) : std::nullopt;
    std::optional<float> hi = max ? c.Number(*max, Key(at, "max"), 0, 1) : std::nullopt;
    // A stated band is a choice against the curve: the next author needs to know why.
    std::optional<std::string> reason = why ? c.String(*why, Key(at, "why")) : std::nullopt;
    if (lo && hi && *lo > *hi) {
      c.Error(Key(at, "min"),
              "is " + Limit(*lo) + ", above max " + Limit(*hi) + ": no win rate lies in the band");
      lo.reset();
    }
    if (n) {
      if (const auto [it, fresh] = seen.emplace(*n, i); !fresh) {
        c.Error(Key(at, "level"),
                "level " + std::to_string(*n) + " has a band already, " + At("bands", it->second));
        n.reset();
      } else if (!carried.count(*n)) {
        c.Warning(Key(at, "level"),
                  "no level carries the number " + std::to_string(*n) + ", so the band holds nothing");
      }
    }
    if (n && lo && hi && reason) content.difficulty.stated[*n] = DifficultyBand{*lo, *hi, *reason, true};
  }
}

}  // namespace content_reading
}  // namespace fw
