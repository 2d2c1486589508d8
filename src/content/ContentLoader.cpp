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

#include "platform/Storage.h"

namespace fw {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string Key(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }
std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A short rendering of a value for messages.
std::string Describe(const Json& v) {
  std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr size_t kMax = 40;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The deepest nesting of arrays and objects, found before parsing so that a hostile file
// cannot take the parser or a later walk down with it.
std::optional<size_t> TooDeepAt(const std::string& text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

std::string LineColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The checks of one file: every fault goes to the shared list, naming this file.
class Checker {
 public:
  Checker(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  const std::string& File() const { return file_; }
  size_t ErrorCount() const { return count_; }

  void Error(const std::string& where, const std::string& what) {
    ++count_;
    errors_.push_back("content error: " + file_ + ": " + (where.empty() ? "(root)" : where) + ": " + what);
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
    if (auto at = TooDeepAt(*text, ContentLoader::kMaxNesting)) {
      Error(LineColumn(*text, *at), "nested deeper than " + std::to_string(ContentLoader::kMaxNesting) + " levels");
      return std::nullopt;
    }
    try {
      return Json::parse(*text);
    } catch (const Json::parse_error& e) {
      Error(LineColumn(*text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON (" + ParseReason(e.what()) + ")");
    } catch (const std::exception& e) {
      Error("(file)", "not valid JSON (" + ParseReason(e.what()) + ")");
    }
    return std::nullopt;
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
      if (!known) Error(Key(where, it.key().c_str()), "unknown member");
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
  static std::string Limit(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }
  // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." ->
  // "syntax error ...".
  static std::string ParseReason(std::string what) {
    if (const size_t tag = what.find("] "); what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
      what = what.substr(tag + 2);
    if (what.rfind("parse error", 0) == 0)
      if (const size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    // The parser quotes what it last read, which may be the very bytes that are not text.
    for (char& ch : what)
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    return what;
  }

  std::string file_;
  std::vector<std::string>& errors_;
  size_t count_ = 0;
};

std::string Join(const std::string& dir, const std::string& relative) {
  if (dir.empty()) return relative;
  return dir.back() == '/' ? dir + relative : dir + "/" + relative;
}

// ---- maps ----

std::shared_ptr<MapTemplate> ReadMap(Checker& c, const std::string& expectedId) {
  auto parsed = c.Parse();
  if (!parsed) return nullptr;
  const Json& j = *parsed;
  if (!c.Object(j, "", {"id", "type", "width", "height", "walls", "chains", "cameraMin", "cameraMax"})) return nullptr;
  auto map = std::make_shared<MapTemplate>();
  const size_t before = c.ErrorCount();

  if (const Json* id = c.Member(j, "id", "", true)) {
    if (auto text = c.String(*id, "id")) {
      if (*text != expectedId)
        c.Error("id", "is \"" + *text + "\" but the file is named " + expectedId + ".json; levels name maps by file");
      map->id = *text;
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
        case GoalType::Key:
        case GoalType::Multiple:
          c.Error(Key(at, "type"), std::string("goal type ") + std::string(GoalTypeName(*kind)) +
                                        " is never counted, so the goal could never be met");
          kind.reset();
          break;
        case GoalType::VerticalExplosive:
          c.Error(Key(at, "type"), "no bubble ever becomes a VerticalExplosive, so the goal could never be met");
          kind.reset();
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
    auto n = count ? c.Int(*count, Key(at, "count"), 0, ContentLoader::kMaxRecipeBubbles) : std::nullopt;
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

bool IsColourGoal(GoalType type) { return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) <= 4; }

std::optional<AuthoredLevel> ReadLevel(Checker& c, const Json& j, const std::string& where, const AuthoredContent& content,
                                   const std::set<std::string>& mapFiles, std::vector<ColourUse>& uses) {
  if (!c.Object(j, where, {"level", "moves", "goals", "levelMaps"})) return std::nullopt;
  bool ok = true;
  std::optional<int> level, moves;
  if (const Json* v = c.Member(j, "level", where, true)) level = c.Int(*v, Key(where, "level"), 1, ContentLoader::kMaxLevelNumber);
  if (const Json* v = c.Member(j, "moves", where, true)) moves = c.Int(*v, Key(where, "moves"), 0, ContentLoader::kMaxMoves);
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
        if (!templateKnown) c.Error(Key(at, "map"), "unknown map \"" + mapId + "\" (there is no maps/" + mapId + ".json)");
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
        c.Error(goalWhere, "drop objects are released only for a level with a DropObject level goal");
        ok = false;
      }
      // A recipe with faults of its own is not a fair test of which colours fall.
      if (recipeOk && IsColourGoal(type) && !RecipeHas(*recipe, type)) {
        c.Error(goalWhere, "counts " + std::string(GoalTypeName(type)) +
                               " bubbles, but this map's bubbleStack has none, so the goal could never be met");
        ok = false;
      }
    }

    if (tpl) {
      const size_t chains = tpl->chains.size();
      const size_t g = mapGoals.size();
      if (m > 0 && chains != g) {
        c.Error(at, "map \"" + mapId + "\" has " + Plural(chains, "chain") + " but the entry has " + Plural(g, "goal") +
                        "; a map above the bottom needs one chain per goal");
        ok = false;
      }
      if (m == 0 && !(chains == 0 && g == 0) && chains != g + 1) {
        c.Error(at, "map \"" + mapId + "\" has " + Plural(chains, "chain") + " and the entry has " + Plural(g, "goal") +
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

  for (size_t g = 0; recipesOk && !levelMaps.empty() && g < goals.size(); ++g) {
    const GoalType type = goals[g].type;
    if (!IsColourGoal(type)) continue;
    const bool anywhere = std::any_of(levelMaps.begin(), levelMaps.end(),
                                      [&](const AuthoredLevelMap& m) { return RecipeHas(*m.bubbleStack, type); });
    if (!anywhere) {
      c.Error(At(Key(where, "goals"), g), "counts " + std::string(GoalTypeName(type)) +
                                              " bubbles, but no map of the level has them in its bubbleStack");
      ok = false;
    }
  }

  if (!ok) return std::nullopt;
  return AuthoredLevel{*level, *moves, std::move(goals), std::move(levelMaps)};
}

// ---- tips ----

size_t CodePoints(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

void ReadTips(Checker& c, const Json& j, AuthoredContent& content) {
  if (!c.Object(j, "", {"tips"})) return;
  const Json* tips = c.Array(j, "tips", "", true);
  if (!tips) return;
  std::map<std::string, size_t> ids;
  std::map<int, size_t> levels;
  const int levelCount = static_cast<int>(content.levels.size());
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
        if (*n > levelCount && levelCount > 0) {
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
        } else if (CodePoints(*s) > ContentLoader::kMaxTipCharacters) {
          c.Error(Key(at, "text"), "has " + std::to_string(CodePoints(*s)) + " characters; a tip card holds " +
                                       std::to_string(ContentLoader::kMaxTipCharacters));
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
        c.Error(Key(at, "point"), "must be one of \"group\", \"bigGroup\", \"explosive\", \"padlock\", "
                                  "\"treasure\", not " + Describe(*point));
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
    Checker c(path, errors);
    if (auto map = ReadMap(c, id)) {
      content.maps[id] = map;
      (map->type == MapType::Continuous ? content.continuousMaps : content.limitedMaps).push_back(map);
    }
  }

  // Levels.
  std::vector<ColourUse> uses;
  {
    Checker c(Join(contentDir, "levels.json"), errors);
    if (auto parsed = c.Parse()) {
      const Json& j = *parsed;
      if (c.Object(j, "", {"levels"})) {
        if (const Json* levels = c.Array(j, "levels", "", true)) {
          for (size_t i = 0; i < levels->size(); ++i)
            if (auto level = ReadLevel(c, (*levels)[i], At("levels", i), content, mapFiles, uses))
              content.levels.push_back(std::move(*level));
          if (levels->size() < static_cast<size_t>(kMinLevels))
            c.Error("levels", "has " + Plural(levels->size(), "level") + "; at least " + std::to_string(kMinLevels) +
                                  " are needed, because levels past the end replay positions 15 to 29");
        }
      }
    }
  }

  // The catalogue.
  {
    Checker c(Join(contentDir, "bubbles.json"), errors);
    if (auto parsed = c.Parse()) {
      const Json& j = *parsed;
      if (c.Object(j, "", {"bubbles"})) {
        if (const Json* bubbles = c.Array(j, "bubbles", "", true)) {
          std::set<BubbleType> described;
          for (size_t i = 0; i < bubbles->size(); ++i) {
            const std::string at = At("bubbles", i);
            const Json& b = (*bubbles)[i];
            if (!c.Object(b, at, {"type", "sprite", "color"})) continue;
            BubbleCatalogueEntry entry;
            bool ok = true;
            const Json* type = c.Member(b, "type", at, true);
            auto kind = type ? c.Kind<BubbleType>(*type, Key(at, "type"), "bubble kind", BubbleTypeFromName,
                                                  BubbleTypeFromValue)
                             : std::nullopt;
            if (kind) {
              entry.type = *kind;
              // An entry with a fault elsewhere still describes its kind: it is not reported missing as well.
              if (!described.insert(*kind).second) {
                c.Error(Key(at, "type"), "repeats " + std::string(BubbleTypeName(*kind)) + ", already described earlier");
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
    Checker c(path, errors);
    if (auto parsed = c.Parse()) ReadTips(c, *parsed, content);
  }
  return result;
}

}  // namespace fw
