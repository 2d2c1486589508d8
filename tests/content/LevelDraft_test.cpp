// The level editor's model: whatever the author taps, the level stays one the loader accepts;
// what the loader warns about lands on the field it names; a saved level loads back the same.
#include "content/LevelDraft.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/ContentLoader.h"
#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Throws when the level can't be opened, so a helper that returns a value can still stop its test,
// and gtest reports the loader's text. Callers declare the TempDir before the editor, so the
// folder outlives the editor that was given its path.
LevelEditor OpenLevel(const TempDir& scratch, int level, const std::string& content = FIZZ_TEST_CONTENT) {
  Result<LevelEditor> e = LevelEditor::Open(content, scratch.Path(), level);
  if (!e) throw std::runtime_error(e.Error());
  return std::move(e).Value();
}

// Joins the errors and passes over the warnings, so an empty string means the loader would take
// the draft even if it has remarks. Comparing with "" rather than counting puts the messages
// themselves into a failure's output.
std::string Errors(const std::vector<DraftIssue>& issues) {
  std::string all;
  for (const DraftIssue& i : issues)
    if (i.error) all += i.message + "\n";
  return all;
}

TEST(LevelDraft, OpensTheLevelAsTheFileHasIt) {
  TempDir scratch;
  LevelEditor e = OpenLevel(scratch, 4);
  const LevelDraft& d = e.Draft();
  EXPECT_EQ(d.level, 4);
  EXPECT_EQ(d.moves, 14);
  // An ASSERT, since the lines below index maps[1] and would read past the end if the test went
  // on.
  ASSERT_EQ(d.maps.size(), 2u);
  EXPECT_EQ(d.maps[0].map, "basin");
  EXPECT_EQ(d.maps[1].map, "shelf");
  ASSERT_EQ(d.maps[1].goals.size(), 1u);
  EXPECT_EQ(d.maps[1].goals[0].type, GoalType::Red);
  EXPECT_EQ(e.RecipeCount(1, BubbleType::Yellow), 18);
  // Unset means the level states no shares of its own; Stars() then has the file's to fall back
  // on.
  EXPECT_FALSE(d.stars.has_value());
  // Empty of warnings too, not only of errors, so whatever later tests find on level 4 comes from
  // their own edits.
  EXPECT_TRUE(e.Check().empty());
}

// One row of the table below. The loop runs setUp, takes a copy of the draft, runs edit, then
// hands the result to then. The two defaulted members come last so that a row can stop early; a
// row that needs setUp but no check has to spell out an empty then.
struct EditCase {
  const char* name;
  int level;
  std::function<bool(LevelEditor&)> edit;
  // What edit must return. A value that is merely cut to its range still counts as accepted; false
  // is for an edit that changes nothing.
  bool accepted;
  std::function<void(const LevelDraft&)> then = [](const LevelDraft&) {};
  std::function<bool(LevelEditor&)> setUp = [](LevelEditor&) { return true; };  // before the edit
};

