// The levels of levels.json: their goals, recipes and stars, each checked against the maps
// and against what the game's rules can play.
#include <algorithm>
#include <limits>
#include <map>

#include "content/ContentLoader.h"
#include "content/ContentReading.h"

namespace fw::content_reading {
namespace {

// Reads the optional "goals" list of a level or of one map entry. The caller's ok is only ever
// lowered here, so faults found earlier survive. An entry with a fault is left out and reading
// goes on, so one pass reports the faults of the later entries too, and the result can be shorter
// than the authored list.
std::vector<AuthoredGoal> ReadGoals(Checker& c, const Json& owner, const std::string& where, bool& ok) {
  std::vector<AuthoredGoal> goals;
  const Json* list = c.Array(owner, "goals", where, false);
  if (!list) {
    // No list means either that the member is absent, which is allowed and leaves ok as it was, or
    // that it is there but is not an array, which fails the owner.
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
    auto kind =
        type ? c.Kind<GoalType>(*type, Key(at, "type"), "goal type", GoalTypeFromName, GoalTypeFromValue)
             : std::nullopt;
    // These kinds draw a warning only: the goal is still added below and ok stays untouched, so a
    // level that cannot be won this way still loads.
    if (kind) {
      switch (*kind) {
        // A goal that is never met is a level that is never won: it plays until the moves run out.
        case GoalType::Key:
        case GoalType::Multiple:
          c.Warning(Key(at, "type"), std::string("goal type ") + std::string(GoalTypeName(*kind)) +
                                         " is never counted, so the goal could never be met");
          break;
        case GoalType::VerticalExplosive:
          c.Warning(Key(at, "type"),
                    "no bubble ever becomes a VerticalExplosive, so the goal could never be met");
          break;
        default:
          break;
      }
    }
    // An unreadable kind compares unequal to DropObject and takes the general limit, so the score
    // is still checked and a bad type and a bad score show up together. Zero is a valid score.
    const int maxScore =
        kind == GoalType::DropObject ? ContentLoader::kMaxDropObjects : ContentLoader::kMaxGoalScore;
    auto value = score ? c.Int(*score, Key(at, "score"), 0, maxScore) : std::nullopt;
    if (!kind || !value) {
      ok = false;
      continue;
    }
    goals.push_back({*kind, *value});
  }
  return goals;
}

// Reads one map's recipe. The returned pointer is never null, even when ok turns false, so callers
// may dereference it without a test, but a recipe with faults lacks the records that failed. Each
// kept record with a count above 0 also goes into uses with its place in the file.
std::shared_ptr<const BubbleRecipe> ReadRecipe(Checker& c, const Json& entry, const std::string& where,
                                               bool& ok, std::vector<ColourUse>& uses) {
  auto recipe = std::make_shared<BubbleRecipe>();
  const Json* stack = c.Array(entry, "bubbleStack", where, true);
  if (!stack) {
    ok = false;
    return recipe;
  }
  const std::string listWhere = Key(where, "bubbleStack");
  long total = 0;
  // Kept apart from the total so that a recipe whose only record has a bad colour gets the
  // colour's error alone, and not a second one saying that it is empty.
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
    // A known bubble kind that is no plain colour is cleared after its error, so the record is
    // dropped further down, but its count is still checked first.
    if (kind && !IsPlainColour(*kind)) {
      c.Error(Key(at, "type"), "recipes hold plain colours only (Yellow, Red, Blue, Green, Pink), not " +
                                   std::string(BubbleTypeName(*kind)));
      kind.reset();
    }
    // The lower bound is the smallest int so that a negative count gets through to the warning
    // below instead of being refused; only the upper bound is an error here.
    auto n = count ? c.Int(*count, Key(at, "count"), std::numeric_limits<int>::min(),
                           ContentLoader::kMaxRecipeBubbles)
                   : std::nullopt;
    // A count of -3 becomes 0: the record stays in the recipe, adds nothing to the total and is
    // not listed in uses. Were it left negative, it would cancel bubbles of other records in the
    // sum.
    if (n && *n < 0) {
      c.Warning(Key(at, "count"),
                "is " + std::to_string(*n) + "; a negative count adds nothing to the stack");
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
  if (recordsOk && total == 0)
    c.Error(listWhere, "is empty: it needs at least one record with a count of 1 or more");
  // The sum needs its own check because the limit above holds per record: two records each at the
  // limit pass there and are refused here.
  if (total > ContentLoader::kMaxRecipeBubbles)
    c.Error(listWhere, "holds " + std::to_string(total) + " bubbles; at most " +
                           std::to_string(ContentLoader::kMaxRecipeBubbles) + " fit on the board at once");
  ok = ok && recordsOk && total > 0 && total <= ContentLoader::kMaxRecipeBubbles;
  return recipe;
}

// Tells whether a recipe really supplies the colour a goal counts. A record with count 0 does not,
// though it is kept in the recipe.
bool RecipeHas(const BubbleRecipe& recipe, GoalType goal) {
  return std::any_of(recipe.begin(), recipe.end(), [&](const LevelBubbleData& r) {
    return r.count > 0 && GoalTypeFromBubbleType(r.type) == goal && IsPlainColour(r.type);
  });
}

// Relies on the colour goals holding the values 0 to 4 in GoalType; renumbering that enum changes
// which goals get the missing-colour warnings.
bool IsColourGoal(GoalType type) {
  return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) <= 4;
}

}  // namespace

// "stars": {"two": share, "three": share}, shares of the move limit in (0, 1], two below
// three; a member left out keeps the value of `base`.
std::optional<StarThresholds> ReadStars(Checker& c, const Json& j, const std::string& where,
                                        StarThresholds base) {
  if (!c.Object(j, where, {"two", "three"})) return std::nullopt;
  bool ok = true;
  // base is this function's own copy, so members can be written straight into it: the caller's
  // stars do not change, and a failure returns nothing of the half-filled copy.
  for (auto [key, field] : {std::pair{"two", &base.two}, std::pair{"three", &base.three}}) {
    const Json* v = c.Member(j, key, where, false);
    if (!v) continue;
    // The range check lets 0 through, so 0 is refused separately. The second message is given only
    // when a number was read, since otherwise the fault is not about the value 0.
    if (auto share = c.Number(*v, Key(where, key), 0, 1); share && *share > 0)
      *field = *share;
    else {
      if (share) c.Error(Key(where, key), "must be a share of the moves above 0, not 0");
      ok = false;
    }
  }
  // Compared after the merge, so a lone member can clash with an inherited one: with a base of 0.3
  // and 0.6, a level stating only "two": 0.7 is refused. Equal shares are refused as well.
  if (ok && !(base.two < base.three)) {
    c.Error(where, "two stars must take a smaller share of the moves left than three (" + Limit(base.two) +
                       " is not below " + Limit(base.three) + ")");
    ok = false;
  }
  if (!ok) return std::nullopt;
  return base;
}

// Builds one level, or returns nothing if any error was found. Apart from a level that is no
// proper object, a fault only lowers ok and the checks go on, so an author sees as many faults as
// possible in one run. Warnings never lower ok. uses is filled even for a level that is refused.
std::optional<AuthoredLevel> ReadLevel(Checker& c, const Json& j, const std::string& where,
                                       const AuthoredContent& content, const std::set<std::string>& mapFiles,
                                       std::vector<ColourUse>& uses) {
  if (!c.Object(j, where, {"level", "moves", "goals", "levelMaps", "stars"})) return std::nullopt;
  bool ok = true;
  StarThresholds stars = content.stars;
  if (const Json* v = c.Member(j, "stars", where, false)) {
    if (auto own = ReadStars(c, *v, Key(where, "stars"), content.stars))
      stars = *own;
    else
      ok = false;
  }
  std::optional<int> level, moves;
  if (const Json* v = c.Member(j, "level", where, true))
    level = c.Int(*v, Key(where, "level"), 1, ContentLoader::kMaxLevelNumber);
  if (const Json* v = c.Member(j, "moves", where, true)) {
    moves = c.Int(*v, Key(where, "moves"), 0, ContentLoader::kMaxMoves);
    // The game's rule for it: input is off until PLAY, and the first move ends the play as lost
    // unless that move completes the level.
    if (moves == 0)
      c.Warning(Key(where, "moves"),
                "is 0: the first move takes the counter below 0 and the level is lost unless "
                "that move completes it");
  }
  // Both numbers must have been read for ok to hold, which is what lets the return at the end
  // dereference them.
  ok = ok && level && moves;

  std::vector<AuthoredGoal> goals = ReadGoals(c, j, where, ok);
  if (goals.size() > static_cast<size_t>(ContentLoader::kMaxLevelGoals)) {
    c.Error(Key(where, "goals"), "has " + Plural(goals.size(), "goal") + "; the HUD shows at most " +
                                     std::to_string(ContentLoader::kMaxLevelGoals));
    ok = false;
  }
  // Each goal is compared with all those before it, so a repeat is reported at the later place.
  // Three goals of one kind give three errors: goal 1 against 0, then goal 2 against 0 and against
  // 1.
  for (size_t a = 0; a < goals.size(); ++a)
    for (size_t b = 0; b < a; ++b)
      if (goals[a].type == goals[b].type) {
        c.Error(At(Key(where, "goals"), a), "repeats the goal type " +
                                                std::string(GoalTypeName(goals[a].type)) + " of goals[" +
                                                std::to_string(b) + "]");
        ok = false;
      }
  const bool levelDropGoal = std::any_of(
      goals.begin(), goals.end(), [](const AuthoredGoal& g) { return g.type == GoalType::DropObject; });

  std::vector<AuthoredLevelMap> levelMaps;
  // Separate from ok because the colour checks after the loop need sound recipes only; a fault in
  // the moves, say, should not silence them.
  bool recipesOk = true;
  const Json* maps = c.Array(j, "levelMaps", where, true);
  if (!maps) ok = false;
  if (maps && maps->empty()) {
    c.Error(Key(where, "levelMaps"), "needs at least one map");
    ok = false;
  }
  // Index 0 is the bottom map and the last entry the top one. The rules below differ between the
  // bottom and the maps above it, so the order of the list matters.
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
        if (!templateKnown)
          c.Error(Key(at, "map"),
                  "unknown map " + QuoteText(mapId) + " (there is no maps/" + ClipText(mapId) + ".json)");
        // A file that exists but gave no template leaves tpl null without a message here; the
        // level is still refused just below.
        if (auto it = content.maps.find(mapId); it != content.maps.end()) tpl = it->second;
      }
    }
    if (!tpl) ok = false;
    std::vector<AuthoredGoal> mapGoals = ReadGoals(c, entry, at, ok);
    std::vector<ColourUse> entryUses;
    // A fresh flag for each map, so that a faulty recipe in one map does not switch off the colour
    // warnings of the next.
    bool recipeOk = true;
    auto recipe = ReadRecipe(c, entry, at, recipeOk, entryUses);
    recipesOk = recipesOk && recipeOk;
    ok = ok && recipeOk;
    uses.insert(uses.end(), entryUses.begin(), entryUses.end());

    for (size_t g = 0; g < mapGoals.size(); ++g) {
      const GoalType type = mapGoals[g].type;
      const std::string goalWhere = At(Key(at, "goals"), g);
      if (type == GoalType::DropObject && !levelDropGoal) {
        c.Warning(goalWhere,
                  "drop objects are released only for a level with a DropObject level goal, so the goal "
                  "could never be met");
      } else if (type == GoalType::DropObject && m > 0) {
        c.Warning(goalWhere,
                  "drop objects are counted only on the ground of the bottom map, so a padlock of a map "
                  "above it could never open");
      }
      // A recipe with faults of its own is not a fair test of which colours fall.
      if (recipeOk && IsColourGoal(type) && mapGoals[g].score > 0 && !RecipeHas(*recipe, type))
        c.Warning(goalWhere,
                  "counts " + std::string(GoalTypeName(type)) +
                      " bubbles, but this map's bubbleStack has none, so the goal could never be met");
    }

    if (tpl) {
      const size_t chains = tpl->chains.size();
      const size_t g = mapGoals.size();
      const auto authoredGoals = entry.find("goals");
      // Looks at the text and not at mapGoals, which is also empty when every authored goal had a
      // fault; such an entry did ask for goals.
      const bool noGoals =
          authoredGoals == entry.end() || (authoredGoals->is_array() && authoredGoals->empty());
      // Only a warning, because zero chains with zero goals satisfies the one-chain-per-goal rule
      // below.
      if (m > 0 && chains == 0 && noGoals)
        c.Warning(at,
                  "map " + QuoteText(mapId) +
                      " has no chains and the entry no goals; play moves down only when "
                      "a padlock of the map above the bottom opens, so the maps below would never be played");
      if (m == 0) {
        if (auto floor = ContentLoader::FloorUnderSpawn(*tpl); !floor) {
          c.Error(at, "map " + QuoteText(mapId) +
                          " is the bottom map but has no wall under its spawn point (x = 0) "
                          "within its bounds: every bubble would fall out of the world");
          ok = false;
        } else {
          // Both sides are tried, -1 for left and 1 for right, so a floor open at both ends gets
          // two errors.
          for (float side : {-1.f, 1.f})
            if (!ContentLoader::WalledAbove(*tpl, *floor, side)) {
              c.Error(at, "map " + QuoteText(mapId) +
                              " is the bottom map but its floor under the spawn point (y = " + Limit(*floor) +
                              ") has no wall on its " + (side < 0 ? "left" : "right") +
                              ": the heap would roll off it");
              ok = false;
            }
        }
      }
      if (m > 0 && chains != g) {
        c.Error(at, "map " + QuoteText(mapId) + " has " + Plural(chains, "chain") + " but the entry has " +
                        Plural(g, "goal") + "; a map above the bottom needs one chain per goal");
        ok = false;
      }
      // With two goals the bottom map needs three chains, the third for the final padlock. One
      // chain with no goals passes, as does neither; one goal with no chains is refused.
      if (m == 0 && !(chains == 0 && g == 0) && chains != g + 1) {
        c.Error(
            at,
            "map " + QuoteText(mapId) + " has " + Plural(chains, "chain") + " and the entry has " +
                Plural(g, "goal") +
                "; the bottom map needs either no chains and no goals, or one chain per goal plus one for "
                "the final padlock");
        ok = false;
      }
    } else if (!templateKnown) {
      ok = false;
    }
    // Added even when the template is missing, so that the recipe checks below see this map too.
    // ok is already false then, so a null template never leaves this function.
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
    // Counts are summed per colour because a colour may have several records: two Red records of 1
    // each make a pair, while one Red and one Blue do not.
    std::map<BubbleType, long> perKind;
    for (const LevelBubbleData& r : *levelMaps.back().bubbleStack) perKind[r.type] += std::max(0, r.count);
    const bool pair =
        std::any_of(perKind.begin(), perKind.end(), [](const auto& k) { return k.second >= 2; });
    // The game ends such a play as lost once the board has settled with nothing to tap.
    if (!pair)
      c.Warning(
          Key(At(Key(where, "levelMaps"), levelMaps.size() - 1), "bubbleStack"),
          "gives no colour twice, and the top map's recipe is what the board starts with: no tap could ever "
          "collect two bubbles");
  }

  // A level goal is content with its colour in any one map, whereas a map's goal was checked
  // against that map's own recipe. This must run before goals and levelMaps are moved into the
  // result.
  for (size_t g = 0; recipesOk && !levelMaps.empty() && g < goals.size(); ++g) {
    const GoalType type = goals[g].type;
    if (!IsColourGoal(type) || goals[g].score == 0) continue;  // a goal of nothing needs no bubbles
    const bool anywhere = std::any_of(levelMaps.begin(), levelMaps.end(), [&](const AuthoredLevelMap& m) {
      return RecipeHas(*m.bubbleStack, type);
    });
    if (!anywhere)
      c.Warning(At(Key(where, "goals"), g),
                "counts " + std::string(GoalTypeName(type)) +
                    " bubbles, but no map of the level has them in its bubbleStack, so "
                    "the goal could never be met");
  }

  if (!ok) return std::nullopt;
  return AuthoredLevel{*level, *moves, std::move(goals), std::move(levelMaps), stars};
}

}  // namespace fw::content_reading
