// Loading the authored content: the shipped assets load cleanly, and each rule the game relies
// on, broken once in an otherwise good content folder, gives one error naming file and place.
#include "content/ContentLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Joins the messages one to a line, so a failed check prints what the loader said and not just a
// count.
std::string Dump(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(ContentLoader, ShippedAssetsLoad) {
  const ContentLoadResult result = ContentLoader::Load(FIZZ_SOURCE_ASSETS);
  ASSERT_TRUE(result.Ok()) << Dump(result.errors);
  const AuthoredContent& c = result.content;
  // A lower bound and not the exact number, so that levels can be added without a change to this
  // test.
  ASSERT_GE(c.levels.size(), 30u);
  // Every entry is linked to its template, whatever maps the designers give each level.
  for (const AuthoredLevel& level : c.levels)
    for (const auto& entry : level.levelMaps) {
      // The template pointer is filled in by the loader after both files are read. A null one
      // would end the test here, before its id is read.
      ASSERT_NE(entry.mapTemplate, nullptr) << "level " << level.level;
      EXPECT_EQ(entry.mapTemplate->id, entry.map) << "level " << level.level;
    }
  EXPECT_TRUE(c.maps.count("basin"));
  EXPECT_FALSE(c.continuousMaps.empty());
  EXPECT_EQ(c.bubbles.size(), 9u);
  EXPECT_TRUE(result.warnings.empty()) << Dump(result.warnings);
}

// A small content folder that loads cleanly: 29 one-map levels, a plain map, a map with one
// chain and a map with two, and the catalogue.
struct Fixture {
  // The files are kept as JSON and not as the game's structs, so a case can give a member the
  // wrong type, misspell it or leave it out.
  Json levels;
  // The key becomes the file name. The id inside the JSON is separate, which lets a case make the
  // two differ.
  std::map<std::string, Json> maps;
  Json bubbles;
  std::optional<Json> tips;        // tips.json is written only when set
  std::optional<Json> difficulty;  // difficulty.json, likewise
  // The folders Write made, removed with the last copy of the fixture.
  mutable std::vector<std::shared_ptr<TempDir>> written;

  // Builds a new fixture at each call, so an edit in one case can't reach the next. It has to load
  // without a warning too, since the cases below count warnings as well as errors.
  static Fixture Good() {
    Fixture f;
    Json list = Json::array();
    // 29 is the smallest number of levels the loader accepts; with one fewer it reports an error,
    // as the case with too few levels shows.
    for (int n = 1; n <= 29; ++n) {
      // The goal asks for red and the recipe has red, so it can be met. One record gives its
      // colour as the number 2, which is read as Blue, so names and numbers are both in use. The
      // five records add up to 50 bubbles, which leaves room below the limit of 500 for a case to
      // raise one count.
      list.push_back({{"level", n},
                      {"moves", 20},
                      {"goals", {{{"type", "Red"}, {"score", 12}}}},
                      {"levelMaps",
                       {{{"map", "basin"},
                         {"goals", Json::array()},
                         {"bubbleStack",
                          {{{"type", "Red"}, {"count", 10}},
                           {{"type", 2}, {"count", 10}},
                           {{"type", "Green"}, {"count", 10}},
                           {{"type", "Yellow"}, {"count", 10}},
                           {{"type", "Pink"}, {"count", 10}}}}}}}});
    }
    f.levels = {{"levels", list}};
    // The wall is one open line: down the left side at x -4.3, along the floor at y -7 and up the
    // right side. The level checks need all three parts, a floor under the spawn point and a wall
    // on each side, and the cases further down take them away one by one.
    auto map = [](const std::string& id, int chains) {
      Json m = {{"id", id},
                {"type", "Continuous"},
                {"width", 9},
                {"height", 16},
                {"walls", {{{-4.3, 8}, {-4.3, -7}, {4.3, -7}, {4.3, 8}}}},
                {"chains", Json::array()},
                {"cameraMin", {0, 0}},
                {"cameraMax", {0, 0}}};
      // Each chain runs from wall to wall, the first at height 2 and the next one unit above it.
      for (int k = 0; k < chains; ++k) m["chains"].push_back({{"from", {-4.3, 2 + k}}, {"to", {4.3, 2 + k}}});
      return m;
    };
    f.maps["basin"] = map("basin", 0);
    // No level of the good fixture plays the two maps with chains. A case that needs a chain
    // switches its entry to one of them.
    f.maps["onechain"] = map("onechain", 1);
    f.maps["twochains"] = map("twochains", 2);
    // The number 1 stands for the limited type, so this map is the one that lands in limitedMaps
    // while the other two are continuous.
    f.maps["twochains"]["type"] = 1;
    // These are the kinds the loader insists on: the colours the recipes use and the explosive
    // ones. The order matters, because cases erase or edit entries by index: 2 is Blue, 4 is Pink,
    // 5 HorizontalExplosive and 7 GiantExplosive.
    Json entries = Json::array();
    for (const char* t : {"Yellow", "Red", "Blue", "Green", "Pink", "HorizontalExplosive", "CrossExplosive",
                          "GiantExplosive"})
      entries.push_back({{"type", t}, {"sprite", std::string("s_") + t}, {"color", {1, 0.5, 0, 1}}});
    f.bubbles = {{"bubbles", entries}};
    return f;
  }

  // Each call writes a new folder, so one fixture can be changed and written again without meeting
  // files from the time before. It is const, which is why the list of folders is mutable.
  std::string Write() const {
    const std::string dir = written.emplace_back(std::make_shared<TempDir>("fizz-content"))->Path();
    // An output stream does not create directories, so the maps folder has to be there before the
    // first map is written.
    fs::create_directories(dir + "/maps");
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before the loader opens it.
    std::ofstream(dir + "/levels.json") << levels.dump(2);
    std::ofstream(dir + "/bubbles.json") << bubbles.dump(2);
    for (const auto& [id, m] : maps) std::ofstream(dir + "/maps/" + id + ".json") << m.dump(2);
    // Without a value no file is written at all. That is how the tests for a folder with no tips
    // or no bands get one.
    if (tips) std::ofstream(dir + "/tips.json") << tips->dump(2);
    if (difficulty) std::ofstream(dir + "/difficulty.json") << difficulty->dump(2);
    return dir;
  }
};

// Returns a reference into the fixture, so an assignment changes what Write will put out. The
// index is the position from 0: Level(f, 3) is the level numbered 4 and appears as levels[3] in
// messages.
Json& Level(Fixture& f, size_t i) { return f.levels["levels"][i]; }
// Entry 0 is the bottom map of a level and the last entry the top one, where play begins.
Json& Entry(Fixture& f, size_t i, size_t m = 0) { return Level(f, i)["levelMaps"][m]; }
// The type is Json and not a string, so a goal can be named or numbered: 1 is Red and 20000 is
// DropObject.
Json Goal(const Json& type, int score) { return {{"type", type}, {"score", score}}; }

TEST(ContentLoader, GoodFixtureLoadsAndKeepsWhatItSays) {
  // The chain counts follow the rule for stacked maps. An upper map has one chain per goal: two
  // for two, one for one. The bottom map has one chain more than its goals, for the final padlock,
  // so one for none; with no goals it may also have no chains, as in the other levels.
  Fixture f = Fixture::Good();
  // A three-map level that uses every chain rule correctly.
  Level(f, 3)["levelMaps"] = {
      {{"map", "onechain"}, {"goals", Json::array()}, {"bubbleStack", {{{"type", "Red"}, {"count", 30}}}}},
      {{"map", "twochains"},
       {"goals", {Goal("Blue", 5), Goal(1, 6)}},
       {"bubbleStack", {{{"type", "Blue"}, {"count", 20}}, {{"type", "Red"}, {"count", 20}}}}},
      {{"map", "onechain"},
       {"goals", {Goal("Red", 5)}},
       {"bubbleStack", {{{"type", "Red"}, {"count", 30}}}}}};
  // Two records of one colour make a pair on the board, though each gives one.
  Entry(f, 5)["bubbleStack"] = {
      {{"type", "Red"}, {"count", 1}}, {{"type", "Blue"}, {"count", 1}}, {{"type", "Red"}, {"count", 1}}};
  // Uses the number of the goal type, which has to come back as DropObject below.
  Level(f, 4)["goals"].push_back(Goal(20000, 3));
  const std::string dir = f.Write();
  const ContentLoadResult r = ContentLoader::Load(dir);
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  // The three levels changed above are unusual but correct, so a warning here would mean that a
  // rule is too strict.
  EXPECT_TRUE(r.warnings.empty()) << "the author's check would pass it\n" << Dump(r.warnings);
  ASSERT_EQ(r.content.levels.size(), 29u);
  const AuthoredLevel& level4 = r.content.levels[3];
  ASSERT_EQ(level4.levelMaps.size(), 3u);
  EXPECT_EQ(level4.levelMaps[1].map, "twochains");
  // The link to the template has to be made for upper maps as well, and with the right map: this
  // one has two chains.
  EXPECT_EQ(level4.levelMaps[1].mapTemplate->chains.size(), 2u);
  ASSERT_EQ(level4.levelMaps[1].goals.size(), 2u);
  // The goal was written as the number 1, so this checks that a number and a name lead to the same
  // type.
  EXPECT_EQ(level4.levelMaps[1].goals[1].type, GoalType::Red);
  EXPECT_EQ(level4.levelMaps[1].goals[1].score, 6);
  EXPECT_EQ(*level4.levelMaps[0].bubbleStack, (BubbleRecipe{{BubbleType::Red, 30}}));
  EXPECT_EQ(r.content.levels[4].goals.back().type, GoalType::DropObject);
  EXPECT_EQ(r.content.levels[4].goals.back().score, 3);
  // The second record was written as the number 2.
  EXPECT_EQ((*r.content.levels[0].levelMaps[0].bubbleStack)[1].type, BubbleType::Blue);
  // Only twochains has the limited type; basin and onechain make up the two continuous maps.
  EXPECT_EQ(r.content.limitedMaps.size(), 1u);
  EXPECT_EQ(r.content.continuousMaps.size(), 2u);
  EXPECT_EQ(r.content.bubbles[1].sprite, "s_Red");
  EXPECT_FLOAT_EQ(r.content.bubbles[1].color.g, 0.5f);
  fs::remove_all(dir);
}

// A case works in one of two ways. With breakIt set, it edits the fixture before it is written.
// With breakIt null, the good folder is written first and then one file is replaced, by rawText if
// there is one, otherwise by the text nested too deeply that the loop supplies.
struct Broken {
  const char* name;
  std::function<void(Fixture&)> breakIt;
  const char* file;   // relative to the content folder
  const char* where;  // the JSON path of the fault
  const char* what;   // a part of the message
  // Raw text to write over `file` instead of the fixture's JSON.
  const char* rawText = nullptr;
};

// The default of the file serves every level without shares of its own; a level's own share
// replaces only the one it names.
TEST(ContentLoader, StarSharesComeFromTheLevelElseTheFileElseTheGame) {
  Fixture f = Fixture::Good();
  // Names one share only, so the other has to come from the next place that states it: the file,
  // or the game when the file has none.
  Level(f, 2)["stars"] = {{"three", 0.7}};
  {
    const ContentLoadResult r = ContentLoader::Load(f.Write());
    ASSERT_TRUE(r.Ok()) << Dump(r.errors);
    // With nothing stated the game's own shares hold, 0.2 for two stars and 0.4 for three.
    EXPECT_EQ(r.content.levels[0].stars, (StarThresholds{0.2f, 0.4f}));
    EXPECT_EQ(r.content.levels[2].stars, (StarThresholds{0.2f, 0.7f}));
  }
  // The same fixture is written a second time, now with shares for the whole file, so the file's
  // default is the only difference between the two loads.
  f.levels["stars"] = {{"two", 0.1}, {"three", 0.5}};
  const ContentLoadResult r = ContentLoader::Load(f.Write());
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  EXPECT_EQ(r.content.levels[0].stars, (StarThresholds{0.1f, 0.5f}));
  // A mix of both: 0.1 comes from the file and 0.7 from the level, which did not name its share
  // for two stars.
  EXPECT_EQ(r.content.levels[2].stars, (StarThresholds{0.1f, 0.7f}));
}

TEST(ContentLoader, EachBrokenRuleGivesOneErrorNamingFileAndPlace) {
  // Each case has to break one rule and no other, because exactly one error is expected. Where a
  // change would upset a second rule, the case adjusts more of the fixture to keep that rule met.
  const std::vector<Broken> cases = {
      {"no map in a level", [](Fixture& f) { Level(f, 3)["levelMaps"] = Json::array(); }, "levels.json",
       "levels[3].levelMaps", "at least one map"},
      {"unknown map", [](Fixture& f) { Entry(f, 3)["map"] = "nowhere"; }, "levels.json",
       "levels[3].levelMaps[0].map", "unknown map \"nowhere\""},
      {"map not a string", [](Fixture& f) { Entry(f, 3)["map"] = 5; }, "levels.json",
       "levels[3].levelMaps[0].map", "non-empty string"},
      {"empty recipe", [](Fixture& f) { Entry(f, 2)["bubbleStack"] = Json::array(); }, "levels.json",
       "levels[2].levelMaps[0].bubbleStack", "is empty"},
      {"recipe of zero counts",
       [](Fixture& f) {
         // The recipe has a record but no bubbles. It is reported as empty, just like a recipe
         // without records.
         Entry(f, 2)["bubbleStack"] = {{{"type", "Red"}, {"count", 0}}};
       },
       "levels.json", "levels[2].levelMaps[0].bubbleStack", "is empty"},
      {"explosive in a recipe", [](Fixture& f) { Entry(f, 2)["bubbleStack"][4]["type"] = "CrossExplosive"; },
       "levels.json", "levels[2].levelMaps[0].bubbleStack[4].type", "plain colours only"},
      {"unknown colour name", [](Fixture& f) { Entry(f, 2)["bubbleStack"][4]["type"] = "Purple"; },
       "levels.json", "levels[2].levelMaps[0].bubbleStack[4].type", "unknown bubble kind \"Purple\""},
      {"unknown colour number", [](Fixture& f) { Entry(f, 2)["bubbleStack"][4]["type"] = 7; }, "levels.json",
       "levels[2].levelMaps[0].bubbleStack[4].type", "unknown bubble kind 7"},
      {"count above the board", [](Fixture& f) { Entry(f, 2)["bubbleStack"][4]["count"] = 501; },
       "levels.json", "levels[2].levelMaps[0].bubbleStack[4].count", "to 500"},
      {"recipe too big for the board", [](Fixture& f) { Entry(f, 2)["bubbleStack"][4]["count"] = 480; },
       "levels.json", "levels[2].levelMaps[0].bubbleStack", "at most 500"},
      {"negative moves", [](Fixture& f) { Level(f, 5)["moves"] = -1; }, "levels.json", "levels[5].moves",
       "from 0 to 9999"},
      {"moves as text", [](Fixture& f) { Level(f, 5)["moves"] = "20"; }, "levels.json", "levels[5].moves",
       "not \"20\""},
      {"moves out of the int range", [](Fixture& f) { Level(f, 5)["moves"] = 5000000000LL; }, "levels.json",
       "levels[5].moves", "from 0 to 9999"},
      {"moves as a fraction", [](Fixture& f) { Level(f, 5)["moves"] = 20.5; }, "levels.json",
       "levels[5].moves", "whole number"},
      {"missing moves", [](Fixture& f) { Level(f, 5).erase("moves"); }, "levels.json", "levels[5].moves",
       "missing"},
      {"level below 1", [](Fixture& f) { Level(f, 5)["level"] = 0; }, "levels.json", "levels[5].level",
       "from 1"},
      {"misspelt member", [](Fixture& f) { Level(f, 5)["mvoes"] = 3; }, "levels.json", "levels[5].mvoes",
       "unknown member"},
      {"negative goal score", [](Fixture& f) { Level(f, 6)["goals"][0]["score"] = -3; }, "levels.json",
       "levels[6].goals[0].score", "from 0 to 9999"},
      {"too many drop objects", [](Fixture& f) { Level(f, 6)["goals"].push_back(Goal("DropObject", 51)); },
       "levels.json", "levels[6].goals[1].score", "from 0 to 50"},
      {"unknown goal type", [](Fixture& f) { Level(f, 6)["goals"][0]["type"] = 99; }, "levels.json",
       "levels[6].goals[0].type", "unknown goal type 99"},
      {"repeated level goal type", [](Fixture& f) { Level(f, 7)["goals"].push_back(Goal(1, 4)); },
       "levels.json", "levels[7].goals[1]", "repeats the goal type Red"},
      {"five level goals",
       [](Fixture& f) {
         // With the red goal already there this makes five. All differ in type, so the rule
         // against repeated types stays out of it.
         for (const char* t : {"Blue", "Green", "Yellow", "Pink"}) Level(f, 7)["goals"].push_back(Goal(t, 1));
       },
       "levels.json", "levels[7].goals", "at most 4"},
      {"no goal at all", [](Fixture& f) { Level(f, 9)["goals"] = Json::array(); }, "levels.json", "levels[9]",
       "no goals at all"},
      {"upper map with fewer chains than goals",
       [](Fixture& f) {
         // Copies the bottom entry to the top, which makes entry 1 exist before the next line
         // edits it. Its map is still basin, with no chains for the one goal.
         Level(f, 12)["levelMaps"].push_back(Entry(f, 12));
         // Json::array is spelled out because a braced list holding a single Json value can be
         // taken for that value itself, and goals has to be a list.
         Entry(f, 12, 1)["goals"] = Json::array({Goal("Blue", 3)});
       },
       "levels.json", "levels[12].levelMaps[1]", "has 0 chains but the entry has 1 goal"},
      {"upper map with more chains than goals",
       [](Fixture& f) {
         Level(f, 12)["levelMaps"].push_back(Entry(f, 12));
         // Two chains for one goal. An upper map has no final padlock to use the second one.
         Entry(f, 12, 1)["map"] = "twochains";
         Entry(f, 12, 1)["goals"] = Json::array({Goal("Blue", 3)});
       },
       "levels.json", "levels[12].levelMaps[1]", "one chain per goal"},
      {"bottom map with as many chains as goals",
       [](Fixture& f) {
         // One chain for one goal is right for an upper map but one too few at the bottom, where
         // the final padlock needs its own.
         Entry(f, 13)["map"] = "onechain";
         Entry(f, 13)["goals"] = Json::array({Goal("Blue", 3)});
       },
       "levels.json", "levels[13].levelMaps[0]", "plus one for the final padlock"},
      {"bottom map with goals and no chains",
       [](Fixture& f) { Entry(f, 13)["goals"] = Json::array({Goal("Blue", 3)}); }, "levels.json",
       "levels[13].levelMaps[0]", "has 0 chains and the entry has 1 goal"},
      {"too few levels", [](Fixture& f) { f.levels["levels"].erase(28); }, "levels.json", "levels",
       "at least 29"},
      {"root not an object", [](Fixture& f) { f.levels = Json::array(); }, "levels.json", "(root)",
       "must be an object"},
      {"levels missing", [](Fixture& f) { f.levels = Json::object(); }, "levels.json", "levels", "missing"},
      {"levels file not JSON", nullptr, "levels.json", "line 2, column 3", "not valid JSON",
       "{\n  levels: []}"},
      {"levels file empty", nullptr, "levels.json", "line 1, column 1", "not valid JSON", ""},
      {"invalid UTF-8", nullptr, "levels.json", "line 1, column 14", "ill-formed UTF-8",
       "{\"levels\":[\"\xC3\x28\"]}"},
      {"deep nesting", nullptr, "levels.json", "line 1, column 74", "nested deeper than 64", nullptr},
      {"map width 0", [](Fixture& f) { f.maps["basin"]["width"] = 0; }, "maps/basin.json", "width",
       "greater than 0"},
      {"map height missing", [](Fixture& f) { f.maps["basin"].erase("height"); }, "maps/basin.json", "height",
       "missing"},
      {"map without walls", [](Fixture& f) { f.maps["basin"]["walls"] = Json::array(); }, "maps/basin.json",
       "walls", "at least one wall"},
      {"wall of one point",
       [](Fixture& f) {
         // A wall needs two points to have a length.
         f.maps["basin"]["walls"][0] = {{0, 0}};
       },
       "maps/basin.json", "walls[0]", "at least two points"},
      {"wall points that coincide",
       [](Fixture& f) { f.maps["basin"]["walls"][0][2] = f.maps["basin"]["walls"][0][1]; }, "maps/basin.json",
       "walls[0][2]", "coincides"},
      {"coordinate far out", [](Fixture& f) { f.maps["basin"]["walls"][0][1][0] = 1e30; }, "maps/basin.json",
       "walls[0][1][0]", "from -1000 to 1000"},
      {"coordinate not a number",
       [](Fixture& f) {
         // The first number is good, so the message has to point at index 1 and not at the whole
         // pair.
         f.maps["basin"]["cameraMax"] = {0, "up"};
       },
       "maps/basin.json", "cameraMax[1]", "must be a number"},
      {"unknown map type", [](Fixture& f) { f.maps["basin"]["type"] = "Hill"; }, "maps/basin.json", "type",
       "unknown map type \"Hill\""},
      {"chain ends together",
       [](Fixture& f) { f.maps["onechain"]["chains"][0]["to"] = f.maps["onechain"]["chains"][0]["from"]; },
       "maps/onechain.json", "chains[0]", "too close"},
      {"map number overflow", nullptr, "maps/basin.json", "(file)", "number overflow", "{\"width\": 1e999}"},
      {"catalogue without Blue", [](Fixture& f) { f.bubbles["bubbles"].erase(2); }, "bubbles.json", "bubbles",
       "no entry for Blue"},
      {"catalogue without a recipe colour", [](Fixture& f) { f.bubbles["bubbles"].erase(4); }, "bubbles.json",
       "bubbles", "no entry for Pink, which levels.json levels[0].levelMaps[0].bubbleStack[4] uses"},
      {"catalogue without the giant kind", [](Fixture& f) { f.bubbles["bubbles"].erase(7); }, "bubbles.json",
       "bubbles", "no entry for GiantExplosive"},
      {"catalogue colour out of range", [](Fixture& f) { f.bubbles["bubbles"][0]["color"][1] = 1.5; },
       "bubbles.json", "bubbles[0].color[1]", "from 0 to 1"},
      {"catalogue colour of three channels",
       [](Fixture& f) {
         // The alpha channel has no default; a colour must give all four numbers.
         f.bubbles["bubbles"][0]["color"] = {1, 1, 1};
       },
       "bubbles.json", "bubbles[0].color", "[r, g, b, a]"},
      {"catalogue sprite empty", [](Fixture& f) { f.bubbles["bubbles"][3]["sprite"] = ""; }, "bubbles.json",
       "bubbles[3].sprite", "non-empty string"},
      {"star share above the whole",
       [](Fixture& f) {
         // The share for two stars is valid and below the other, so the range of the one for three
         // is the only thing wrong.
         f.levels["stars"] = {{"two", 0.3}, {"three", 1.5}};
       },
       "levels.json", "stars.three", "from 0 to 1"},
      {"star share of nothing",
       [](Fixture& f) {
         // A share of 0 is refused although the upper end, 1, is allowed.
         f.levels["stars"] = {{"two", 0}};
       },
       "levels.json", "stars.two", "above 0"},
      {"two stars asking more than three",
       [](Fixture& f) {
         // Each share is in range by itself; the fault is their order, so the message names the
         // stars object and not one member.
         Level(f, 4)["stars"] = {{"two", 0.5}, {"three", 0.3}};
       },
       "levels.json", "levels[4].stars", "0.5 is not below 0.3"},
      {"a level's two stars above the default three",
       [](Fixture& f) {
         // The level states one share, and the order is checked after the missing one is filled
         // in. The game's 0.4 for three stars then lies below this 0.45.
         Level(f, 4)["stars"] = {{"two", 0.45}};
       },
       "levels.json", "levels[4].stars", "0.45 is not below 0.4"},
      {"stars as a list",
       [](Fixture& f) {
         Level(f, 4)["stars"] = {0.2, 0.4};
       },
       "levels.json", "levels[4].stars", "must be an object"},
      {"misspelt star share",
       [](Fixture& f) {
         // A misspelt share has to be an error, or the file would load with the default in place
         // of the number its author wrote.
         f.levels["stars"] = {{"tree", 0.5}};
       },
       "levels.json", "stars.tree", "unknown member"},
      {"bottom map without a floor",
       [](Fixture& f) {
         // The changed map is a copy under a new name, played by one level. All 29 levels play
         // basin, so taking the floor from basin itself would give an error for each of them.
         f.maps["sieve"] = f.maps["basin"];
         f.maps["sieve"]["id"] = "sieve";
         // Two separate side walls with nothing between them, so bubbles would fall straight
         // through.
         f.maps["sieve"]["walls"] = {{{-4.3, 8}, {-4.3, -7}}, {{4.3, 8}, {4.3, -7}}};
         Entry(f, 3)["map"] = "sieve";
       },
       "levels.json", "levels[3].levelMaps[0]", "no wall under its spawn point"},
      {"bottom map whose floor lies below its bounds",
       [](Fixture& f) {
         f.maps["pit"] = f.maps["basin"];
         f.maps["pit"]["id"] = "pit";
         // There is a floor, but at -20 in a map 16 high. It lies outside the map, so it does not
         // count as one.
         f.maps["pit"]["walls"] = {{{-4.3, 8}, {-4.3, -20}, {4.3, -20}, {4.3, 8}}};
         Entry(f, 3)["map"] = "pit";
       },
       "levels.json", "levels[3].levelMaps[0]", "no wall under its spawn point"},
      {"bottom map whose floor has no wall on one side",
       [](Fixture& f) {
         f.maps["ledge"] = f.maps["basin"];
         f.maps["ledge"]["id"] = "ledge";
         // The line ends at the right end of the floor, so bubbles could roll off on that side.
         // The floor and the left wall are good, which leaves one fault.
         f.maps["ledge"]["walls"] = {{{-4.3, 8}, {-4.3, -7}, {4.3, -7}}};
         Entry(f, 3)["map"] = "ledge";
       },
       "levels.json", "levels[3].levelMaps[0]", "has no wall on its right"},
      {"repeated member", nullptr, "levels.json", "levels[0].moves", "repeats the member \"moves\"",
       "{\"levels\": [{\"level\": 1, \"moves\": 20, \"moves\": 3}]}"},
      {"repeated member inside a list", nullptr, "maps/onechain.json", "chains[1].from",
       "repeats the member \"from\"",
       "{\"id\": \"onechain\", \"chains\": [{\"to\": [4, 2]}, {\"from\": [-4, 2], \"from\": [4, 2]}]}"},
  };

  // The object is level 1, so the 64th bracket opens level 65, the first one refused. Ten
  // characters stand before the brackets, which puts it in column 74. All brackets are closed
  // again, so depth is the only fault.
  const std::string deep = "{\"levels\":" + std::string(200, '[') + std::string(200, ']') + "}";
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh fixture, so no edit carries over into the next.
    Fixture f = Fixture::Good();
    if (c.breakIt) c.breakIt(f);
    const std::string dir = f.Write();
    // Comes after Write, so it replaces one file of an otherwise good folder. Binary mode keeps
    // the bytes as given, which the expected columns rely on: in the text with the broken UTF-8,
    // the byte that can't follow \xC3 is the 14th.
    if (!c.breakIt) std::ofstream(dir + "/" + c.file, std::ios::binary) << (c.rawText ? c.rawText : deep);
    const ContentLoadResult r = ContentLoader::Load(dir);
    // An expectation and not an assertion, with a continue below, so one wrong case does not keep
    // the rest from running. The error list is read only when it has its one entry.
    EXPECT_EQ(r.errors.size(), 1u) << Dump(r.errors);
    if (r.errors.size() != 1) {
      fs::remove_all(dir);
      continue;
    }
    const std::string prefix = "content error: " + dir + "/" + c.file + ": " + c.where + ": ";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the prefix. File and place are compared in full, while the wording after
    // them is checked by a part.
    EXPECT_EQ(r.errors[0].rfind(prefix, 0), 0u) << r.errors[0] << "\nexpected to start with\n" << prefix;
    EXPECT_NE(r.errors[0].find(c.what), std::string::npos) << r.errors[0];
    fs::remove_all(dir);
  }
}