// Each row is held to the same checks after its own: no errors from Check(), and a written folder
// that the real loader reads.
TEST(LevelDraft, EveryEditKeepsALevelTheLoaderAccepts) {
  const std::vector<EditCase> cases = {
      {"moves", 1, [](LevelEditor& e) { return e.SetMoves(33); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.moves, 33); }},
      {"moves bounded below: 0 is no limit at all", 1, [](LevelEditor& e) { return e.SetMoves(-5); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.moves, 1); }},
      {"moves bounded above", 1, [](LevelEditor& e) { return e.SetMoves(123456); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.moves, ContentLoader::kMaxMoves); }},
      {"a second level goal", 1, [](LevelEditor& e) { return e.AddGoal(GoalType::Red); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.goals.size(), 2u); }},
      {"a goal of a kind already there", 1, [](LevelEditor& e) { return e.AddGoal(GoalType::Blue); }, false},
      {"a fifth goal", 1, [](LevelEditor& e) { return e.AddGoal(GoalType::CrossExplosive); }, false,
       [](const LevelDraft& d) { EXPECT_EQ(d.goals.size(), 4u); },
       [](LevelEditor& e) {
         // Level 1 starts with one goal, so these three bring it to four, and the edit's goal is
         // the fifth. Should one of them be refused, && yields false and the loop's ASSERT on
         // setUp stops the test.
         return e.AddGoal(GoalType::Red) && e.AddGoal(GoalType::Green) &&
                e.AddGoal(GoalType::HorizontalExplosive);
       }},
      {"the level's only goal removed", 1, [](LevelEditor& e) { return e.RemoveGoal(0); }, false},
      {"a level goal removed where a padlock still holds one", 4,
       [](LevelEditor& e) { return e.RemoveGoal(0); }, true,
       [](const LevelDraft& d) { EXPECT_TRUE(d.goals.empty()); }},
      {"a goal's kind changed to one already there", 1,
       [](LevelEditor& e) { return e.SetGoalType(1, GoalType::Blue); }, false, [](const LevelDraft&) {},
       [](LevelEditor& e) { return e.AddGoal(GoalType::Red); }},
      {"a drop object goal bounded to the drop objects there can be", 1,
       [](LevelEditor& e) { return e.SetGoalType(0, GoalType::DropObject) && e.SetGoalScore(0, 80); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.goals[0].score, ContentLoader::kMaxDropObjects); }},
      {"a score bounded", 1, [](LevelEditor& e) { return e.SetGoalScore(0, 100000); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.goals[0].score, ContentLoader::kMaxGoalScore); }},
      {"a padlock's goal", 4, [](LevelEditor& e) { return e.SetMapGoalScore(1, 0, 12); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.maps[1].goals[0].score, 12); }},
      {"a padlock that is not there", 4, [](LevelEditor& e) { return e.SetMapGoalScore(0, 0, 12); }, false},
      {"own stars", 1,
       [](LevelEditor& e) {
         return e.SetStars({0.3f, 0.6f});
       },
       true,
       [](const LevelDraft& d) {
         // The parentheses around the braced value are needed: the preprocessor would otherwise
         // split the macro's arguments at the comma inside the braces.
         EXPECT_EQ(d.stars, (StarThresholds{0.3f, 0.6f}));
       }},
      {"two stars above three", 1,
       [](LevelEditor& e) {
         // Both shares are within range here, so only their order can be the reason for the
         // refusal.
         return e.SetStars({0.6f, 0.3f});
       },
       false},
      {"three stars past all the moves", 1,
       [](LevelEditor& e) {
         // The order is right here, so only the upper limit can refuse it: a share of 1 is already
         // all the moves.
         return e.SetStars({0.5f, 1.2f});
       },
       false},
      {"a map with padlocks over the top: its goals come with it", 1,
       [](LevelEditor& e) { return e.AddMapOnTop("twin"); }, true,
       [](const LevelDraft& d) {
         // Inside a lambda a failed ASSERT leaves the lambda alone, which is enough to guard
         // maps[1]; the loop's later checks still run.
         ASSERT_EQ(d.maps.size(), 2u);
         EXPECT_EQ(d.maps[1].goals.size(), 2u);
         // The new layer starts with the same recipe as the map under it, so it has bubbles to
         // drop before the author touches it.
         EXPECT_EQ(d.maps[1].stack, d.maps[0].stack);
       }},
      {"a layer's map swapped for one with fewer chains", 6,
       [](LevelEditor& e) { return e.SetMap(2, "shelf"); }, true,
       [](const LevelDraft& d) {
         EXPECT_EQ(d.maps[2].map, "shelf");
         EXPECT_EQ(d.maps[2].goals.size(), 1u);
       }},
      {"a map with no floor at the bottom", 1, [](LevelEditor& e) { return e.SetMap(0, "shelf"); }, false},
      {"a map that is not there", 1, [](LevelEditor& e) { return e.SetMap(0, "nowhere"); }, false},
      {"the bottom taken away, leaving a map with no floor", 4, [](LevelEditor& e) { return e.RemoveMap(0); },
       false},
      {"the top taken away", 6, [](LevelEditor& e) { return e.RemoveMap(2); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.maps.size(), 2u); }},
      {"the only map taken away", 1, [](LevelEditor& e) { return e.RemoveMap(0); }, false},
      {"a colour added to a recipe", 1,
       [](LevelEditor& e) { return e.SetRecipeCount(0, BubbleType::Pink, 7); }, true,
       [](const LevelDraft& d) {
         // A colour the recipe lacks is appended, so the existing entries keep their places.
         EXPECT_EQ(d.maps[0].stack.back(), (LevelBubbleData{BubbleType::Pink, 7}));
       }},
      {"a colour taken out of a recipe", 1,
       [](LevelEditor& e) { return e.SetRecipeCount(0, BubbleType::Red, 0); }, true,
       [](const LevelDraft& d) { EXPECT_EQ(d.maps[0].stack.size(), 2u); }},
      {"a recipe bounded to what the board holds", 1,
       [](LevelEditor& e) { return e.SetRecipeCount(0, BubbleType::Blue, 1000); }, true,
       [](const LevelDraft& d) {
         // The limit is on the recipe's total, not on one colour: the other colours hold 36, so
         // Blue gets what is left of kMaxRecipeBubbles instead of 1000.
         EXPECT_EQ(d.maps[0].stack[0].count, ContentLoader::kMaxRecipeBubbles - 36);
       }},
      {"a recipe's last colour taken out: one bubble stays", 2,
       [](LevelEditor& e) { return e.SetRecipeCount(0, BubbleType::Red, 0); }, true,
       [](const LevelDraft& d) {
         // A count of 0 normally removes the colour, but an empty recipe is not allowed, so the
         // last colour stays with a count of 1 and the edit is still accepted.
         EXPECT_EQ(d.maps[0].stack, (BubbleRecipe{{BubbleType::Red, 1}}));
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder and editor for each row, so no edit carries over into the next one.
    TempDir scratch;
    LevelEditor e = OpenLevel(scratch, c.level);
    ASSERT_TRUE(c.setUp(e));
    // Held by value, because it must keep the state after setUp while the edit works on the
    // editor's own draft.
    const LevelDraft before = e.Draft();
    EXPECT_EQ(c.edit(e), c.accepted);
    if (!c.accepted) {
      // A refusal must be all or nothing: an edit that changed part of the draft before failing
      // would show here.
      EXPECT_EQ(e.Draft(), before);
    }
    // Runs for refused edits as well; the fifth goal's row uses that to see that four goals
    // remain.
    c.then(e.Draft());
    EXPECT_EQ(Errors(e.Check()), "");
    // The folder the game would play the draft on loads, with the draft at its place.
    Result<std::string> dir = e.WriteContent();
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(dir) << dir.Error();
    const ContentLoadResult loaded = ContentLoader::Load(*dir);
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty error list after a good load.
    ASSERT_TRUE(loaded.Ok()) << loaded.errors.front();
    // Levels count from 1 and the vector from 0: level 6 is read from index 5.
    EXPECT_EQ(loaded.content.levels[static_cast<size_t>(c.level - 1)].moves, e.Draft().moves);
  }
}

