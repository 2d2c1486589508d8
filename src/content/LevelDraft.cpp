/*
 * Keeps one element of levels.json as an editable draft and puts each change through the content
 * loader before keeping it. Open loads the content folder, turns the chosen element into a draft
 * and fills a scratch folder with the other files. The edits change a copy of the draft and hand
 * it to Accept, which writes a full levels.json into the scratch folder, loads that folder and
 * takes the change back if an error stands at this level's place. The text read by Open stays the
 * base of each write. Two functions at the end stand apart: one sums up bot plays, the other looks
 * up a level's difficulty band.
 */
#include "content/LevelDraft.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <numeric>

#include "content/ContentLoader.h"
#include "platform/Json.h"
#include "platform/Storage.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
// The one JSON type the game instantiates already (the page pays for every other in size); the
// text an author reads is written in the file's own order by DraftText.
using Ordered = nlohmann::json;

std::string DraftPath(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

// The list starts as an array so that no goals are written as [] and not as null. Each inner pair
// list begins with a string, which is what makes the JSON library build an object from it.
Ordered GoalsJson(const std::vector<AuthoredGoal>& goals) {
  Ordered list = Ordered::array();
  for (const AuthoredGoal& g : goals) list.push_back({{"type", GoalTypeName(g.type)}, {"score", g.score}});
  return list;
}

// Builds the element that the checks put into levels.json. The library sorts an object's members
// by name, so this form is for the loader, while DraftText gives the one an author reads.
Ordered DraftJson(const LevelDraft& d) {
  Ordered j;
  j["level"] = d.level;
  j["moves"] = d.moves;
  // A float's share written as the author would write it (0.45, not 0.449999988).
  auto share = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
  // With no shares of its own the level gets no "stars" member at all, and the loader then applies
  // the default of levels.json.
  if (d.stars) j["stars"] = {{"two", share(d.stars->two)}, {"three", share(d.stars->three)}};
  j["goals"] = GoalsJson(d.goals);
  Ordered maps = Ordered::array();
  for (const DraftMap& m : d.maps) {
    Ordered stack = Ordered::array();
    for (const LevelBubbleData& r : m.stack)
      stack.push_back({{"type", BubbleTypeName(r.type)}, {"count", r.count}});
    maps.push_back({{"map", m.map}, {"goals", GoalsJson(m.goals)}, {"bubbleStack", std::move(stack)}});
  }
  j["levelMaps"] = std::move(maps);
  return j;
}

// Turns a name or a number from the file into its kind. The result is dereferenced without a test,
// so the value must be one the loader has already accepted.
template <class Kind>
Kind KindOf(const Ordered& v, std::optional<Kind> (*byName)(std::string_view),
            std::optional<Kind> (*byValue)(int64_t)) {
  std::optional<Kind> k = v.is_string() ? byName(v.get<std::string>()) : byValue(v.get<int64_t>());
  return *k;
}

// An owner without a "goals" member gives an empty list, the same as one with an empty array.
std::vector<AuthoredGoal> GoalsOf(const Ordered& owner) {
  std::vector<AuthoredGoal> goals;
  if (auto it = owner.find("goals"); it != owner.end())
    for (const Ordered& g : *it)
      goals.push_back(
          {KindOf<GoalType>(g["type"], GoalTypeFromName, GoalTypeFromValue), g["score"].get<int>()});
  return goals;
}

// A level the loader has accepted, read back into a draft: every member is there and in range.
LevelDraft DraftOf(const Ordered& j, StarThresholds fileStars) {
  LevelDraft d;
  d.level = j["level"].get<int>();
  d.moves = j["moves"].get<int>();
  d.goals = GoalsOf(j);
  // The draft holds either both shares or none. With file shares of 0.2 and 0.5, a level that
  // states only "three" as 0.6 becomes 0.2 and 0.6, and both are written out from then on.
  if (auto s = j.find("stars"); s != j.end()) {
    // A share the level leaves out is the file's, as the loader takes it.
    StarThresholds own = fileStars;
    if (s->contains("two")) own.two = (*s)["two"].get<float>();
    if (s->contains("three")) own.three = (*s)["three"].get<float>();
    d.stars = own;
  }
  for (const Ordered& m : j["levelMaps"]) {
    DraftMap dm;
    dm.map = m["map"].get<std::string>();
    dm.goals = GoalsOf(m);
    // A negative count becomes 0 in the draft, so the sums over a recipe never go down because of
    // a record.
    for (const Ordered& r : m["bubbleStack"])
      dm.stack.push_back({KindOf<BubbleType>(r["type"], BubbleTypeFromName, BubbleTypeFromValue),
                          std::max(0, r["count"].get<int>())});
    d.maps.push_back(std::move(dm));
  }
  return d;
}

// The loader's line split at its place: "content error: FILE: WHERE: WHAT".
struct Line {
  // True for a "content error" line, false for a "content warning" one; Accept refuses a change
  // only for the first.
  bool error = false;
  std::string file, where, what;
};

// Takes "content error: a/levels.json: levels[3].moves: missing" apart into the place
// "levels[3].moves" and the text "missing". A line with another opening or about another file
// gives none. `file` must match the loader's spelling of the path character for character.
std::optional<Line> Split(const std::string& text, const std::string& file) {
  Line l;
  const std::string error = "content error: ", warning = "content warning: ";
  size_t at;
  if (text.rfind(error, 0) == 0) {
    l.error = true;
    at = error.size();
  } else if (text.rfind(warning, 0) == 0) {
    at = warning.size();
  } else {
    return std::nullopt;
  }
  if (text.compare(at, file.size() + 2, file + ": ") != 0) return std::nullopt;
  at += file.size() + 2;
  // The first ": " after the file name ends the place, so the message itself may hold more of
  // them.
  const size_t colon = text.find(": ", at);
  if (colon == std::string::npos) return std::nullopt;
  l.file = file;
  l.where = text.substr(at, colon - at);
  l.what = text.substr(colon + 2);
  return l;
}

// The highest score of a goal of this kind: 50 for dropped objects, 9999 for the rest. The setters
// clamp to it, and a change of kind lowers a score that no longer fits.
int MaxScore(GoalType type) {
  return type == GoalType::DropObject ? ContentLoader::kMaxDropObjects : ContentLoader::kMaxGoalScore;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so a caller may hold on to
// the reference. The same goes for DraftColours.
const std::vector<GoalType>& DraftGoalKinds() {
  static const std::vector<GoalType> kinds = {GoalType::Yellow,         GoalType::Red,
                                              GoalType::Blue,           GoalType::Green,
                                              GoalType::Pink,           GoalType::HorizontalExplosive,
                                              GoalType::CrossExplosive, GoalType::GiantExplosive,
                                              GoalType::DropObject};
  return kinds;
}

const std::vector<BubbleType>& DraftColours() {
  static const std::vector<BubbleType> colours = {BubbleType::Yellow, BubbleType::Red, BubbleType::Blue,
                                                  BubbleType::Green, BubbleType::Pink};
  return colours;
}

// `level` is the place in play order counted from 1, not the "level" number written in the
// element. Faulty content fails with the loader's lines joined by line breaks, because DraftOf
// relies on values that have passed the loader.
Result<LevelEditor> LevelEditor::Open(const std::string& contentDir, const std::string& scratchDir,
                                      int level) {
  ContentLoadResult loaded = ContentLoader::Load(contentDir);
  if (!loaded.Ok()) {
    std::string lines;
    for (const std::string& e : loaded.errors) lines += (lines.empty() ? "" : "\n") + e;
    return Fail(lines);
  }
  const int count = static_cast<int>(loaded.content.levels.size());
  if (level < 1 || level > count)
    return Fail(DraftPath(contentDir, "levels.json") + ": has no level " + std::to_string(level) +
                " (levels 1 to " + std::to_string(count) + ")");
  LevelEditor e;
  e.contentDir_ = contentDir;
  e.scratchDir_ = scratchDir;
  e.position_ = static_cast<size_t>(level - 1);
  e.fileStars_ = loaded.content.stars;
  // Notes for each map what the edits need later: its chain count, which sets the number of map
  // goals, and whether it can be the bottom map. That takes a floor under the spawn point and a
  // wall on both sides of it; with no floor the flag stays false.
  for (const auto& [id, map] : loaded.content.maps) {
    DraftMapChoice c{id, static_cast<int>(map->chains.size()), false};
    if (auto floor = ContentLoader::FloorUnderSpawn(*map))
      c.bottom = ContentLoader::WalledAbove(*map, *floor, -1) && ContentLoader::WalledAbove(*map, *floor, 1);
    e.choices_.push_back(c);
  }
  // The raw text is kept besides the loaded content, since each check has to write back the other
  // levels as they stand in the file.
  auto text = Files::ReadAll(DraftPath(contentDir, "levels.json"));
  if (!text) return Fail(text.Error());
  e.levelsText_ = *text;
  const Ordered all = Ordered::parse(e.levelsText_);  // the loader has read it strictly already
  e.draft_ = DraftOf(all["levels"][e.position_], e.fileStars_);

  // The copy the checks and plays use: everything but levels.json, which each check writes.
  std::error_code ec;
  // Making the inner "maps" folder makes the ones above it too. A folder that exists already is no
  // error, so a scratch folder can be used again.
  fs::create_directories(fs::path(scratchDir) / "content" / "maps", ec);
  if (ec) return Fail(scratchDir + ": cannot be made: " + ec.message());
  for (const char* name : {"bubbles.json", "tips.json"}) {
    const fs::path from = fs::path(contentDir) / name;
    // A file the content folder does not have is passed over, as tips.json is optional.
    if (!fs::exists(from)) continue;
    fs::copy_file(from, fs::path(scratchDir) / "content" / name, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(from.string() + ": cannot be copied: " + ec.message());
  }
  for (const auto& entry : fs::directory_iterator(fs::path(contentDir) / "maps", ec)) {
    if (entry.path().extension() != ".json") continue;
    fs::copy_file(entry.path(), fs::path(scratchDir) / "content" / "maps" / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(entry.path().string() + ": cannot be copied: " + ec.message());
  }
  if (fs::exists(fs::path(contentDir) / "difficulty.json"))
    fs::copy_file(fs::path(contentDir) / "difficulty.json",
                  fs::path(scratchDir) / "content" / "difficulty.json", fs::copy_options::overwrite_existing,
                  ec);
  return e;
}

// Gives null for an unknown id. The pointer leads into the editor's own list, so it must not
// outlive the editor.
const DraftMapChoice* LevelEditor::Choice(const std::string& id) const {
  for (const DraftMapChoice& c : choices_)
    if (c.id == id) return &c;
  return nullptr;
}

namespace {

// The names go through the JSON writer, which adds the quotes and any escapes they need.
std::string GoalsText(const std::vector<AuthoredGoal>& goals) {
  std::string t = "[";
  for (size_t i = 0; i < goals.size(); ++i)
    t += (i ? ", " : "") + std::string("{\"type\": ") + Ordered(GoalTypeName(goals[i].type)).dump() +
         ", \"score\": " + std::to_string(goals[i].score) + "}";
  return t + "]";
}

// As levels.json writes a level: its members in the order the documentation gives them.
std::string DraftText(const LevelDraft& d) {
  // Rounds in double before writing: a float 0.45 widened to double is 0.449999988, which becomes
  // 0.45 again at three decimals.
  auto share = [](float v) { return Ordered(std::round(static_cast<double>(v) * 1000) / 1000).dump(); };
  std::string t =
      "{\n  \"level\": " + std::to_string(d.level) + ",\n  \"moves\": " + std::to_string(d.moves) + ",\n";
  if (d.stars)
    t += "  \"stars\": {\"two\": " + share(d.stars->two) + ", \"three\": " + share(d.stars->three) + "},\n";
  t += "  \"goals\": " + GoalsText(d.goals) + ",\n  \"levelMaps\": [";
  for (size_t m = 0; m < d.maps.size(); ++m) {
    const DraftMap& map = d.maps[m];
    t += std::string(m ? "," : "") + "\n    {\"map\": " + Ordered(map.map).dump() +
         ", \"goals\": " + GoalsText(map.goals) + ",\n     \"bubbleStack\": [";
    for (size_t r = 0; r < map.stack.size(); ++r)
      t += (r ? ", " : "") + std::string("{\"type\": ") + Ordered(BubbleTypeName(map.stack[r].type)).dump() +
           ", \"count\": " + std::to_string(map.stack[r].count) + "}";
    t += "]}";
  }
  return t + "\n  ]\n}\n";
}

}  // namespace

std::string LevelEditor::Text() const { return DraftText(draft_); }

// Starts from the text read by Open each time, so nothing of an earlier or refused draft stays
// behind. Returns the scratch content folder, ready to be given to the loader.
Result<std::string> LevelEditor::WriteContent() const {
  Ordered all = Ordered::parse(levelsText_);
  all["levels"][position_] = DraftJson(draft_);
  const std::string dir = DraftPath(scratchDir_, "content");
  if (auto written = Files::WriteAtomic(DraftPath(dir, "levels.json"), all.dump(1) + "\n"); !written)
    return Fail(written.Error());
  return dir;
}

namespace {

// The loader's lines about the element at `position`, with the copy's file named as the real one.
std::vector<DraftIssue> IssuesAt(const ContentLoadResult& loaded, const std::string& copy,
                                 const std::string& real, size_t position) {
  // A line counts when its place begins with this prefix, and the prefix is then cut off: for
  // position 3, "levels[3].levelMaps[0].map" gives the field "levelMaps[0].map", and a fault of
  // the element itself gives an empty field.
  const std::string prefix = "levels[" + std::to_string(position) + "]";
  std::vector<DraftIssue> issues;
  auto take = [&](const std::string& text) {
    std::optional<Line> l = Split(text, copy);
    if (!l || l->where.rfind(prefix, 0) != 0) return;
    std::string field = l->where.substr(prefix.size());
    if (!field.empty() && field[0] == '.') field.erase(0, 1);
    if (!field.empty() && field[0] == '[') return;  // levels[10] when the draft is levels[1]
    issues.push_back({field,
                      std::string(l->error ? "content error: " : "content warning: ") + real + ": " +
                          l->where + ": " + l->what,
                      l->error});
  };
  for (const std::string& e : loaded.errors) take(e);
  for (const std::string& w : loaded.warnings) take(w);
  return issues;
}

}  // namespace

// Rewrites the scratch levels.json although the editor itself stays unchanged. If the write fails,
// the result is a single error with an empty field, so that Accept refuses the change and does not
// take an unchecked one.
std::vector<DraftIssue> LevelEditor::Check() const {
  Result<std::string> dir = WriteContent();
  if (!dir) return {{"", "content error: " + dir.Error(), true}};
  const ContentLoadResult loaded = ContentLoader::Load(*dir);
  return IssuesAt(loaded, DraftPath(*dir, "levels.json"), DraftPath(contentDir_, "levels.json"), position_);
}

// Picks the issues of a field and of what lies beneath it. "level" does not take
// "levelMaps[0].map", because the character after the match must be a dot or a bracket. An empty
// field takes only the issues of the level as a whole.
std::vector<DraftIssue> LevelEditor::IssuesOf(const std::vector<DraftIssue>& issues,
                                              const std::string& field) {
  std::vector<DraftIssue> out;
  for (const DraftIssue& i : issues) {
    const bool under =
        i.field.rfind(field, 0) == 0 &&
        (i.field.size() == field.size() || i.field[field.size()] == '.' || i.field[field.size()] == '[');
    if (field.empty() ? i.field.empty() : under) out.push_back(i);
  }
  return out;
}

// Returns false each time, so that an edit can store its reason and end in one statement.
bool LevelEditor::Refuse(const std::string& why) {
  refusal_ = why;
  return false;
}

// The new draft has to be in place before the check, because Check writes out the member and not
// an argument. An error puts the old draft back and keeps the first error's message as the
// refusal; warnings do not stop a change. Success clears the last refusal.
bool LevelEditor::Accept(const LevelDraft& next) {
  const LevelDraft before = draft_;
  draft_ = next;
  const std::vector<DraftIssue> issues = Check();
  auto fault = std::find_if(issues.begin(), issues.end(), [](const DraftIssue& i) { return i.error; });
  if (fault != issues.end()) {
    draft_ = before;
    (void)WriteContent();  // the copy holds the draft again
    return Refuse(fault->message);
  }
  refusal_.clear();
  return true;
}

int LevelEditor::GoalsTotal(const LevelDraft& d) const {
  size_t n = d.goals.size();
  for (const DraftMap& m : d.maps) n += m.goals.size();
  return static_cast<int>(n);
}

// Fits the number of goals to the map's chains: the bottom map takes one fewer than it has chains,
// a higher map one for each. With 3 chains that is 2 at the bottom and 3 above. Goals already
// there keep their order, and those too many are cut from the end.
void LevelEditor::FitMapGoals(LevelDraft& d, size_t map) const {
  DraftMap& m = d.maps[map];
  const DraftMapChoice* c = Choice(m.map);
  const int chains = c ? c->chains : 0;
  const size_t want = static_cast<size_t>(map > 0 ? chains : std::max(0, chains - 1));
  // A new padlock counts the first colour its own recipe drops, so that it can open.
  GoalType colour = GoalType::Blue;
  // Records with a count of 0 are passed over since they drop nothing; Blue stays when no record
  // has any bubbles.
  for (const LevelBubbleData& r : m.stack)
    if (r.count > 0) {
      colour = GoalTypeFromBubbleType(r.type);
      break;
    }
  while (m.goals.size() < want) m.goals.push_back({colour, 10});
  m.goals.resize(want);
}

// A value outside the range is clamped, not refused. When nothing changes, the result is false
// without a check, and the refusal text stays what it was; the score and recipe setters do the
// same.
bool LevelEditor::SetMoves(int moves) {
  LevelDraft next = draft_;
  next.moves = std::clamp(moves, 1, ContentLoader::kMaxMoves);
  return next != draft_ && Accept(next);
}

bool LevelEditor::SetStars(StarThresholds stars) {
  // Shares as the file writes them, so that a saved level reads back the same.
  for (float* v : {&stars.two, &stars.three})
    *v = static_cast<float>(std::round(static_cast<double>(*v) * 1000) / 1000);
  // Tested after the rounding, so 0.4501 and 0.4504 both become 0.45 and are refused as equal.
  // Written as a negated whole, the test also refuses a share that is not a number.
  if (!(stars.two > 0 && stars.two < stars.three && stars.three <= 1))
    return Refuse("two stars take a share above 0 and below three's, three at most all the moves");
  LevelDraft next = draft_;
  next.stars = stars;
  return Accept(next);
}

// Without shares of its own the level is written with no "stars" member, which brings back the
// file's default.
bool LevelEditor::UseFileStars() {
  LevelDraft next = draft_;
  next.stars.reset();
  return Accept(next);
}

bool LevelEditor::AddGoal(GoalType type) {
  if (draft_.goals.size() >= static_cast<size_t>(ContentLoader::kMaxLevelGoals))
    return Refuse("the HUD shows at most " + std::to_string(ContentLoader::kMaxLevelGoals) + " level goals");
  for (const AuthoredGoal& g : draft_.goals)
    if (g.type == type) return Refuse("the level has a " + std::string(GoalTypeName(type)) + " goal already");
  LevelDraft next = draft_;
  // A new goal starts at 10, which is within the limit of each kind.
  next.goals.push_back({type, std::min(10, MaxScore(type))});
  return Accept(next);
}

// A goal number out of range gives false with no refusal text.
bool LevelEditor::RemoveGoal(size_t goal) {
  if (goal >= draft_.goals.size()) return false;
  // Map goals count as well, so the last level goal can go as long as a map still has one.
  if (GoalsTotal(draft_) <= 1) return Refuse("a level needs one goal at least, or its first pop wins it");
  LevelDraft next = draft_;
  next.goals.erase(next.goals.begin() + static_cast<long>(goal));
  return Accept(next);
}

bool LevelEditor::SetGoalType(size_t goal, GoalType type) {
  if (goal >= draft_.goals.size()) return false;
  // The goal's own place is left out of the search, so setting the kind it already has is not
  // taken for a duplicate.
  for (size_t i = 0; i < draft_.goals.size(); ++i)
    if (i != goal && draft_.goals[i].type == type)
      return Refuse("the level has a " + std::string(GoalTypeName(type)) + " goal already");
  LevelDraft next = draft_;
  next.goals[goal].type = type;
  // A Red goal of 200 turned into a DropObject goal comes down to 50; lower scores stay.
  next.goals[goal].score = std::min(next.goals[goal].score, MaxScore(type));
  return Accept(next);
}

bool LevelEditor::SetGoalScore(size_t goal, int score) {
  if (goal >= draft_.goals.size()) return false;
  LevelDraft next = draft_;
  next.goals[goal].score = std::clamp(score, 0, MaxScore(next.goals[goal].type));
  return next != draft_ && Accept(next);
}

// Does not look for a second goal of the same kind, as SetGoalType does; the loader's check in
// Accept decides alone.
bool LevelEditor::SetMapGoalType(size_t map, size_t goal, GoalType type) {
  if (map >= draft_.maps.size() || goal >= draft_.maps[map].goals.size()) return false;
  LevelDraft next = draft_;
  AuthoredGoal& g = next.maps[map].goals[goal];
  g.type = type;
  g.score = std::min(g.score, MaxScore(type));
  return Accept(next);
}

bool LevelEditor::SetMapGoalScore(size_t map, size_t goal, int score) {
  if (map >= draft_.maps.size() || goal >= draft_.maps[map].goals.size()) return false;
  LevelDraft next = draft_;
  AuthoredGoal& g = next.maps[map].goals[goal];
  g.score = std::clamp(score, 0, MaxScore(g.type));
  return next != draft_ && Accept(next);
}

// The recipe stays as it was while the goals are fitted to the new map's chains. Place 0 is the
// bottom map, the only one that needs the floor.
bool LevelEditor::SetMap(size_t map, const std::string& id) {
  const DraftMapChoice* c = Choice(id);
  if (map >= draft_.maps.size() || !c) return false;
  if (map == 0 && !c->bottom)
    return Refuse("map \"" + id + "\" has no floor under the spawn point, so it cannot be the bottom map");
  LevelDraft next = draft_;
  next.maps[map].map = id;
  FitMapGoals(next, map);
  // Needed after the fitting: a bottom map with one chain takes no goals, which may leave none in
  // the whole level.
  if (GoalsTotal(next) == 0) return Refuse("the level would have no goal left");
  return Accept(next);
}

// The last map in the list is the top one. The copied recipe has to be set before the goals are
// fitted, since a new goal takes its colour from it.
bool LevelEditor::AddMapOnTop(const std::string& id) {
  const DraftMapChoice* c = Choice(id);
  if (!c) return false;
  LevelDraft next = draft_;
  DraftMap top;
  top.map = id;
  top.stack = draft_.maps.back().stack;  // the heap the level starts with stays as it was
  next.maps.push_back(std::move(top));
  FitMapGoals(next, next.maps.size() - 1);
  return Accept(next);
}

bool LevelEditor::RemoveMap(size_t map) {
  if (map >= draft_.maps.size()) return false;
  if (draft_.maps.size() <= 1) return Refuse("a level needs one map at least");
  LevelDraft next = draft_;
  next.maps.erase(next.maps.begin() + static_cast<long>(map));
  // The map above moves down to place 0, so it must have a floor and now takes one goal fewer:
  // with 3 chains, its third goal is cut.
  if (map == 0) {
    const DraftMapChoice* c = Choice(next.maps[0].map);
    if (!c || !c->bottom)
      return Refuse("map \"" + next.maps[0].map +
                    "\" above has no floor under the spawn point, so it cannot be the bottom map");
    FitMapGoals(next, 0);
  }
  if (GoalsTotal(next) == 0) return Refuse("the level would have no goal left");
  return Accept(next);
}

// Adds up all records of the colour: Red 5, Blue 3, Red 2 gives 7 for Red.
int LevelEditor::RecipeCount(size_t map, BubbleType colour) const {
  if (map >= draft_.maps.size()) return 0;
  int n = 0;
  for (const LevelBubbleData& r : draft_.maps[map].stack)
    if (r.type == colour) n += r.count;
  return n;
}

bool LevelEditor::SetRecipeCount(size_t map, BubbleType colour, int count) {
  if (map >= draft_.maps.size() || !IsPlainColour(colour)) return false;
  LevelDraft next = draft_;
  BubbleRecipe& stack = next.maps[map].stack;
  int others = 0;
  for (const LevelBubbleData& r : stack)
    if (r.type != colour) others += r.count;
  // The whole recipe stays within 500 bubbles: with 480 of other colours this one can reach 20.
  // When it is the only colour, at least 1 must remain, so the recipe cannot be emptied.
  count = std::clamp(count, others > 0 ? 0 : 1, ContentLoader::kMaxRecipeBubbles - others);
  // One record a colour: the first keeps its place, the rest of that colour go.
  auto first =
      std::find_if(stack.begin(), stack.end(), [&](const LevelBubbleData& r) { return r.type == colour; });
  // A colour not yet in the recipe goes to the end, and only with a count above 0, so no empty
  // record is added.
  if (first == stack.end()) {
    if (count > 0) stack.push_back({colour, count});
  } else {
    first->count = count;
    // Erasing behind `first` leaves that iterator valid, so it can still be used to erase the
    // record itself when the count is 0. Done the other way round, it would no longer point at
    // this colour.
    stack.erase(std::remove_if(std::next(first), stack.end(),
                               [&](const LevelBubbleData& r) { return r.type == colour; }),
                stack.end());
    if (count == 0) stack.erase(first);
  }
  return next != draft_ && Accept(next);
}

// Replaces the draft with a level read from text; `name` only stands for the file in messages. The
// depth is tested before parsing, and the draft changes only when the loader finds no error at
// this place.
Result<void> LevelEditor::Load(const std::string& text, const std::string& name) {
  // A hostile file must not take the parser down with it.
  if (auto at = FindShapeFault(text, ContentLoader::kMaxNesting))
    return Fail(name + ": " + json_detail::LineColumn(text, at->at) + ": nested deeper than " +
                std::to_string(ContentLoader::kMaxNesting) + " levels");
  JsonFault fault;
  Result<Ordered> parsed = ParseJsonStrict<Ordered>(text, &fault);
  if (!parsed) return Fail(name + ": " + fault.where + ": " + fault.what);
  if (!parsed->is_object())
    return Fail(name + ": (root): must be one level, an object, not " + DescribeJson(*parsed));
  Ordered all = Ordered::parse(levelsText_);
  // The parsed element goes in as it is and not by way of a draft, so the loader also sees members
  // that a draft has no room for, such as misspelt ones.
  all["levels"][position_] = *parsed;
  const std::string dir = DraftPath(scratchDir_, "content");
  if (auto written = Files::WriteAtomic(DraftPath(dir, "levels.json"), all.dump(1) + "\n"); !written)
    return Fail(written.Error());
  const ContentLoadResult loaded = ContentLoader::Load(dir);
  std::string faults;
  for (const DraftIssue& i : IssuesAt(loaded, DraftPath(dir, "levels.json"), name, position_)) {
    if (!i.error) continue;
    // Named as the file itself says it: the level is the whole file.
    std::string line = i.message;
    // Cuts the element's place from the message: "levels[4].moves" becomes "moves", and a fault of
    // the element itself is shown at "(root)".
    const std::string place = name + ": levels[" + std::to_string(position_) + "]";
    if (auto at = line.find(place); at != std::string::npos) {
      std::string rest = line.substr(at + place.size());
      if (rest.rfind(".", 0) == 0)
        rest.erase(0, 1);
      else if (rest.rfind(": ", 0) == 0)
        rest = "(root)" + rest;
      line = line.substr(0, at) + name + ": " + rest;
    }
    faults += (faults.empty() ? "" : "\n") + line;
  }
  if (!faults.empty()) {
    (void)WriteContent();  // the copy holds the draft again
    return Fail(faults);
  }
  // DraftOf may read without tests only here, after the loader has accepted the same values.
  draft_ = DraftOf(*parsed, fileStars_);
  return {};
}

// Writes this one level as an object of its own, the form that Load reads, and not a whole
// levels.json.
Result<void> LevelEditor::Save(const std::string& path) const { return Files::WriteAtomic(path, Text()); }

// Sums up a set of plays. A lost play counts as 0 moves left, so the mean of the best plays sinks
// when there are fewer wins than plays in that share.
BotVerdict TallyPlays(const std::vector<BotPlay>& plays) {
  BotVerdict v;
  v.plays = static_cast<int>(plays.size());
  std::vector<int> left;
  for (const BotPlay& p : plays) {
    v.wins += p.won;
    v.threeStars += p.won && p.stars >= 3;
    left.push_back(p.won ? p.movesLeft : 0);
  }
  // Without plays the share below would still be one play and would read past the end of the empty
  // list.
  if (left.empty()) return v;
  std::sort(left.begin(), left.end(), std::greater<>());
  // The best twentieth of the plays, rounded up and at least one: 10 plays give 1, 50 give 3, 100
  // give 5.
  const size_t best = std::max<size_t>(1, (left.size() * 5 + 99) / 100);
  v.bestMovesLeft =
      std::accumulate(left.begin(), left.begin() + static_cast<long>(best), 0.0) / static_cast<double>(best);
  return v;
}

// Reads the band from the file on each call, without loading the other content. A missing or
// unreadable file gives the default curve.
DifficultyBand BandOf(const std::string& contentDir, int level) {
  const std::string path = DraftPath(contentDir, "difficulty.json");
  if (!Files::Exists(path)) return DifficultyBands::Default(level);
  auto text = Files::ReadAll(path);
  if (!text) return DifficultyBands::Default(level);
  // The author's check holds this file to its rules; here a fault only means the default.
  Result<Ordered> j = ParseJsonStrict<Ordered>(*text);
  if (!j || !j->is_object() || !j->contains("bands") || !(*j)["bands"].is_array())
    return DifficultyBands::Default(level);
  for (const Ordered& b : (*j)["bands"]) {
    // The type is tested before the number is read, because the JSON library throws when asked for
    // a number from, say, a string.
    if (!b.is_object() || !b.contains("level") || !b["level"].is_number_integer() ||
        b["level"].get<int64_t>() != level)
      continue;
    // The first record with this level number decides. If its ends are missing or out of order,
    // such as 0.6 to 0.4, the search stops and the default holds, even when a later record names
    // the same level.
    if (!b.contains("min") || !b.contains("max") || !b["min"].is_number() || !b["max"].is_number()) break;
    const double lo = b["min"].get<double>(), hi = b["max"].get<double>();
    if (!(lo >= 0 && lo <= hi && hi <= 1)) break;
    DifficultyBand band;
    band.min = lo;
    band.max = hi;
    band.stated = true;
    if (b.contains("why") && b["why"].is_string()) band.why = b["why"].get<std::string>();
    return band;
  }
  return DifficultyBands::Default(level);
}

}  // namespace fw