// Content the game's rules take and play, though an author would hardly mean it: a level with no
// move limit, a number that is not the level's position, a goal no play can meet, a padlock that
// can never open, a board no tap can start on. It loads whole, with one warning naming file and
// place (the author's check refuses the same lines).
TEST(ContentLoader, WhatTheRulesTakeLoadsWithOneWarningNamingFileAndPlace) {
  const std::vector<Broken> cases = {
      {"no moves at all", [](Fixture& f) { Level(f, 5)["moves"] = 0; }, "levels.json", "levels[5].moves",
       "is 0: the first move"},
      {"goal type that never counts", [](Fixture& f) { Level(f, 6)["goals"][0]["type"] = "Key"; },
       "levels.json", "levels[6].goals[0].type", "never counted"},
      {"goal of the vertical kind", [](Fixture& f) { Level(f, 6)["goals"][0]["type"] = 101; }, "levels.json",
       "levels[6].goals[0].type", "VerticalExplosive"},
      {"level goal colour that never falls", [](Fixture& f) { Entry(f, 8)["bubbleStack"].erase(0); },
       "levels.json", "levels[8].goals[0]", "no map of the level has them"},
      {"drop goal on a map only",
       [](Fixture& f) {
         Entry(f, 10)["map"] = "onechain";
         Entry(f, 10)["goals"] = Json::array({Goal("DropObject", 2)});
         // One goal on a bottom map needs two chains, so with this map the chain rule is met. What
         // remains is the drop goal that the level itself does not have.
         Entry(f, 10)["map"] = "twochains";
       },
       "levels.json", "levels[10].levelMaps[0].goals[0]", "DropObject level goal"},
      {"map goal colour missing from its map",
       [](Fixture& f) {
         Level(f, 11)["levelMaps"].push_back(Entry(f, 11));
         Entry(f, 11, 1)["map"] = "onechain";
         Entry(f, 11, 1)["goals"] = Json::array({Goal("Blue", 3)});
         // Removes Blue from the upper recipe only. The bottom map still has blue bubbles, so the
         // check has to look at the map the goal belongs to and not at the whole level.
         Entry(f, 11, 1)["bubbleStack"].erase(1);
       },
       "levels.json", "levels[11].levelMaps[1].goals[0]", "this map's bubbleStack has none"},
      {"map id not its file name", [](Fixture& f) { f.maps["basin"]["id"] = "bassin"; }, "maps/basin.json",
       "id", "named basin.json"},
      {"repeated level number", [](Fixture& f) { Level(f, 5)["level"] = 5; }, "levels.json",
       "levels[5].level", "repeats level 5 of levels[4]"},
      {"gap in the numbering", [](Fixture& f) { Level(f, 5)["level"] = 8; }, "levels.json", "levels[5].level",
       "levels 6 to 7 are missing"},
      {"numbering that does not start at 1", [](Fixture& f) { Level(f, 0)["level"] = 30; }, "levels.json",
       "levels[0].level", "is 30 at position 1"},
      {"top recipe without a pair",
       [](Fixture& f) {
         // One red and one blue: there are bubbles, but no two of a colour to tap. The red goal of
         // the level still finds its colour, so no second warning comes up.
         Entry(f, 2)["bubbleStack"] = {{{"type", "Red"}, {"count", 1}}, {{"type", "Blue"}, {"count", 1}}};
       },
       "levels.json", "levels[2].levelMaps[0].bubbleStack", "gives no colour twice"},
      {"top recipe whose pair is taken away by a negative count",
       [](Fixture& f) {
         Entry(f, 2)["bubbleStack"] = {{{"type", "Red"}, {"count", 2}}, {{"type", "Blue"}, {"count", 1}}};
         // What gets loaded is Red 1, Blue 1, Red -1 and Red 0. The last two add nothing, so no
         // colour reaches two. The negative count brings a warning of its own, which the loop
         // below leaves out.
         Entry(f, 2)["bubbleStack"][0]["count"] = 1;
         Entry(f, 2)["bubbleStack"].push_back({{"type", "Red"}, {"count", -1}});
         Entry(f, 2)["bubbleStack"].push_back({{"type", "Red"}, {"count", 0}});
       },
       "levels.json", "levels[2].levelMaps[0].bubbleStack", "gives no colour twice"},
      {"top map of two without a pair",
       [](Fixture& f) {
         // The new top map has one chain for its one goal and a single red bubble. Play begins
         // there, so the full recipe of the map below does not help.
         Level(f, 4)["levelMaps"].push_back({{"map", "onechain"},
                                             {"goals", {Goal("Red", 1)}},
                                             {"bubbleStack", {{{"type", "Red"}, {"count", 1}}}}});
       },
       "levels.json", "levels[4].levelMaps[1].bubbleStack", "gives no colour twice"},
      {"camera stop outside the map",
       [](Fixture& f) {
         // No level plays this map, so the warning shows that map files are checked on their own.
         f.maps["onechain"]["cameraMax"] = {0, 30};
       },
       "maps/onechain.json", "cameraMax", "outside the map's bounds"},
      {"camera stop too far above the heap",
       [](Fixture& f) {
         // The stop lies inside the map, unlike the one above, but so high over the floor at -7
         // that the bubbles would be out of view. All 29 levels play this map and still only one
         // warning is given, for the file.
         f.maps["basin"]["cameraMax"] = {0, 7.5};
       },
       "maps/basin.json", "cameraMax", "out of view"},
      {"camera stop too far below a high floor",
       [](Fixture& f) {
         // The floor is raised to 6 and the camera stops at -7, so the distance is 6 + 7 = 13, the
         // number in the message.
         f.maps["onechain"]["walls"] = {{{-4.3, 8}, {-4.3, 6}, {4.3, 6}, {4.3, 8}}};
         f.maps["onechain"]["cameraMax"] = {0, -7};
       },
       "maps/onechain.json", "cameraMax", "13 below the floor"},
      {"upper map without a padlock", [](Fixture& f) { Level(f, 12)["levelMaps"].push_back(Entry(f, 12)); },
       "levels.json", "levels[12].levelMaps[1]", "maps below would never be played"},
      {"drop goal on an upper map's padlock",
       [](Fixture& f) {
         // The level gets a drop goal as well, or the warning about a missing DropObject level
         // goal would come up in place of the one wanted here.
         Level(f, 10)["goals"].push_back(Goal("DropObject", 2));
         Level(f, 10)["levelMaps"].push_back(Entry(f, 10));
         Entry(f, 10, 1)["map"] = "onechain";
         Entry(f, 10, 1)["goals"] = Json::array({Goal("DropObject", 1)});
       },
       "levels.json", "levels[10].levelMaps[1].goals[0]", "could never open"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = Fixture::Good();
    c.breakIt(f);
    const std::string dir = f.Write();
    const ContentLoadResult r = ContentLoader::Load(dir);
    // These are warnings, so the result counts as good and all 29 levels are there to play.
    EXPECT_TRUE(r.Ok()) << Dump(r.errors);
    EXPECT_EQ(r.content.levels.size(), 29u) << "every level loads";
    // A negative count a case uses to take a pair away is a warning of its own.
    std::vector<std::string> warnings;
    // Leaves out the one extra warning that a case may bring, so that a single warning can be
    // expected of them all.
    for (const std::string& w : r.warnings)
      if (w.find("a negative count adds nothing") == std::string::npos) warnings.push_back(w);
    // Has to stop the test when it fails, because the next lines read the first element.
    ASSERT_EQ(warnings.size(), 1u) << Dump(r.warnings);
    const std::string prefix = "content warning: " + dir + "/" + c.file + ": " + c.where + ": ";
    EXPECT_EQ(warnings[0].rfind(prefix, 0), 0u) << warnings[0] << "\nexpected to start with\n" << prefix;
    EXPECT_NE(warnings[0].find(c.what), std::string::npos) << warnings[0];
  }
}

// The number a level carries is the one it plays as, and its moves are kept as written, 0 too.
TEST(ContentLoader, ALevelKeepsItsOwnNumberAndAMoveLimitOfNothing) {
  Fixture f = Fixture::Good();
  // Now two entries carry the number 7, at positions 3 and 7. Both keep it: the loader warns but
  // does not renumber.
  Level(f, 2)["level"] = 7;
  Level(f, 2)["moves"] = 0;
  const ContentLoadResult r = ContentLoader::Load(f.Write());
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  ASSERT_EQ(r.content.levels.size(), 29u);
  // The entry at position 3 plays as level 7, so code that needs a level's number has to read this
  // member and not count positions.
  EXPECT_EQ(r.content.levels[2].level, 7);
  EXPECT_EQ(r.content.levels[2].moves, 0);
  EXPECT_EQ(r.content.levels[6].level, 7);
  EXPECT_EQ(r.warnings.size(), 2u) << Dump(r.warnings);
}

// Where the game has a plain way to take a fault, the content still plays: a warning, no error.
TEST(ContentLoader, FaultsTheGameTakesAreWarningsAndPlayAsTheGameDoes) {
  // Like Broken, with a check added. It looks at the loaded content, because for these faults the
  // value the game goes on with matters as much as the message.
  struct Case {
    const char* name;
    std::function<void(Fixture&)> breakIt;
    const char* file;
    const char* where;
    const char* what;
    std::function<void(const AuthoredContent&)> check;
  };
  const std::vector<Case> cases = {
      {"negative count", [](Fixture& f) { Entry(f, 2)["bubbleStack"][4]["count"] = -7; }, "levels.json",
       "levels[2].levelMaps[0].bubbleStack[4].count", "is -7; a negative count adds nothing",
       [](const AuthoredContent& c) { EXPECT_EQ((*c.levels[2].levelMaps[0].bubbleStack)[4].count, 0); }},
      {"catalogue entry twice",
       [](Fixture& f) {
         // A copy, so the new sprite does not touch the first entry, and the list can grow without
         // a reference into it being left behind.
         Json again = f.bubbles["bubbles"][0];
         again["sprite"] = "s_other";
         f.bubbles["bubbles"].push_back(again);
       },
       "bubbles.json", "bubbles[8].type",
       "repeats Yellow, already described by bubbles[0]; the game uses that first",
       [](const AuthoredContent& c) {
         // The second Yellow is dropped and not added as a ninth entry, so the first one's sprite
         // stays in use.
         ASSERT_EQ(c.bubbles.size(), 8u);
         EXPECT_EQ(c.bubbles[0].sprite, "s_Yellow");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = Fixture::Good();
    c.breakIt(f);
    const std::string dir = f.Write();
    const ContentLoadResult r = ContentLoader::Load(dir);
    EXPECT_TRUE(r.Ok()) << Dump(r.errors);
    EXPECT_EQ(r.warnings.size(), 1u) << Dump(r.warnings);
    // The check runs on content that loaded with its one warning; otherwise the message read below
    // might not exist.
    if (r.Ok() && r.warnings.size() == 1) {
      const std::string prefix = "content warning: " + dir + "/" + c.file + ": " + c.where + ": ";
      EXPECT_EQ(r.warnings[0].rfind(prefix, 0), 0u) << r.warnings[0];
      EXPECT_NE(r.warnings[0].find(c.what), std::string::npos) << r.warnings[0];
      c.check(r.content);
    }
    fs::remove_all(dir);
  }
}

// A file may hold strings of any length; a message repeats a bounded part and says how long.
TEST(ContentLoader, EchoedStringsAreCutAndSayHowLongTheyWere) {
  Fixture f = Fixture::Good();
  // Put in three kinds of place: as a value that is looked up, as the name of a member, and as an
  // id that does not match its file. Each is repeated by a different message, so each has to cut
  // it.
  const std::string huge(100000, 'q');
  Entry(f, 3)["map"] = huge;
  Level(f, 4)[huge] = 1;
  f.maps["basin"]["id"] = huge;
  const std::string dir = f.Write();
  const ContentLoadResult r = ContentLoader::Load(dir);
  // Everything needed is in the result by now, so the folder can go before an assertion has a
  // chance to end the test.
  fs::remove_all(dir);
  ASSERT_FALSE(r.errors.empty());
  int cut = 0;
  std::vector<std::string> lines = r.errors;
  // The id that differs from the file name is a warning and the other two are errors, so both
  // lists are searched.
  lines.insert(lines.end(), r.warnings.begin(), r.warnings.end());
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    // The length is given with or without the two quotation marks around the string, hence 100000
    // or 100002.
    if (line.find("(100000 bytes)") != std::string::npos || line.find("(100002 bytes)") != std::string::npos)
      ++cut;
  }
  EXPECT_GE(cut, 3) << Dump(lines).substr(0, 2000);
}

TEST(ContentLoader, MissingFilesAreEachReported) {
  Fixture f = Fixture::Good();
  const std::string dir = f.Write();
  fs::remove(dir + "/bubbles.json");
  // Takes the directory itself away, so the loader reports that it is missing, and each of the 29
  // levels then names a map it can't find.
  fs::remove_all(dir + "/maps");
  const ContentLoadResult r = ContentLoader::Load(dir);
  std::vector<std::string> expected = {"content error: " + dir +
                                       "/maps: (file): missing directory of map templates"};
  for (int i = 0; i < 29; ++i)
    expected.push_back("content error: " + dir + "/levels.json: levels[" + std::to_string(i) +
                       "].levelMaps[0].map: unknown map \"basin\" (there is no maps/basin.json)");
  // A missing catalogue gives this one line. The kinds it would have described are not reported
  // one by one on top of it.
  expected.push_back("content error: " + dir + "/bubbles.json: (file): not found");
  // Compares the whole list, so the order counts too: the maps first, then the levels by position,
  // then the catalogue.
  EXPECT_EQ(r.errors, expected);
  fs::remove_all(dir);
}

TEST(ContentLoader, FaultsInSeveralFilesAreAllReported) {
  Fixture f = Fixture::Good();
  // Four faults in three kinds of file. The first one must not end the loading, or an author would
  // see them one at a time.
  Level(f, 0)["moves"] = -5;
  Level(f, 20)["goals"][0]["score"] = "many";
  f.maps["twochains"]["height"] = -1;
  // Entry 5 was HorizontalExplosive. The wrong name is one error and the kind it leaves without an
  // entry another, so four faults give five errors.
  f.bubbles["bubbles"][5]["type"] = "Horizontal";
  const std::string dir = f.Write();
  const ContentLoadResult r = ContentLoader::Load(dir);
  // The misnamed kind is reported, and so is the kind that is then missing.
  EXPECT_EQ(r.errors.size(), 5u) << Dump(r.errors);
  EXPECT_FALSE(r.Ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// Has no point member, so a tip made with it is aimed at the default target unless the caller adds
// one.
Json Tip(const char* id, int level, const char* text) {
  return {{"id", id}, {"level", level}, {"text", text}};
}

// One tip leaves out its target and the other names it, so the same fixture covers the default and
// a stated value. The tips are on levels 1 and 2, which leaves a second entry for the cases about
// repeated ids and levels.
Fixture WithTips() {
  Fixture f = Fixture::Good();
  Json pop = Tip("pop", 1, "Tap two or more touching bubbles");
  Json merge = Tip("merge", 2, "Tap four or more for an explosive bubble");
  merge["point"] = "bigGroup";
  f.tips = Json{{"tips", {pop, merge}}};
  return f;
}

TEST(ContentTips, AFolderWithoutTipsHasNoneAndGoodTipsLoad) {
  Fixture plain = Fixture::Good();
  // There is no tips.json in this folder. The file is optional, so its absence must be neither an
  // error nor a reason for invented tips.
  const ContentLoadResult none = ContentLoader::Load(plain.Write());
  ASSERT_TRUE(none.Ok()) << Dump(none.errors);
  EXPECT_TRUE(none.content.tips.empty());

  Fixture f = WithTips();
  const ContentLoadResult r = ContentLoader::Load(f.Write());
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  ASSERT_EQ(r.content.tips.size(), 2u);
  EXPECT_EQ(r.content.tips[0].id, "pop");
  EXPECT_EQ(r.content.tips[0].level, 1);
  EXPECT_EQ(r.content.tips[0].point, TipTarget::Group);  // the default
  EXPECT_EQ(r.content.tips[1].point, TipTarget::BigGroup);
  EXPECT_EQ(r.content.tips[1].text, "Tap four or more for an explosive bubble");
}

TEST(ContentTips, EachBadTipGivesOneErrorNamingFileAndPlace) {
  // One letter over the limit on characters. The message expected for it still speaks of pixels,
  // as the width as drawn is what the card has room for.
  const std::string longText(ContentLoader::kMaxTipCharacters + 1, 'a');
  // Forty letters as wide as the font has them spill out of the card; sixty narrow ones fit.
  const std::string wide(40, 'W');
  const std::string narrow(60, 'i');
  // Uses Broken as above, but here each case without a breakIt has its own rawText, so the loop
  // has no other text to fall back on. In the broken JSON the closing brace that meets an open
  // list is character 11, the column expected.
  const std::vector<Broken> cases = {
      {"not an object", [](Fixture& f) { f.tips = Json::array(); }, "tips.json", "(root)",
       "must be an object"},
      {"no list", [](Fixture& f) { f.tips = Json::object(); }, "tips.json", "tips", "missing"},
      {"unknown member", [](Fixture& f) { (*f.tips)["tips"][0]["lvl"] = 1; }, "tips.json", "tips[0].lvl",
       "unknown member"},
      {"no id", [](Fixture& f) { (*f.tips)["tips"][0].erase("id"); }, "tips.json", "tips[0].id", "missing"},
      {"empty id", [](Fixture& f) { (*f.tips)["tips"][0]["id"] = ""; }, "tips.json", "tips[0].id",
       "non-empty"},
      {"id twice", [](Fixture& f) { (*f.tips)["tips"][1]["id"] = "pop"; }, "tips.json", "tips[1].id",
       "repeats \"pop\", already used by tips[0]"},
      {"level past the last", [](Fixture& f) { (*f.tips)["tips"][1]["level"] = 30; }, "tips.json",
       "tips[1].level", "there is no level 30 (levels.json has 29 levels)"},
      {"level zero", [](Fixture& f) { (*f.tips)["tips"][1]["level"] = 0; }, "tips.json", "tips[1].level",
       "whole number"},
      {"level as text", [](Fixture& f) { (*f.tips)["tips"][1]["level"] = "2"; }, "tips.json", "tips[1].level",
       "whole number"},
      {"two tips on one level", [](Fixture& f) { (*f.tips)["tips"][1]["level"] = 1; }, "tips.json",
       "tips[1].level", "level 1 has a tip already, tips[0]"},
      {"no text", [](Fixture& f) { (*f.tips)["tips"][0].erase("text"); }, "tips.json", "tips[0].text",
       "missing"},
      {"text of two lines", [](Fixture& f) { (*f.tips)["tips"][0]["text"] = "Tap\nthere"; }, "tips.json",
       "tips[0].text", "one line"},
      {"text too long", [longText](Fixture& f) { (*f.tips)["tips"][0]["text"] = longText; }, "tips.json",
       "tips[0].text", "pixels wide as drawn; a tip card holds 470"},
      {"forty wide letters", [wide](Fixture& f) { (*f.tips)["tips"][1]["text"] = wide; }, "tips.json",
       "tips[1].text", "pixels wide as drawn; a tip card holds 470"},
      {"unknown target", [](Fixture& f) { (*f.tips)["tips"][0]["point"] = "padlocks"; }, "tips.json",
       "tips[0].point", "must be one of"},
      {"not JSON", nullptr, "tips.json", "line 1, column 11", "not valid JSON", "{\"tips\": [}"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = WithTips();
    if (c.breakIt) c.breakIt(f);
    const std::string dir = f.Write();
    if (!c.breakIt) std::ofstream(dir + "/" + c.file, std::ios::binary) << c.rawText;
    const ContentLoadResult r = ContentLoader::Load(dir);
    // Stops at the first case that does not give one error, unlike the loop over the rules for
    // levels and maps, which goes on to the next.
    ASSERT_EQ(r.errors.size(), 1u) << Dump(r.errors);
    const std::string prefix = "content error: " + dir + "/" + c.file + ": " + c.where + ": ";
    EXPECT_EQ(r.errors[0].rfind(prefix, 0), 0u) << r.errors[0] << "\nexpected to start with\n" << prefix;
    EXPECT_NE(r.errors[0].find(c.what), std::string::npos) << r.errors[0];
  }
  // The counterpart to the forty wide letters: sixty narrow ones are more characters and still
  // fit. A limit that counted letters would get one of the two wrong.
  Fixture f = WithTips();
  (*f.tips)["tips"][0]["text"] = narrow;
  const ContentLoadResult r = ContentLoader::Load(f.Write());
  EXPECT_TRUE(r.Ok()) << Dump(r.errors);
  EXPECT_TRUE(r.warnings.empty()) << Dump(r.warnings);
}

// A tip comes up on the level of its number, which a level may carry away from its position.
TEST(ContentTips, ATipMayNameANumberALevelCarries) {
  Fixture f = WithTips();
  // The content has 29 levels, so 40 is past the last position and the tip is good only because a
  // level carries that number. Warnings are not looked at, since the jump in the numbering may
  // bring one.
  Level(f, 3)["level"] = 40;
  (*f.tips)["tips"][1]["level"] = 40;
  const ContentLoadResult r = ContentLoader::Load(f.Write());
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  ASSERT_EQ(r.content.tips.size(), 2u);
  EXPECT_EQ(r.content.tips[1].level, 40);
}

// A character the game's font has no glyph for would show as a box: the tip still shows, with a
// warning naming the character, and the author's check refuses it.
TEST(ContentTips, TextTheFontCannotDrawIsWarnedNamingTheCharacters) {
  Fixture f = WithTips();
  (*f.tips)["tips"][1]["text"] = "Tap \u4e2d or \u3042 \u4e2d";
  // The text holds three characters the font lacks, but one of them twice. The message counts
  // different characters, so it says 2, and names them in the order in which they first appear.
  const std::string dir = f.Write();
  const ContentLoadResult r = ContentLoader::Load(dir);
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  ASSERT_EQ(r.content.tips.size(), 2u);
  ASSERT_EQ(r.warnings.size(), 1u) << Dump(r.warnings);
  EXPECT_EQ(r.warnings[0], "content warning: " + dir +
                               "/tips.json: tips[1].text: holds 2 characters the game's "
                               "font cannot draw (U+4E2D, U+3042); they would show as boxes");
}

// The curve every level without a band of its own is held to: easy to level 20, then in tens a
// rest of two levels, five rising and a peak of three.
TEST(ContentDifficulty, TheDefaultCurveRisesInTensWithARestAfterEachPeak) {
  struct Case {
    int level;
    double min, max;
  };
  // The pairs stand on both sides of each step: 10 and 11, 22 and 23, 27 and 28, 30 and 31. From
  // 21 on the place within the ten decides: 45 is the fifth and rising, 99 the ninth and a peak,
  // 101 the first and a rest again.
  const Case cases[] = {{1, 0.85, 1}, {10, 0.85, 1}, {11, 0.6, 1},    {20, 0.6, 1},    {21, 0.6, 1},
                        {22, 0.6, 1}, {23, 0.4, 1},  {27, 0.4, 1},    {28, 0.25, 0.9}, {30, 0.25, 0.9},
                        {31, 0.6, 1}, {45, 0.4, 1},  {99, 0.25, 0.9}, {101, 0.6, 1}};
  for (const Case& c : cases) {
    const DifficultyBand band = DifficultyBands::Default(c.level);
    EXPECT_DOUBLE_EQ(band.min, c.min) << "level " << c.level;
    EXPECT_DOUBLE_EQ(band.max, c.max) << "level " << c.level;
    // A band from the curve is marked as not stated, which is how it can be told from one an
    // author wrote.
    EXPECT_FALSE(band.stated);
  }
}

// A win rate is wins over plays: one on a band's end is inside, also where the end was read as a
// float from the file.
TEST(ContentDifficulty, ABandHoldsItsEnds) {
  DifficultyBand band;
  // As a float 0.85 is a little above the real 0.85 and 0.9 a little below 0.9. Compared exactly,
  // 17 of 20 and 18 of 20 would both fall outside the band, so Holds has to allow for the
  // rounding.
  band.min = 0.85f;
  band.max = 0.9f;
  EXPECT_TRUE(band.Holds(17.0 / 20));
  EXPECT_TRUE(band.Holds(18.0 / 20));
  // 16 of 20 is 0.80 and 19 of 20 is 0.95. One win more or less has to count, so the allowance
  // must stay far below the step between two win rates.
  EXPECT_FALSE(band.Holds(16.0 / 20));
  EXPECT_FALSE(band.Holds(19.0 / 20));
  EXPECT_EQ(BandText(DifficultyBands::Default(28)), "25–90 %");
}

TEST(ContentDifficulty, AStatedBandServesItsLevelAndTheCurveTheRest) {
  Fixture plain = Fixture::Good();
  const ContentLoadResult none = ContentLoader::Load(plain.Write());
  ASSERT_TRUE(none.Ok()) << Dump(none.errors);
  // The file is optional, and without it no band is stated. Each level is then held to the curve.
  EXPECT_TRUE(none.content.difficulty.stated.empty());

  Fixture f = Fixture::Good();
  // The band differs from the curve, which asks 0.85 of level 5, so the 0.5 read back below can
  // have come only from the file.
  f.difficulty = Json{{"bands", {{{"level", 5}, {"min", 0.5}, {"max", 1}, {"why", "a rest"}}}}};
  const ContentLoadResult r = ContentLoader::Load(f.Write());
  ASSERT_TRUE(r.Ok()) << Dump(r.errors);
  EXPECT_TRUE(r.warnings.empty()) << Dump(r.warnings);
  const DifficultyBand five = r.content.difficulty.Of(5);
  EXPECT_TRUE(five.stated);
  EXPECT_DOUBLE_EQ(five.min, 0.5);
  EXPECT_EQ(five.why, "a rest");
  // A stated band holds for its own level and does not spread: level 6 is back at the 0.85 of the
  // curve.
  EXPECT_FALSE(r.content.difficulty.Of(6).stated);
  EXPECT_DOUBLE_EQ(r.content.difficulty.Of(6).min, 0.85);
}

TEST(ContentDifficulty, EachBadBandGivesOneErrorNamingFileAndPlace) {
  // The return type is written out because a lambda would otherwise return a copy, and the edits
  // of the cases would be lost without a sign.
  auto band = [](Fixture& f) -> Json& { return (*f.difficulty)["bands"][0]; };
  const std::vector<Broken> cases = {
      {"not an object", [](Fixture& f) { f.difficulty = Json::array(); }, "difficulty.json", "(root)",
       "must be an object"},
      {"no list", [](Fixture& f) { f.difficulty = Json::object(); }, "difficulty.json", "bands", "missing"},
      {"unknown member", [band](Fixture& f) { band(f)["maximum"] = 1; }, "difficulty.json",
       "bands[0].maximum", "unknown member"},
      {"no level", [band](Fixture& f) { band(f).erase("level"); }, "difficulty.json", "bands[0].level",
       "missing"},
      {"level zero", [band](Fixture& f) { band(f)["level"] = 0; }, "difficulty.json", "bands[0].level",
       "whole number"},
      {"level twice", [](Fixture& f) { (*f.difficulty)["bands"][1]["level"] = 3; }, "difficulty.json",
       "bands[1].level", "level 3 has a band already, bands[0]"},
      {"min above max", [band](Fixture& f) { band(f)["min"] = 0.95; }, "difficulty.json", "bands[0].min",
       "above max 0.9"},
      {"max past one", [band](Fixture& f) { band(f)["max"] = 1.5; }, "difficulty.json", "bands[0].max",
       "a number from 0 to 1"},
      {"no reason", [band](Fixture& f) { band(f).erase("why"); }, "difficulty.json", "bands[0].why",
       "missing"},
      {"empty reason", [band](Fixture& f) { band(f)["why"] = ""; }, "difficulty.json", "bands[0].why",
       "non-empty"},
      {"not JSON", nullptr, "difficulty.json", "line 1, column 12", "not valid JSON", "{\"bands\": [}"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = Fixture::Good();
    // Two bands, so that a case can give the second the level of the first. The maximum of 0.9
    // leaves room for a minimum of 0.95 that is in range and still above it.
    f.difficulty = Json{{"bands",
                         {{{"level", 3}, {"min", 0.5}, {"max", 0.9}, {"why", "a peak"}},
                          {{"level", 4}, {"min", 0.2}, {"max", 0.8}, {"why", "a peak"}}}}};
    if (c.breakIt) c.breakIt(f);
    const std::string dir = f.Write();
    // Replaces the file after Write has put out the good one. The brace that closes the open list
    // is character 12, the column the case expects.
    if (!c.breakIt) std::ofstream(dir + "/" + c.file, std::ios::binary) << c.rawText;
    const ContentLoadResult r = ContentLoader::Load(dir);
    ASSERT_EQ(r.errors.size(), 1u) << Dump(r.errors);
    const std::string prefix = "content error: " + dir + "/" + c.file + ": " + c.where + ": ";
    EXPECT_EQ(r.errors[0].rfind(prefix, 0), 0u) << r.errors[0] << "\nexpected to start with\n" << prefix;
    EXPECT_NE(r.errors[0].find(c.what), std::string::npos) << r.errors[0];
  }
  // A band for a number no level carries holds nothing: played all the same, refused by the check.
  Fixture f = Fixture::Good();
  // The band is well formed in itself, and no level carries the number 40. It therefore has no
  // effect on play, which is why this is a warning and not an error.
  f.difficulty = Json{{"bands", {{{"level", 40}, {"min", 0.5}, {"max", 1}, {"why", "later"}}}}};
  const std::string dir = f.Write();
  const ContentLoadResult r = ContentLoader::Load(dir);
  EXPECT_TRUE(r.Ok()) << Dump(r.errors);
  // The message is compared in full below, so there must be exactly one to read.
  ASSERT_EQ(r.warnings.size(), 1u) << Dump(r.warnings);
  EXPECT_EQ(r.warnings[0],
            "content warning: " + dir +
                "/difficulty.json: bands[0].level: no level carries the number 40, so the band holds "
                "nothing");
}

}  // namespace
}  // namespace fw