// The texts are matched as fragments, so the wording around them may change without breaking the
// test.
TEST(LevelDraft, ARefusedEditSaysWhy) {
  struct Case {
    int level;
    std::function<bool(LevelEditor&)> edit;
    const char* says;
  };
  const std::vector<Case> cases = {
      {1, [](LevelEditor& e) { return e.RemoveGoal(0); }, "a level needs one goal at least"},
      {1, [](LevelEditor& e) { return e.AddGoal(GoalType::Blue); }, "the level has a Blue goal already"},
      {1, [](LevelEditor& e) { return e.SetMap(0, "shelf"); },
       "map \"shelf\" has no floor under the spawn point"},
      {1, [](LevelEditor& e) { return e.RemoveMap(0); }, "a level needs one map at least"},
      {4, [](LevelEditor& e) { return e.RemoveMap(0); }, "map \"shelf\" above has no floor"},
      {1,
       [](LevelEditor& e) {
         // Equal shares are refused too, so two stars must be strictly below three; the table of
         // edits above tries only the reversed order.
         return e.SetStars({0.5f, 0.5f});
       },
       "below three's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir scratch;
    LevelEditor e = OpenLevel(scratch, c.level);
    EXPECT_FALSE(c.edit(e));
    // Read straight after the refused edit, whose reason it holds.
    EXPECT_NE(e.Refusal().find(c.says), std::string::npos) << e.Refusal();
  }
}

TEST(LevelDraft, WarningsLandOnTheFieldTheyName) {
  TempDir scratch;
  LevelEditor e = OpenLevel(scratch, 4);
  // No map of level 4 drops Pink; the shelf's recipe has no Green.
  ASSERT_TRUE(e.SetGoalType(0, GoalType::Pink));
  ASSERT_TRUE(e.SetMapGoalType(1, 0, GoalType::Green));
  // With each of these colours down to a single bubble, no colour comes twice in the recipe, which
  // is what brings the warning on bubbleStack.
  for (BubbleType c : {BubbleType::Red, BubbleType::Blue, BubbleType::Yellow})
    ASSERT_TRUE(e.SetRecipeCount(1, c, 1));
  const std::vector<DraftIssue> issues = e.Check();
  EXPECT_EQ(Errors(issues), "");

  struct Expect {
    const char* field;
    const char* says;  // empty: nothing there
  };
  for (const Expect& x :
       std::vector<Expect>{{"goals[0]", "counts Pink bubbles, but no map of the level has them"},
                           {"levelMaps[1].goals[0]", "this map's bubbleStack has none"},
                           {"levelMaps[1].bubbleStack", "gives no colour twice"},
                           {"moves", ""},
                           {"levelMaps[0]", ""}}) {
    SCOPED_TRACE(x.field);
    const std::vector<DraftIssue> here = LevelEditor::IssuesOf(issues, x.field);
    // An empty text marks a field that must have no issue, which shows that warnings don't spill
    // onto fields they don't name.
    if (*x.says == 0) {
      EXPECT_TRUE(here.empty()) << here.front().message;
      continue;
    }
    // Exactly one, so that here[0] exists and a warning reported twice is noticed.
    ASSERT_EQ(here.size(), 1u);
    EXPECT_FALSE(here[0].error);
    // The prefix checked next says levels[3] because level 4 is at index 3; rfind with position 0
    // can match only at the start of the message.
    EXPECT_NE(here[0].message.find(x.says), std::string::npos) << here[0].message;
    // Named as --check-content names it: the real file, not the editor's copy.
    EXPECT_EQ(here[0].message.rfind(
                  "content warning: " + std::string(FIZZ_TEST_CONTENT) + "/levels.json: levels[3].", 0),
              0u)
        << here[0].message;
  }
  // A field takes what lies under it, and no field that only starts alike.
  EXPECT_EQ(LevelEditor::IssuesOf(issues, "levelMaps[1]").size(), 2u);
  // There is a warning on goals[0], and "goals[0" is a plain prefix of that name, so matching by
  // characters alone would wrongly return it.
  EXPECT_TRUE(LevelEditor::IssuesOf(issues, "goals[0").empty());
}

TEST(LevelDraft, SavedThenLoadedIsTheSameLevel) {
  TempDir scratch;
  LevelEditor e = OpenLevel(scratch, 6);
  ASSERT_TRUE(e.SetMoves(17));
  // In float this sum is about 0.45000002, one step above 0.45f, so the round trip is tried on a
  // share that is not the nearest float to its short decimal.
  ASSERT_TRUE(e.SetStars({0.25f, 0.4f + 0.05f}));  // as the screen's + makes it
  ASSERT_TRUE(e.AddGoal(GoalType::GiantExplosive));
  ASSERT_TRUE(e.SetMapGoalScore(2, 1, 9));
  ASSERT_TRUE(e.SetRecipeCount(0, BubbleType::Yellow, 3));
  const std::string file = scratch / "level-6.json";
  ASSERT_TRUE(e.Save(file));

  // Into the editor of another level: the same level lands there.
  TempDir other;
  // Starts from a different level so that the equality below can only come from the loaded text,
  // not from what the editor already held.
  LevelEditor back = OpenLevel(other, 1);
  std::ifstream in(file);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Result<void> loaded = back.Load(text, file);
  ASSERT_TRUE(loaded) << loaded.Error();
  EXPECT_EQ(back.Draft(), e.Draft());
  // Writing the loaded draft again gives the same text, character for character, so saving twice
  // does not alter a file.
  EXPECT_EQ(back.Text(), text);
  // Written as levels.json writes a level, every member the loader knows and no other.
  EXPECT_NE(text.find("\"three\": 0.45"), std::string::npos) << text;
}

TEST(LevelDraft, AShareALevelLeavesOutIsTheFiles) {
  TempDir content;
  // Works on a copy, because the test rewrites levels.json and the shared test content must stay
  // as it is.
  fs::copy(FIZZ_TEST_CONTENT, content.Path(), fs::copy_options::recursive);
  const std::string path = content / "levels.json";
  std::ifstream in(path);
  nlohmann::json all = nlohmann::json::parse(in);
  all["stars"] = {{"two", 0.1}, {"three", 0.3}};
  // Level 1 states only its three-star share. Its two-star share comes from the file, so Stars()
  // gives 0.1 and 0.5 while FileStars() stays at 0.1 and 0.3.
  all["levels"][0]["stars"] = {{"three", 0.5}};
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the editor opens the file.
  std::ofstream(path) << all.dump(1);
  TempDir scratch;
  LevelEditor e = OpenLevel(scratch, 1, content.Path());
  EXPECT_EQ(e.FileStars(), (StarThresholds{0.1f, 0.3f}));
  EXPECT_EQ(e.Stars(), (StarThresholds{0.1f, 0.5f}));
  EXPECT_EQ(LevelEditor::IssuesOf(e.Check(), "stars").size(), 0u);
}

TEST(LevelDraft, AFileThatDoesNotLoadChangesNothingAndSaysWhy) {
  struct Bad {
    std::string text;
    const char* says;
  };
  // Columns count from 1. The first text has 12 characters, so the parser misses its next token at
  // column 13, just past the end. In the last one the 65th bracket is the first beyond the 64
  // levels allowed.
  const std::vector<Bad> cases = {
      {"{\"level\": 1,", "level.json: line 1, column 13: not valid JSON"},
      {"[1, 2]", "level.json: (root): must be one level, an object"},
      {R"({"level": 1, "moves": 5, "goals": [{"type": "Red", "score": 3}],
          "levelMaps": [{"map": "bassin", "goals": [], "bubbleStack": [{"type": "Red", "count": 9}]}]})",
       "content error: level.json: levelMaps[0].map: unknown map \"bassin\""},
      {R"({"level": 1, "mvoes": 5, "levelMaps": []})", "content error: level.json: mvoes: unknown member"},
      {std::string(200, '['), "level.json: line 1, column 65: nested deeper than 64 levels"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.text);
    TempDir scratch;
    LevelEditor e = OpenLevel(scratch, 1);
    const LevelDraft before = e.Draft();
    // The text is passed in directly; "level.json" serves as the name that the messages start
    // with.
    Result<void> r = e.Load(b.text, "level.json");
    ASSERT_FALSE(r);
    EXPECT_NE(r.Error().find(b.says), std::string::npos) << r.Error();
    // Load must take the new level whole or not at all, so the author keeps the draft they had.
    EXPECT_EQ(e.Draft(), before);
    EXPECT_EQ(Errors(e.Check()), "");
  }
}

