// Reading and checking the authored content. Every fault is reported, not only the first, so
// a designer can fix a file in one go; nothing here may crash on a bad file.
#include "content/ContentLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "platform/Json.h"
#include "platform/Storage.h"
#include "platform/TextMetrics.h"

namespace fw {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string Key(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }
std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A short rendering of a value for messages: a file may hold a string of any length.
std::string Describe(const Json& v) { return DescribeJson(v); }

std::string Limit(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The checks of one file: every fault goes to the shared list, naming this file.
class Checker {
 public:
  Checker(std::string file, std::vector<std::string>& errors, std::vector<std::string>* warnings = nullptr)
      : file_(std::move(file)), errors_(errors), warnings_(warnings) {}

  const std::string& File() const { return file_; }
  size_t ErrorCount() const { return count_; }

  void Error(const std::string& where, const std::string& what) {
    ++count_;
    errors_.push_back("content error: " + file_ + ": " + (where.empty() ? "(root)" : where) + ": " + what);
  }

  // What the game takes and plays: in its own way (the first entry, nothing added), or as the
  // game's rules say although an author would hardly mean it (a level that can never be won).
  // The author's check (--check-content) refuses these as well.
  void Warning(const std::string& where, const std::string& what) {
    if (warnings_)
      warnings_->push_back("content warning: " + file_ + ": " + (where.empty() ? "(root)" : where) + ": " + what);
  }

  // Reads and parses the file; none when it is missing or is not JSON (already reported).
  std::optional<Json> Parse() {
    if (!Files::Exists(file_)) {
      Error("(file)", "not found");
      return std::nullopt;
    }
    auto text = Files::ReadAll(file_);
    if (!text) {
      // The reader names the path first; the line names it already.
      std::string why = text.Error();
      if (why.rfind(file_ + ": ", 0) == 0) why.erase(0, file_.size() + 2);
      Error("(file)", "cannot be read: " + why);
      return std::nullopt;
    }
    // A hostile file must not take the parser or a later walk down with it.
    if (auto at = FindShapeFault(*text, ContentLoader::kMaxNesting)) {
      Error(json_detail::LineColumn(*text, at->at),
            "nested deeper than " + std::to_string(ContentLoader::kMaxNesting) + " levels");
      return std::nullopt;
    }
    JsonFault fault;
    Result<Json> parsed = ParseJsonStrict<Json>(*text, &fault);
    if (!parsed) {
      Error(fault.where, fault.what);
      return std::nullopt;
    }
    return std::move(parsed).Value();
  }

  // An object whose members are all among `allowed`: a misspelt member would otherwise be
  // silently ignored.
  bool Object(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) {
      Error(where, "must be an object, not " + Describe(j));
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const bool known =
          std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
      if (!known) Error(Key(where, ClipText(it.key()).c_str()), "unknown member");
    }
    return true;
  }

  const Json* Member(const Json& object, const char* key, const std::string& where, bool required) {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) Error(Key(where, key), "missing");
      return nullptr;
    }
    return &*it;
  }

  const Json* Array(const Json& object, const char* key, const std::string& where, bool required) {
    const Json* v = Member(object, key, where, required);
    if (v && !v->is_array()) {
      Error(Key(where, key), "must be an array, not " + Describe(*v));
      return nullptr;
    }
    return v;
  }

  std::optional<int> Int(const Json& v, const std::string& where, int min, int max) {
    const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!v.is_number_integer()) {
      Error(where, "must be " + range + ", not " + Describe(v));
      return std::nullopt;
    }
    const bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(max) &&
                                                      static_cast<int64_t>(v.get<uint64_t>()) >= min
                                                : v.get<int64_t>() >= min && v.get<int64_t>() <= max;
    if (!inRange) {
      Error(where, "must be " + range + ", not " + Describe(v));
      return std::nullopt;
    }
    return static_cast<int>(v.get<int64_t>());
  }

  std::optional<float> Number(const Json& v, const std::string& where, float min, float max) {
    if (!v.is_number()) {
      Error(where, "must be a number, not " + Describe(v));
      return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
      Error(where, "must be a number from " + Limit(min) + " to " + Limit(max) + ", not " + Describe(v));
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  std::optional<Vec2> Point(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2) {
      Error(where, "must be a point [x, y], not " + Describe(v));
      return std::nullopt;
    }
    constexpr float kMax = ContentLoader::kMaxCoordinate;
    auto x = Number(v[0], At(where, 0), -kMax, kMax);
    auto y = Number(v[1], At(where, 1), -kMax, kMax);
    if (!x || !y) return std::nullopt;
    return Vec2(*x, *y);
  }

  std::optional<std::string> String(const Json& v, const std::string& where) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      Error(where, "must be a non-empty string, not " + Describe(v));
      return std::nullopt;
    }
    return v.get<std::string>();
  }

  // A kind by name ("Red") or by number (1).
  template <class E>
  std::optional<E> Kind(const Json& v, const std::string& where, const char* what,
                        std::optional<E> (*fromName)(std::string_view), std::optional<E> (*fromValue)(int64_t)) {
    std::optional<E> kind;
    if (v.is_string()) {
      kind = fromName(v.get<std::string>());
    } else if (v.is_number_integer()) {
      kind = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                 ? std::nullopt
                 : fromValue(v.get<int64_t>());
    } else {
      Error(where, std::string("must be a ") + what + " name or number, not " + Describe(v));
      return std::nullopt;
    }
    if (!kind) Error(where, std::string("unknown ") + what + " " + Describe(v));
    return kind;
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
  std::vector<std::string>* warnings_;
  size_t count_ = 0;
};

