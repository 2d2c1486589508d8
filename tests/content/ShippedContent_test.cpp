// The shipped levels and maps: they load, they fit together as the game needs, and the
// playtest of the real binary plays them, reports them and fails on a level that cannot be won
// or a board that gets stuck.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "levels/GameContent.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const Content& Shipped() {
  static const GameContentLoad result = LoadGameContent(FIZZ_SOURCE_ASSETS);
  return result.content;
}

TEST(ShippedContent, EveryLevelAndMapLoads) {
  const ContentLoadResult result = ContentLoader::Load(FIZZ_SOURCE_ASSETS);
  std::string errors;
  for (const std::string& e : result.errors) errors += e + "\n";
  ASSERT_TRUE(result.Ok()) << errors;
  // Every file in maps/ became a template: one that fails its checks is left out of the list.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(std::string(FIZZ_SOURCE_ASSETS) + "/maps"))
    if (entry.path().extension() == ".json") {
      ++files;
      EXPECT_TRUE(result.content.maps.count(entry.path().stem().string())) << entry.path();
    }
  EXPECT_EQ(result.content.maps.size(), files);
}

TEST(ShippedContent, LevelsAndMapsFitTogether) {
  const Content& c = Shipped();
  ASSERT_GE(c.levelDatabase.LevelsCount(), 40);
  EXPECT_GE(c.maps.size(), 8u);
  EXPECT_FALSE(c.mapDatabase.ContinuousMaps().empty());
  EXPECT_FALSE(c.mapDatabase.LimitedMaps().empty());
  std::set<std::string> used;
  for (int n = 1; n <= c.levelDatabase.LevelsCount(); ++n) {
    const LevelData& level = *c.levelDatabase.GetLevel(n);
    SCOPED_TRACE("level " + std::to_string(n));
    // The HUD, the progress and the playtest all count levels by position.
    EXPECT_EQ(level.level, n);
    EXPECT_GT(level.moves, 0);
    const float height = level.levelMaps.front().mapTemplate->height;
    for (const LevelMapData& m : level.levelMaps) {
      used.insert(m.map);
      // Maps are stacked at index × height: only equal heights meet edge to edge.
      EXPECT_FLOAT_EQ(m.mapTemplate->height, height) << m.map;
    }
    // Upper maps are "Continuous", the bottom one "Ground", as the map lists sort them.
    EXPECT_EQ(level.levelMaps.front().mapTemplate->type, MapType::Ground) << level.levelMaps.front().map;
    for (size_t i = 1; i < level.levelMaps.size(); ++i)
      EXPECT_EQ(level.levelMaps[i].mapTemplate->type, MapType::Continuous) << level.levelMaps[i].map;
  }
  for (const auto& [id, tmpl] : c.maps) EXPECT_TRUE(used.count(id)) << "no level plays map " << id;
}

// ---- the playtest through the real binary ----

struct GameRun {
  int status = -1;
  std::string err;
};

// Runs the game binary with `args`, standard error captured; killed after `seconds`.
GameRun RunGame(const std::string& args, const std::string& dir, int seconds) {
  const std::string errFile = dir + "/stderr.txt";
  const std::string cmd = "timeout -s KILL " + std::to_string(seconds) + " " + FIZZ_GAME_BINARY + " " + args +
                          " >/dev/null 2>" + errFile;
  GameRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errFile);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The report's row of each level: level number -> the row's cells.
std::map<int, std::vector<std::string>> Rows(const std::string& md) {
  std::map<int, std::vector<std::string>> rows;
  std::istringstream in(md);
  std::string line;
  static const std::regex row(R"(^\| (\d+) \|.*)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream parts(line.substr(1));
    while (std::getline(parts, cell, '|'))
      cells.push_back(std::regex_replace(cell, std::regex("^ +| +$"), ""));
    rows[std::stoi(m[1])] = cells;
  }
  return rows;
}

constexpr int kRunSeconds = 240;  // a bound on the whole run, far above what it takes