TEST(LevelDraft, OpeningALevelThatIsNotThereSaysSo) {
  TempDir scratch;
  // Calls Open directly, since OpenLevel would turn the failure into an exception. Level 30 is the
  // first number past the last level.
  Result<LevelEditor> e = LevelEditor::Open(FIZZ_TEST_CONTENT, scratch.Path(), 30);
  ASSERT_FALSE(e);
  EXPECT_NE(e.Error().find("levels.json: has no level 30 (levels 1 to 29)"), std::string::npos) << e.Error();
}

TEST(LevelDraft, BandsFollowTheCurveUnlessTheLevelStatesItsOwn) {
  struct Case {
    int level;
    double min, max;
  };
  // The rows sit on both sides of each step: the minimum falls between 10 and 11, 22 and 23, and
  // 27 and 28, where the maximum also drops to 0.9. Level 31 is back at 0.6 to 1, so the curve
  // does not simply get harder with the number.
  for (const Case& c : std::vector<Case>{{1, 0.85, 1},
                                         {10, 0.85, 1},
                                         {11, 0.6, 1},
                                         {20, 0.6, 1},
                                         {21, 0.6, 1},
                                         {22, 0.6, 1},
                                         {23, 0.4, 1},
                                         {27, 0.4, 1},
                                         {28, 0.25, 0.9},
                                         {30, 0.25, 0.9},
                                         {31, 0.6, 1},
                                         {99, 0.25, 0.9}}) {
    SCOPED_TRACE(c.level);
    const DifficultyBand b = DifficultyBands::Default(c.level);
    EXPECT_DOUBLE_EQ(b.min, c.min);
    EXPECT_DOUBLE_EQ(b.max, c.max);
  }
  TempDir dir;
  // Only level 31 is listed, with values unlike its default of 0.6 to 1, so a band taken from the
  // curve by mistake would show. The temporary stream closes before BandOf reads the file.
  std::ofstream(dir / "difficulty.json")
      << R"({"bands": [{"level": 31, "min": 0.5, "max": 0.8, "why": "a wall"}]})";
  const DifficultyBand own = BandOf(dir.Path(), 31);
  EXPECT_TRUE(own.stated);
  EXPECT_DOUBLE_EQ(own.min, 0.5);
  EXPECT_DOUBLE_EQ(own.max, 0.8);
  // The file exists but has no entry for 32, so the band is the curve's and is not marked as
  // stated.
  EXPECT_FALSE(BandOf(dir.Path(), 32).stated);
}