std::string Join(const std::string& dir, const std::string& relative) {
  if (dir.empty()) return relative;
  return dir.back() == '/' ? dir + relative : dir + "/" + relative;
}

// ---- maps ----

// Where a vertical line at x meets a wall segment, highest first; none when it misses.
std::optional<float> CrossAtX(Vec2 a, Vec2 b, float x) {
  if (a.x == b.x) return a.x == x ? std::optional<float>(std::max(a.y, b.y)) : std::nullopt;
  if ((a.x - x) * (b.x - x) > 0) return std::nullopt;
  return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

std::optional<float> CrossAtY(Vec2 a, Vec2 b, float y) {
  if (a.y == b.y) return std::nullopt;  // a floor beside the line holds nothing sideways
  if ((a.y - y) * (b.y - y) > 0) return std::nullopt;
  return a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
}

}  // namespace

std::optional<float> ContentLoader::FloorUnderSpawn(const MapTemplate& map) {
  std::optional<float> floor;
  for (const auto& wall : map.walls)
    for (size_t p = 1; p < wall.size(); ++p)
      if (auto y = CrossAtX(wall[p - 1], wall[p], 0); y && *y <= map.Top() && *y >= map.Bottom() && (!floor || *y > *floor))
        floor = y;
  return floor;
}

bool ContentLoader::WalledAbove(const MapTemplate& map, float floorY, float side) {
  const float y = floorY + kBubbleRadius;
  for (const auto& wall : map.walls)
    for (size_t p = 1; p < wall.size(); ++p)
      if (auto x = CrossAtY(wall[p - 1], wall[p], y); x && *x * side > 0) return true;
  return false;
}

