// The map templates: their walls, chains and camera, and where a bubble poured in comes to rest.
#include <cmath>

#include "content/ContentLoader.h"
#include "content/ContentReading.h"

namespace fw {
namespace {

// Where a vertical line at x meets a wall segment, highest first; none when it misses.
std::optional<float> CrossAtX(Vec2 a, Vec2 b, float x) {
  // A vertical segment would make the division below divide by zero, so it is settled first: it
  // meets the line only when it lies exactly on it, and then its higher end is the answer.
  if (a.x == b.x) return a.x == x ? std::optional<float>(std::max(a.y, b.y)) : std::nullopt;
  // The product is positive only when both ends lie strictly on the same side of the line. An end
  // exactly on the line gives 0 and counts as a hit, so a corner shared by two segments is not
  // missed.
  if ((a.x - x) * (b.x - x) > 0) return std::nullopt;
  // Linear interpolation along the segment: from (-2, 0) to (2, 4) with x = 0 gives 0 + 2 / 4 * 4
  // = 2.
  return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

// The same crossing with the axes swapped: the x where a horizontal line at y meets the segment.
// From (3, 0) to (5, 4) with y = 1 gives 3 + 1 / 4 * 2 = 3.5.
std::optional<float> CrossAtY(Vec2 a, Vec2 b, float y) {
  if (a.y == b.y) return std::nullopt;  // a floor beside the line holds nothing sideways
  if ((a.y - y) * (b.y - y) > 0) return std::nullopt;
  return a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
}

}  // namespace

// Tests every wall segment against the line x = 0 and keeps the highest crossing that lies within
// the map's bounds. With a height of 8 the bounds are -4 to 4, so of crossings at 5, -1 and -3 the
// result is -1. None when no segment crosses there.
std::optional<float> ContentLoader::FloorUnderSpawn(const MapTemplate& map) {
  std::optional<float> floor;
  for (const auto& wall : map.walls)
    for (size_t p = 1; p < wall.size(); ++p)
      if (auto y = CrossAtX(wall[p - 1], wall[p], 0);
          y && *y <= map.Top() && *y >= map.Bottom() && (!floor || *y > *floor))
        floor = y;
  return floor;
}

// Looks for a wall one bubble radius above the floor, on the side given by the sign of side: a
// crossing at x = -3 with side = -1 gives 3 and counts. A crossing at exactly x = 0 belongs to
// neither side.
bool ContentLoader::WalledAbove(const MapTemplate& map, float floorY, float side) {
  const float y = floorY + kBubbleRadius;
  for (const auto& wall : map.walls)
    for (size_t p = 1; p < wall.size(); ++p)
      if (auto x = CrossAtY(wall[p - 1], wall[p], y); x && *x * side > 0) return true;
  return false;
}

namespace content_reading {

// Fills the map field by field and carries on after most errors, so one pass can report several of
// them. The caller gets a map only if no error was added on the way, otherwise null.
std::shared_ptr<MapTemplate> ReadMap(Checker& c, const std::string& expectedId) {
  auto parsed = c.Parse();
  if (!parsed) return nullptr;
  const Json& j = *parsed;
  if (!c.Object(j, "", {"id", "type", "width", "height", "walls", "chains", "cameraMin", "cameraMax"}))
    return nullptr;
  auto map = std::make_shared<MapTemplate>();
  // Success is judged against this count rather than against zero, so errors the checker already
  // held do not reject this map.
  const size_t before = c.ErrorCount();

  if (const Json* id = c.Member(j, "id", "", true)) {
    if (auto text = c.String(*id, "id")) {
      // Levels name maps by file and the game never reads the id, so the file's name wins.
      if (*text != expectedId)
        c.Warning("id", "is " + QuoteText(*text) + " but the file is named " + expectedId +
                            ".json; levels name maps by file, so the map is " + QuoteText(expectedId));
      map->id = expectedId;
    }
  }
  if (const Json* type = c.Member(j, "type", "", true))
    if (auto kind = c.Kind<MapType>(*type, "type", "map type", MapTypeFromName, MapTypeFromValue))
      map->type = *kind;
  for (const char* key : {"width", "height"}) {
    const Json* v = c.Member(j, key, "", true);
    if (!v) continue;
    // The lower limit is negative so that a zero or negative size within the range reaches the
    // clearer message on the next line.
    auto size = c.Number(*v, key, -ContentLoader::kMaxCoordinate, ContentLoader::kMaxCoordinate);
    if (size && *size <= 0) c.Error(key, "must be greater than 0");
    if (size) (std::string(key) == "width" ? map->width : map->height) = *size;
  }

  if (const Json* walls = c.Array(j, "walls", "", true)) {
    if (walls->empty()) c.Error("walls", "needs at least one wall, or bubbles fall out of the map");
    for (size_t w = 0; w < walls->size(); ++w) {
      const std::string where = At("walls", w);
      const Json& wall = (*walls)[w];
      // The array test comes first, and a malformed wall is skipped whole while the walls after it
      // are still read.
      if (!wall.is_array() || wall.size() < 2) {
        c.Error(where, "must be a list of at least two points [x, y]");
        continue;
      }
      std::vector<Vec2> points;
      for (size_t p = 0; p < wall.size(); ++p) {
        auto point = c.Point(wall[p], At(where, p));
        if (!point) continue;
        // The comparison is with the last point that could be read. A point too close to it is
        // still added, so the next one is measured from there.
        if (!points.empty() && Distance(points.back(), *point) < ContentLoader::kMinPointGap)
          c.Error(At(where, p), "coincides with the point before it");
        points.push_back(*point);
      }
      map->walls.push_back(std::move(points));
    }
  }

  if (const Json* chains = c.Array(j, "chains", "", false)) {
    for (size_t k = 0; k < chains->size(); ++k) {
      const std::string where = At("chains", k);
      const Json& chain = (*chains)[k];
      if (!c.Object(chain, where, {"from", "to"})) continue;
      const Json* from = c.Member(chain, "from", where, true);
      const Json* to = c.Member(chain, "to", where, true);
      // Both ends are read before either is tested, so a mistake in one does not hide a mistake in
      // the other.
      std::optional<Vec2> a = from ? c.Point(*from, Key(where, "from")) : std::nullopt;
      std::optional<Vec2> b = to ? c.Point(*to, Key(where, "to")) : std::nullopt;
      if (!a || !b) continue;
      if (Distance(*a, *b) < ContentLoader::kMinChainLength)
        c.Error(where, "its two ends are too close together");
      map->chains.push_back({*a, *b});
    }
  }

  for (const char* key : {"cameraMin", "cameraMax"}) {
    const Json* v = c.Member(j, key, "", true);
    if (!v) continue;
    if (auto point = c.Point(*v, key))
      (std::string(key) == "cameraMin" ? map->cameraMin : map->cameraMax) = *point;
  }
  // The camera checks combine the bounds, the walls and the camera point, so they run only when
  // all of these were read without an error.
  if (c.ErrorCount() == before) {
    // The camera rests at cameraMax while the map is played: far from the heap, the player
    // would look at empty space with nothing to tap. The game goes where the map says.
    const Vec2 cam = map->cameraMax;
    // Positions are measured from the map's centre, hence the half sizes: a width of 10 allows x
    // from -5 to 5, with the edges included.
    if (std::abs(cam.x) > map->width * 0.5f || std::abs(cam.y) > map->height * 0.5f) {
      c.Warning("cameraMax", "lies outside the map's bounds (x within " + Limit(map->width * 0.5f) +
                                 ", y within " + Limit(map->height * 0.5f) +
                                 " of the centre): the camera would show no heap");
    } else if (auto floor = ContentLoader::FloorUnderSpawn(*map);
               floor && std::abs(cam.y - *floor) > ContentLoader::kMinViewHalfHeight) {
      // The distance is given without sign and the direction in words: a camera at y = 3 over a
      // floor at y = -4 reads as 7 above. A map with no floor under the spawn point skips this
      // check.
      c.Warning("cameraMax", "is " + Limit(std::abs(cam.y - *floor)) +
                                 (cam.y > *floor ? " above" : " below") +
                                 " the floor under the spawn point (y = " + Limit(*floor) +
                                 "); the camera shows only " + Limit(ContentLoader::kMinViewHalfHeight) +
                                 " either way, so the heap would be out of view");
    }
  }
  return c.ErrorCount() == before ? map : nullptr;
}

}  // namespace content_reading
}  // namespace fw
