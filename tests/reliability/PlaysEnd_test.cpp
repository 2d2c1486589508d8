// Content that the loader takes and that once played forever, through the real binary: a board
// no tap can change ends the play as lost (why on standard error, the loss in the log as any
// other), and goals of nothing are met only by a counted broadcast, on the HUD or on a padlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "reliability/ContentJson.h"
#include "reliability/GameProcess.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class PlaysEnd : public testing::Test {
 protected:
  // Plays level 1 of the test content with `level` in its place, once, with the autoplay player.
  GameRun PlayLevelOne(const Json& level) {
    const std::string content = root + "/content";
    CopyTree(kTestContentDir, content);
    Json levels = Json::parse(ReadText(content + "/levels.json"));
    levels["levels"][0] = level;
    WriteText(content + "/levels.json", levels.dump(1));
    fs::create_directories(root + "/data");
    // The bound on game time only keeps a regression from hanging the suite.
    return RunToEnd(GameCommand({"--headless", "--autoplay", "--plays", "1", "--seed", "3", "--seconds",
                                 "900", "--data-dir", root + "/data", "--content", content}),
                    240);
  }
  std::string Analytics() const { return ReadText(root + "/data/analytics.jsonl"); }
  const TempDir folder{"fizz-plays-end"};  // removed with the test, also when it fails
  const std::string root = folder.Path();
};

// The top map pours two red bubbles; popping them opens its padlock, and the two replacements
// come from the bottom map's recipe of one yellow and one blue bubble: a red and a yellow or
// blue are left, and no tap, shuffle or refill can ever make a pair of them.
TEST_F(PlaysEnd, ABoardNoTapCanChangeEndsThePlayAsLost) {
  const Json level = {
      {"level", 1},
      {"moves", 10},
      {"goals", {{{"type", "Blue"}, {"score", 5}}}},
      {"levelMaps",
       {{{"map", "basin"}, {"goals", Json::array()}, {"bubbleStack", Stack({{"Yellow", 1}, {"Blue", 1}})}},
        {{"map", "shelf"},
         {"goals", {{{"type", "Red"}, {"score", 2}}}},
         {"bubbleStack", Stack({{"Red", 2}})}}}}};
  const GameRun run = PlayLevelOne(level);
  SCOPED_TRACE("standard output:\n" + run.out.substr(0, 3000) + "\nstandard error:\n" +
               run.err.substr(0, 2000));
  ASSERT_FALSE(run.timedOut) << "the play never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  // Why, on standard error, once; the log and the reports show the loss as any other.
  const size_t said = run.err.find("No moves possible: the level is lost\n");
  ASSERT_NE(said, std::string::npos);
  EXPECT_EQ(run.err.find("No moves possible", said + 1), std::string::npos) << "said once";
  EXPECT_EQ(run.out.find("No moves possible"), std::string::npos) << "not in the game's log";
  const size_t lost = run.out.find("LevelFailed : Level : Level1\n");
  ASSERT_NE(lost, std::string::npos);
  EXPECT_EQ(run.out.find("LevelFailed", lost + 1), std::string::npos) << "lost once";
  EXPECT_LT(run.out.find("nextmap\n"), lost) << "lost only once play had moved down and the heap had settled";
  EXPECT_EQ(run.out.find("LevelCompleted"), std::string::npos);
  std::vector<std::string> names;
  std::istringstream lines(Analytics());
  for (std::string line; std::getline(lines, line);) {
    const Json event = Json::parse(line);
    if (event.value("sdk", "") == "analytics" && event.value("call", "") == "event")
      names.push_back(event["name"].get<std::string>());
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), "LevelFailed"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "LevelStarted"), 1);
  for (const std::string& name : names)
    EXPECT_TRUE(name == "LevelStarted" || name == "LevelFailed")
        << "an event the loss does not send: " << name;
}

// A HUD goal of 0 and a padlock goal of 0 of a colour that never falls on its map: neither is
// met, since no broadcast of its kind ever reaches a listener of it. Play never moves down and
// the moves run out: lost, although the one real goal may be met.
TEST_F(PlaysEnd, GoalsOfNothingAreNotMetFromTheStart) {
  const Json mix = Stack({{"Red", 18}, {"Blue", 18}, {"Yellow", 18}});
  const Json level = {
      {"level", 1},
      {"moves", 12},
      {"goals", {{{"type", "Blue"}, {"score", 0}}, {{"type", "Red"}, {"score", 3}}}},
      {"levelMaps",
       {{{"map", "basin"}, {"goals", Json::array()}, {"bubbleStack", mix}},
        {{"map", "shelf"}, {"goals", {{{"type", "Green"}, {"score", 0}}}}, {"bubbleStack", mix}}}}};
  const GameRun run = PlayLevelOne(level);
  SCOPED_TRACE("standard output:\n" + run.out.substr(0, 3000) + "\nstandard error:\n" +
               run.err.substr(0, 2000));
  ASSERT_FALSE(run.timedOut) << "the play never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("nextmap\n"), std::string::npos) << "the padlock of nothing stays shut";
  EXPECT_NE(run.out.find("LevelFailed : Level : Level1\n"), std::string::npos);
  EXPECT_EQ(Analytics().find(R"("name":"LevelCompleted")"), std::string::npos) << "not won";
}

}  // namespace
}  // namespace fw::reliability