namespace {

std::shared_ptr<MapTemplate> ReadMap(Checker& c, const std::string& expectedId) {
  auto parsed = c.Parse();
  if (!parsed) return nullptr;
  const Json& j = *parsed;
  if (!c.Object(j, "", {"id", "type", "width", "height", "walls", "chains", "cameraMin", "cameraMax"})) return nullptr;
  auto map = std::make_shared<MapTemplate>();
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
    if (auto kind = c.Kind<MapType>(*type, "type", "map type", MapTypeFromName, MapTypeFromValue)) map->type = *kind;
  for (const char* key : {"width", "height"}) {
    const Json* v = c.Member(j, key, "", true);
    if (!v) continue;
    auto size = c.Number(*v, key, -ContentLoader::kMaxCoordinate, ContentLoader::kMaxCoordinate);
    if (size && *size <= 0) c.Error(key, "must be greater than 0");
    if (size) (std::string(key) == "width" ? map->width : map->height) = *size;
  }

  if (const Json* walls = c.Array(j, "walls", "", true)) {
    if (walls->empty()) c.Error("walls", "needs at least one wall, or bubbles fall out of the map");
    for (size_t w = 0; w < walls->size(); ++w) {
      const std::string where = At("walls", w);
      const Json& wall = (*walls)[w];
      if (!wall.is_array() || wall.size() < 2) {
        c.Error(where, "must be a list of at least two points [x, y]");
        continue;
      }
      std::vector<Vec2> points;
      for (size_t p = 0; p < wall.size(); ++p) {
        auto point = c.Point(wall[p], At(where, p));
        if (!point) continue;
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
      std::optional<Vec2> a = from ? c.Point(*from, Key(where, "from")) : std::nullopt;
      std::optional<Vec2> b = to ? c.Point(*to, Key(where, "to")) : std::nullopt;
      if (!a || !b) continue;
      if (Distance(*a, *b) < ContentLoader::kMinChainLength) c.Error(where, "its two ends are too close together");
      map->chains.push_back({*a, *b});
    }
  }

  for (const char* key : {"cameraMin", "cameraMax"}) {
    const Json* v = c.Member(j, key, "", true);
    if (!v) continue;
    if (auto point = c.Point(*v, key)) (std::string(key) == "cameraMin" ? map->cameraMin : map->cameraMax) = *point;
  }
  if (c.ErrorCount() == before) {
    // The camera rests at cameraMax while the map is played: far from the heap, the player
    // would look at empty space with nothing to tap. The game goes where the map says.
    const Vec2 cam = map->cameraMax;
    if (std::abs(cam.x) > map->width * 0.5f || std::abs(cam.y) > map->height * 0.5f) {
      c.Warning("cameraMax", "lies outside the map's bounds (x within " + Limit(map->width * 0.5f) + ", y within " +
                                 Limit(map->height * 0.5f) + " of the centre): the camera would show no heap");
    } else if (auto floor = ContentLoader::FloorUnderSpawn(*map);
               floor && std::abs(cam.y - *floor) > ContentLoader::kMinViewHalfHeight) {
      c.Warning("cameraMax", "is " + Limit(std::abs(cam.y - *floor)) + (cam.y > *floor ? " above" : " below") +
                                 " the floor under the spawn point (y = " + Limit(*floor) + "); the camera shows only " +
                                 Limit(ContentLoader::kMinViewHalfHeight) +
                                 " either way, so the heap would be out of view");
    }
  }
  return c.ErrorCount() == before ? map : nullptr;
}

// ---- levels ----

// What a level file says about the maps and the catalogue, checked once every file is read.
struct ColourUse {
  BubbleType type;
  std::string where;
};

std::vector<AuthoredGoal> ReadGoals(Checker& c, const Json& owner, const std::string& where, bool& ok) {
  std::vector<AuthoredGoal> goals;
  const Json* list = c.Array(owner, "goals", where, false);
  if (!list) {
    ok = ok && (owner.find("goals") == owner.end());
    return goals;
  }
  for (size_t g = 0; g < list->size(); ++g) {
    const std::string at = At(Key(where, "goals"), g);
    const Json& goal = (*list)[g];
    if (!c.Object(goal, at, {"type", "score"})) {
      ok = false;
      continue;
    }
    const Json* type = c.Member(goal, "type", at, true);
    const Json* score = c.Member(goal, "score", at, true);
    auto kind = type ? c.Kind<GoalType>(*type, Key(at, "type"), "goal type", GoalTypeFromName, GoalTypeFromValue)
                     : std::nullopt;
    if (kind) {
      switch (*kind) {
        // A goal that is never met is a level that is never won: it plays until the moves run out.
        case GoalType::Key:
        case GoalType::Multiple:
          c.Warning(Key(at, "type"), std::string("goal type ") + std::string(GoalTypeName(*kind)) +
                                          " is never counted, so the goal could never be met");
          break;
        case GoalType::VerticalExplosive:
          c.Warning(Key(at, "type"), "no bubble ever becomes a VerticalExplosive, so the goal could never be met");
          break;
        default:
          break;
      }
    }
    const int maxScore = kind == GoalType::DropObject ? ContentLoader::kMaxDropObjects : ContentLoader::kMaxGoalScore;
    auto value = score ? c.Int(*score, Key(at, "score"), 0, maxScore) : std::nullopt;
    if (!kind || !value) {
      ok = false;
      continue;
    }
    goals.push_back({*kind, *value});
  }
  return goals;
}

std::shared_ptr<const BubbleRecipe> ReadRecipe(Checker& c, const Json& entry, const std::string& where, bool& ok,
                                               std::vector<ColourUse>& uses) {
  auto recipe = std::make_shared<BubbleRecipe>();
  const Json* stack = c.Array(entry, "bubbleStack", where, true);
  if (!stack) {
    ok = false;
    return recipe;
  }
  const std::string listWhere = Key(where, "bubbleStack");
  long total = 0;
  bool recordsOk = true;
  for (size_t r = 0; r < stack->size(); ++r) {
    const std::string at = At(listWhere, r);
    const Json& record = (*stack)[r];
    if (!c.Object(record, at, {"type", "count"})) {
      recordsOk = false;
      continue;
    }
    const Json* type = c.Member(record, "type", at, true);
    const Json* count = c.Member(record, "count", at, true);
    auto kind = type ? c.Kind<BubbleType>(*type, Key(at, "type"), "bubble kind", BubbleTypeFromName,
                                          BubbleTypeFromValue)
                     : std::nullopt;
    if (kind && !IsPlainColour(*kind)) {
      c.Error(Key(at, "type"), "recipes hold plain colours only (Yellow, Red, Blue, Green, Pink), not " +
                                   std::string(BubbleTypeName(*kind)));
      kind.reset();
    }
    auto n = count ? c.Int(*count, Key(at, "count"), std::numeric_limits<int>::min(), ContentLoader::kMaxRecipeBubbles)
                   : std::nullopt;
    if (n && *n < 0) {
      c.Warning(Key(at, "count"), "is " + std::to_string(*n) + "; a negative count adds nothing to the stack");
      n = 0;
    }
    if (!kind || !n) {
      recordsOk = false;
      continue;
    }
    total += *n;
    recipe->push_back({*kind, *n});
    if (*n > 0) uses.push_back({*kind, at});
  }
  if (recordsOk && total == 0) c.Error(listWhere, "is empty: it needs at least one record with a count of 1 or more");
  if (total > ContentLoader::kMaxRecipeBubbles)
    c.Error(listWhere, "holds " + std::to_string(total) + " bubbles; at most " +
                           std::to_string(ContentLoader::kMaxRecipeBubbles) + " fit on the board at once");
  ok = ok && recordsOk && total > 0 && total <= ContentLoader::kMaxRecipeBubbles;
  return recipe;
}

bool RecipeHas(const BubbleRecipe& recipe, GoalType goal) {
  return std::any_of(recipe.begin(), recipe.end(), [&](const LevelBubbleData& r) {
    return r.count > 0 && GoalTypeFromBubbleType(r.type) == goal && IsPlainColour(r.type);
  });
}

// "stars": {"two": share, "three": share}, shares of the move limit in (0, 1], two below
// three; a member left out keeps the value of `base`.
std::optional<StarThresholds> ReadStars(Checker& c, const Json& j, const std::string& where, StarThresholds base) {
  if (!c.Object(j, where, {"two", "three"})) return std::nullopt;
  bool ok = true;
  for (auto [key, field] : {std::pair{"two", &base.two}, std::pair{"three", &base.three}}) {
    const Json* v = c.Member(j, key, where, false);
    if (!v) continue;
    if (auto share = c.Number(*v, Key(where, key), 0, 1); share && *share > 0)
      *field = *share;
    else {
      if (share) c.Error(Key(where, key), "must be a share of the moves above 0, not 0");
      ok = false;
    }
  }
  if (ok && !(base.two < base.three)) {
    c.Error(where, "two stars must take a smaller share of the moves left than three (" + Limit(base.two) +
                       " is not below " + Limit(base.three) + ")");
    ok = false;
  }
  if (!ok) return std::nullopt;
  return base;
}

bool IsColourGoal(GoalType type) { return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) <= 4; }

std::optional<AuthoredLevel> ReadLevel(Checker& c, const Json& j, const std::string& where, const AuthoredContent& content,
                                   const std::set<std::string>& mapFiles, std::vector<ColourUse>& uses) {
  if (!c.Object(j, where, {"level", "moves", "goals", "levelMaps", "stars"})) return std::nullopt;
  bool ok = true;
  StarThresholds stars = content.stars;
  if (const Json* v = c.Member(j, "stars", where, false)) {
    if (auto own = ReadStars(c, *v, Key(where, "stars"), content.stars)) stars = *own;
    else ok = false;
  }
  std::optional<int> level, moves;
  if (const Json* v = c.Member(j, "level", where, true)) level = c.Int(*v, Key(where, "level"), 1, ContentLoader::kMaxLevelNumber);
  if (const Json* v = c.Member(j, "moves", where, true)) {
    moves = c.Int(*v, Key(where, "moves"), 0, ContentLoader::kMaxMoves);
    // The game's rule for it: input is off until PLAY, and the first move ends the play as lost
    // unless that move completes the level.
    if (moves == 0)
      c.Warning(Key(where, "moves"), "is 0: the first move takes the counter below 0 and the level is lost unless "
                                     "that move completes it");
  }
  ok = ok && level && moves;

  std::vector<AuthoredGoal> goals = ReadGoals(c, j, where, ok);
  if (goals.size() > static_cast<size_t>(ContentLoader::kMaxLevelGoals)) {
    c.Error(Key(where, "goals"), "has " + Plural(goals.size(), "goal") + "; the HUD shows at most " +
                                     std::to_string(ContentLoader::kMaxLevelGoals));
    ok = false;
  }
  for (size_t a = 0; a < goals.size(); ++a)
    for (size_t b = 0; b < a; ++b)
      if (goals[a].type == goals[b].type) {
        c.Error(At(Key(where, "goals"), a), "repeats the goal type " + std::string(GoalTypeName(goals[a].type)) +
                                                " of goals[" + std::to_string(b) + "]");
        ok = false;
      }
  const bool levelDropGoal = std::any_of(goals.begin(), goals.end(), [](const AuthoredGoal& g) { return g.type == GoalType::DropObject; });

  std::vector<AuthoredLevelMap> levelMaps;
  bool recipesOk = true;
  const Json* maps = c.Array(j, "levelMaps", where, true);
  if (!maps) ok = false;
  if (maps && maps->empty()) {
    c.Error(Key(where, "levelMaps"), "needs at least one map");
    ok = false;
  }
  for (size_t m = 0; maps && m < maps->size(); ++m) {
    const std::string at = At(Key(where, "levelMaps"), m);
    const Json& entry = (*maps)[m];
    if (!c.Object(entry, at, {"map", "goals", "bubbleStack"})) {
      ok = false;
      continue;
    }
    std::string mapId;
    std::shared_ptr<const MapTemplate> tpl;
    bool templateKnown = false;  // the file exists; its own faults are reported with it
    if (const Json* v = c.Member(entry, "map", at, true)) {
      if (auto id = c.String(*v, Key(at, "map"))) {
        mapId = *id;
        templateKnown = mapFiles.count(mapId) != 0;
        if (!templateKnown) c.Error(Key(at, "map"), "unknown map " + QuoteText(mapId) + " (there is no maps/" + ClipText(mapId) + ".json)");
        if (auto it = content.maps.find(mapId); it != content.maps.end()) tpl = it->second;
      }
    }
    if (!tpl) ok = false;
    std::vector<AuthoredGoal> mapGoals = ReadGoals(c, entry, at, ok);
    std::vector<ColourUse> entryUses;
    bool recipeOk = true;
    auto recipe = ReadRecipe(c, entry, at, recipeOk, entryUses);
    recipesOk = recipesOk && recipeOk;
    ok = ok && recipeOk;
    uses.insert(uses.end(), entryUses.begin(), entryUses.end());

    for (size_t g = 0; g < mapGoals.size(); ++g) {
      const GoalType type = mapGoals[g].type;
      const std::string goalWhere = At(Key(at, "goals"), g);
      if (type == GoalType::DropObject && !levelDropGoal) {
        c.Warning(goalWhere, "drop objects are released only for a level with a DropObject level goal, so the goal "
                             "could never be met");
      } else if (type == GoalType::DropObject && m > 0) {
        c.Warning(goalWhere, "drop objects are counted only on the ground of the bottom map, so a padlock of a map "
                             "above it could never open");
      }
      // A recipe with faults of its own is not a fair test of which colours fall.
      if (recipeOk && IsColourGoal(type) && mapGoals[g].score > 0 && !RecipeHas(*recipe, type))
        c.Warning(goalWhere, "counts " + std::string(GoalTypeName(type)) +
                                 " bubbles, but this map's bubbleStack has none, so the goal could never be met");
    }

    if (tpl) {
      const size_t chains = tpl->chains.size();
      const size_t g = mapGoals.size();
      const auto authoredGoals = entry.find("goals");
      const bool noGoals = authoredGoals == entry.end() || (authoredGoals->is_array() && authoredGoals->empty());
      if (m > 0 && chains == 0 && noGoals)
        c.Warning(at, "map " + QuoteText(mapId) + " has no chains and the entry no goals; play moves down only when "
                      "a padlock of the map above the bottom opens, so the maps below would never be played");
      if (m == 0) {
        if (auto floor = ContentLoader::FloorUnderSpawn(*tpl); !floor) {
          c.Error(at, "map " + QuoteText(mapId) + " is the bottom map but has no wall under its spawn point (x = 0) "
                      "within its bounds: every bubble would fall out of the world");
          ok = false;
        } else {
          for (float side : {-1.f, 1.f})
            if (!ContentLoader::WalledAbove(*tpl, *floor, side)) {
              c.Error(at, "map " + QuoteText(mapId) + " is the bottom map but its floor under the spawn point (y = " +
                              Limit(*floor) + ") has no wall on its " + (side < 0 ? "left" : "right") +
                              ": the heap would roll off it");
              ok = false;
            }
        }
      }
      if (m > 0 && chains != g) {
        c.Error(at, "map " + QuoteText(mapId) + " has " + Plural(chains, "chain") + " but the entry has " + Plural(g, "goal") +
                        "; a map above the bottom needs one chain per goal");
        ok = false;
      }
      if (m == 0 && !(chains == 0 && g == 0) && chains != g + 1) {
        c.Error(at, "map " + QuoteText(mapId) + " has " + Plural(chains, "chain") + " and the entry has " + Plural(g, "goal") +
                        "; the bottom map needs either no chains and no goals, or one chain per goal plus one for "
                        "the final padlock");
        ok = false;
      }
    } else if (!templateKnown) {
      ok = false;
    }
    levelMaps.push_back({mapId, tpl, std::move(mapGoals), std::move(recipe)});
  }

  // Counted from the text, so that a goal with a fault of its own is not reported twice.
  auto authored = [](const Json& owner) {
    auto it = owner.find("goals");
    return it != owner.end() && it->is_array() ? it->size() : size_t{0};
  };
  size_t authoredGoals = authored(j);
  for (size_t m = 0; maps && m < maps->size(); ++m)
    if ((*maps)[m].is_object()) authoredGoals += authored((*maps)[m]);
  if (maps && !maps->empty() && authoredGoals == 0) {
    c.Error(where, "has no goals at all, level or map; it would be won before the first tap");
    ok = false;
  }

  // The board starts with one full cycle of the top map's recipe, and only a tap that collects
  // two or more brings new bubbles: a cycle without two of one colour leaves nothing to tap.
  if (recipesOk && maps && !levelMaps.empty() && levelMaps.size() == maps->size()) {
    std::map<BubbleType, long> perKind;
    for (const LevelBubbleData& r : *levelMaps.back().bubbleStack) perKind[r.type] += std::max(0, r.count);
    const bool pair = std::any_of(perKind.begin(), perKind.end(), [](const auto& k) { return k.second >= 2; });
    // The game ends such a play as lost once the board has settled with nothing to tap.
    if (!pair)
      c.Warning(Key(At(Key(where, "levelMaps"), levelMaps.size() - 1), "bubbleStack"),
                "gives no colour twice, and the top map's recipe is what the board starts with: no tap could ever "
                "collect two bubbles");
  }

  for (size_t g = 0; recipesOk && !levelMaps.empty() && g < goals.size(); ++g) {
    const GoalType type = goals[g].type;
    if (!IsColourGoal(type) || goals[g].score == 0) continue;  // a goal of nothing needs no bubbles
    const bool anywhere = std::any_of(levelMaps.begin(), levelMaps.end(),
                                      [&](const AuthoredLevelMap& m) { return RecipeHas(*m.bubbleStack, type); });
    if (!anywhere)
      c.Warning(At(Key(where, "goals"), g), "counts " + std::string(GoalTypeName(type)) +
                                                " bubbles, but no map of the level has them in its bubbleStack, so "
                                                "the goal could never be met");
  }

  if (!ok) return std::nullopt;
  return AuthoredLevel{*level, *moves, std::move(goals), std::move(levelMaps), stars};
}

// ---- difficulty ----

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
    std::optional<int> n = level ? c.Int(*level, Key(at, "level"), 1, ContentLoader::kMaxLevelNumber) : std::nullopt;
    std::optional<float> lo = min ? c.Number(*min, Key(at, "min"), 0, 1) : std::nullopt;
    std::optional<float> hi = max ? c.Number(*max, Key(at, "max"), 0, 1) : std::nullopt;
    // A stated band is a choice against the curve: the next author needs to know why.
    std::optional<std::string> reason = why ? c.String(*why, Key(at, "why")) : std::nullopt;
    if (lo && hi && *lo > *hi) {
      c.Error(Key(at, "min"), "is " + Limit(*lo) + ", above max " + Limit(*hi) + ": no win rate lies in the band");
      lo.reset();
    }
    if (n) {
      if (const auto [it, fresh] = seen.emplace(*n, i); !fresh) {
        c.Error(Key(at, "level"), "level " + std::to_string(*n) + " has a band already, " + At("bands", it->second));
        n.reset();
      } else if (!carried.count(*n)) {
        c.Warning(Key(at, "level"), "no level carries the number " + std::to_string(*n) + ", so the band holds nothing");
      }
    }
    if (n && lo && hi && reason)
      content.difficulty.stated[*n] = DifficultyBand{*lo, *hi, *reason, true};  // NOLINT
  }
}