TEST(LevelDraft, TheBotsVerdictCountsTheBestPlaysAndTheAttempts) {
  std::vector<BotPlay> fifty;
  // Even plays are wins, 25 of them, each with i moves left. Multiples of 4 from 0 to 48 get three
  // stars, 13 in all. The odd plays are losses with high counters: if they counted, the best three
  // would be 49, 48 and 47, averaging 48 instead of 46.
  for (int i = 0; i < 50; ++i) fifty.push_back({i % 2 == 0, i, i % 4 == 0 ? 3 : 1});
  struct Case {
    const char* name;
    std::vector<BotPlay> plays;
    int wins, threeStars;
    double best;
    // Plays divided by wins, 50 / 25 = 2 for the first row; without a win there is no such number,
    // so it is nullopt rather than 0.
    std::optional<double> attempts;
  };
  // The share of best plays is rounded up, so even two plays give one: 5 % of 2 is 0.1, which
  // becomes 1, and the single win with 2 moves left makes the best 2.0. The lost play's three
  // stars are not counted.
  const std::vector<Case> cases = {
      // The best 5 % of 50 plays are 3 plays: the wins with 48, 46 and 44 moves left.
      {"fifty plays", fifty, 25, 13, 46.0, 2.0},
      // A play not won counts no moves, whatever its counter showed.
      {"one loss with moves on the counter", {{false, 9, 0}}, 0, 0, 0.0, std::nullopt},
      {"three stars only for a win", {{true, 2, 3}, {false, 0, 3}}, 1, 1, 2.0, 2.0},
      {"none", {}, 0, 0, 0.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BotVerdict v = TallyPlays(c.plays);
    EXPECT_EQ(v.plays, static_cast<int>(c.plays.size()));
    EXPECT_EQ(v.wins, c.wins);
    EXPECT_EQ(v.threeStars, c.threeStars);
    EXPECT_DOUBLE_EQ(v.bestMovesLeft, c.best);
    EXPECT_EQ(v.AttemptsPerWin(), c.attempts);
  }
}

}  // namespace
}  // namespace fw