TEST(ShippedContent, ShortPlaytestPlaysAndWins) {
  const TempDir folder("fizz-playtest");
  const std::string dir = folder;
  const GameRun r = RunGame("--playtest 2 --playtest-levels 1,4,7 --playtest-out " + dir, dir, kRunSeconds);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto rows = Rows(ReadFile(dir + "/playtest.md"));
  ASSERT_EQ(rows.size(), 3u) << ReadFile(dir + "/playtest.md");
  int wins = 0;
  for (int level : {1, 4, 7}) {
    ASSERT_TRUE(rows.count(level)) << level;
    const std::string& played = rows.at(level).at(4);  // "won/plays"
    ASSERT_NE(played.find("/2"), std::string::npos) << played;
    wins += std::stoi(played);
  }
  EXPECT_GE(wins, 1);
  EXPECT_EQ(ReadFile(dir + "/playtest.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(r.err.find("playtest: "), std::string::npos) << r.err;
}

TEST(ShippedContent, PlaytestFailsOnALevelNeverWonAndEndsABoardWithoutMoves) {
  const TempDir folder("fizz-playtest");
  const std::string dir = folder;
  const std::string content = dir + "/content";
  // The test content, whose levels stay put whatever happens to the shipped ones.
  fs::copy(kTestContentDir, content, fs::copy_options::recursive);
  Json levels = Json::parse(ReadFile(content + "/levels.json"));
  // Level 2: one move for far more bubbles than one move can pop. Level 3: two red bubbles on a
  // shelf whose padlock takes both; their replacements come from a bottom recipe of one yellow
  // and one blue, so no pair is ever left to tap. Such a board once never ended and was
  // reported stuck; it is now lost, said so on standard output, and the level is never won.
  const Json pinkYellowRed = {{{"type", "Pink"}, {"count", 18}},
                              {{"type", "Yellow"}, {"count", 18}},
                              {{"type", "Red"}, {"count", 18}}};
  levels["levels"][1] = {
      {"level", 2},
      {"moves", 1},
      {"goals", {{{"type", "Pink"}, {"score", 400}}}},
      {"levelMaps", {{{"map", "basin"}, {"goals", Json::array()}, {"bubbleStack", pinkYellowRed}}}}};
  levels["levels"][2] = {
      {"level", 3},
      {"moves", 17},
      {"goals", {{{"type", "Yellow"}, {"score", 18}}}},
      {"levelMaps",
       {{{"map", "basin"},
         {"goals", Json::array()},
         {"bubbleStack", {{{"type", "Yellow"}, {"count", 1}}, {{"type", "Blue"}, {"count", 1}}}}},
        {{"map", "shelf"},
         {"goals", {{{"type", "Red"}, {"score", 2}}}},
         {"bubbleStack", {{{"type", "Red"}, {"count", 2}}}}}}}};
  std::ofstream(content + "/levels.json") << levels.dump(1);
  const GameRun r = RunGame(
      "--playtest 1 --playtest-levels 2,3 --content " + content + " --playtest-out " + dir, dir, kRunSeconds);
  EXPECT_EQ(r.status, 1) << r.err;
  const auto rows = Rows(ReadFile(dir + "/playtest.md"));
  ASSERT_TRUE(rows.count(2) && rows.count(3)) << ReadFile(dir + "/playtest.md");
  EXPECT_EQ(rows.at(2).at(4), "0/1");
  EXPECT_NE(rows.at(2).back().find("never won"), std::string::npos) << rows.at(2).back();
  EXPECT_EQ(rows.at(3).at(4), "0/1");
  EXPECT_EQ(rows.at(3).at(8), "0");  // stuck boards
  EXPECT_NE(rows.at(3).back().find("never won"), std::string::npos) << rows.at(3).back();
  EXPECT_NE(r.err.find("playtest: level 2: 0 of 1 won"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("playtest: level 3: 0 of 1 won"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("stuck"), std::string::npos) << r.err;
}

TEST(ShippedContent, PlaytestRejectsALevelThatDoesNotExist) {
  const TempDir folder("fizz-playtest");
  const std::string dir = folder;
  const GameRun r = RunGame("--playtest 1 --playtest-levels 9999 --playtest-out " + dir, dir, kRunSeconds);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("there is no level 9999"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/playtest.md"));
}

}  // namespace
}  // namespace fw