// ---- tips ----

size_t CodePoints(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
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
      c.Warning(where, "holds " + Plural(missing->size(), "character") + " the game's font cannot draw (" + names +
                           "); they would show as boxes");
    }
  }
  if (auto width = TextMetrics::LineWidth(text, TipCard::kFontSize, TipCard::kBold)) {
    if (*width > TipCard::kMaxTextWidth) {
      c.Error(where, "is " + std::to_string(static_cast<int>(std::ceil(*width))) + " pixels wide as drawn; a tip card "
                         "holds " + std::to_string(static_cast<int>(TipCard::kMaxTextWidth)));
      return false;
    }
    return true;
  }
  c.Warning(where, "cannot be measured: the game's font cannot be opened, so only its characters are counted");
  if (CodePoints(text) > ContentLoader::kMaxTipCharacters) {
    c.Error(where, "has " + std::to_string(CodePoints(text)) + " characters; a tip card holds " +
                       std::to_string(ContentLoader::kMaxTipCharacters));
    return false;
  }
  return true;
}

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
          c.Error(Key(at, "level"), "level " + std::to_string(*n) + " has a tip already, " + At("tips", it->second) +
                                        "; one tip per level");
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
      std::optional<TipTarget> target = point->is_string() ? TipTargetFromName(point->get<std::string>()) : std::nullopt;
      if (target) {
        tip.point = *target;
      } else {
        c.Error(Key(at, "point"), "must be one of \"group\", \"bigGroup\", \"explosive\", \"fuse\", "
                                  "\"padlock\", \"treasure\", not " + Describe(*point));
        ok = false;
      }
    }
    if (ok) content.tips.push_back(std::move(tip));
  }
}

}  // namespace

std::optional<TipTarget> TipTargetFromName(std::string_view name) {
  if (name == "group") return TipTarget::Group;
  if (name == "bigGroup") return TipTarget::BigGroup;
  if (name == "explosive") return TipTarget::Explosive;
  if (name == "fuse") return TipTarget::Fuse;
  if (name == "padlock") return TipTarget::Padlock;
  if (name == "treasure") return TipTarget::Treasure;
  return std::nullopt;
}

ContentLoadResult ContentLoader::Load(const std::string& contentDir) {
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
      if (p.extension() == ".json") mapPaths.emplace_back(p.stem().string(), Join(mapsDir, p.filename().string()));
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
              c.Warning(Key(at, "level"), "repeats level " + std::to_string(n) + " of " + At("levels", earlier->second) +
                                            "; levels are numbered 1, 2, 3, ... in play order");
              numberingOk = false;
            } else if (n != expected) {
              c.Warning(Key(at, "level"), "is " + std::to_string(n) + " at position " + std::to_string(expected) +
                                            (n == expected + 1 ? "; level " + std::to_string(expected) + " is missing"
                                             : n > expected ? "; levels " + std::to_string(expected) + " to " +
                                                                  std::to_string(n - 1) + " are missing"
                                                            : "") +
                                            "; levels are numbered 1, 2, 3, ... in play order");
              numberingOk = false;
            }
            numbered.emplace(n, i);
          }
          if (levels->size() < static_cast<size_t>(kMinLevels))
            c.Error("levels", "has " + Plural(levels->size(), "level") + "; at least " + std::to_string(kMinLevels) +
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
                c.Warning(Key(at, "type"), "repeats " + std::string(BubbleTypeName(*kind)) + ", already described by " +
                                               first->second + "; the game uses that first entry");
                ok = false;
              }
            }
            ok = ok && kind;
            if (const Json* sprite = c.Member(b, "sprite", at, true)) {
              if (auto s = c.String(*sprite, Key(at, "sprite"))) entry.sprite = *s;
              else ok = false;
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
                  if (v) ch[k] = *v;
                  else ok = false;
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
            if (!has(t)) c.Error("bubbles", "no entry for " + std::string(BubbleTypeName(t)) + ", which the game needs");
          std::set<BubbleType> reported{BubbleType::Blue};
          for (const ColourUse& use : uses)
            if (!has(use.type) && reported.insert(use.type).second)
              c.Error("bubbles", "no entry for " + std::string(BubbleTypeName(use.type)) + ", which levels.json " +
                                     use.where + " uses");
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
