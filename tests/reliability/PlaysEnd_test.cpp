// Content that the loader takes and that once played forever, through the real binary: a board
// no tap can change ends the play as lost with a line saying why, and goals of nothing are met
// from the start, on the HUD and on a padlock.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json Stack(std::initializer_list<std::pair<const char*, int>> records) {
  Json out = Json::array();
  for (const auto& [type, count] : records) out.push_back({{"type", type}, {"count", count}});
  return out;
}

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
    return RunToEnd(GameCommand({"--headless", "--autoplay", "--plays", "1", "--seed", "3", "--seconds", "900",
                                 "--data-dir", root + "/data", "--content", content}),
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
  const Json level = {{"level", 1},
                      {"moves", 10},
                      {"goals", {{{"type", "Blue"}, {"score", 5}}}},
                      {"levelMaps",
                       {{{"map", "basin"}, {"goals", Json::array()}, {"bubbleStack", Stack({{"Yellow", 1}, {"Blue", 1}})}},
                        {{"map", "shelf"}, {"goals", {{{"type", "Red"}, {"score", 2}}}}, {"bubbleStack", Stack({{"Red", 2}})}}}}};
  const GameRun run = PlayLevelOne(level);
  SCOPED_TRACE("standard output:\n" + run.out.substr(0, 3000) + "\nstandard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.timedOut) << "the play never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  const size_t lost = run.out.find("No moves possible: the level is lost\n");
  ASSERT_NE(lost, std::string::npos);
  EXPECT_EQ(run.out.find("No moves possible", lost + 1), std::string::npos) << "said once";
  EXPECT_LT(run.out.find("nextmap\n"), lost) << "lost only once play had moved down and the heap had settled";
  EXPECT_NE(run.out.find("LevelFailed : Level : Level1\n"), std::string::npos);
  EXPECT_NE(Analytics().find(R"("name":"LevelFailed")"), std::string::npos);
  EXPECT_EQ(Analytics().find(R"("name":"LevelCompleted")"), std::string::npos);
}

// A HUD goal of 0 and a padlock goal of 0 of a colour that never falls on its map: both are met
// from the start, so play moves down at once and the level is won by its one real goal.
TEST_F(PlaysEnd, GoalsOfNothingAreMetFromTheStart) {
  const Json mix = Stack({{"Red", 18}, {"Blue", 18}, {"Yellow", 18}});
  const Json level = {{"level", 1},
                      {"moves", 30},
                      {"goals", {{{"type", "Blue"}, {"score", 0}}, {{"type", "Red"}, {"score", 3}}}},
                      {"levelMaps",
                       {{{"map", "basin"}, {"goals", Json::array()}, {"bubbleStack", mix}},
                        {{"map", "shelf"}, {"goals", {{{"type", "Green"}, {"score", 0}}}}, {"bubbleStack", mix}}}}};
  const GameRun run = PlayLevelOne(level);
  SCOPED_TRACE("standard output:\n" + run.out.substr(0, 3000) + "\nstandard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.timedOut) << "the play never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("nextmap\n"), std::string::npos) << "the padlock of nothing opened";
  EXPECT_NE(Analytics().find(R"("name":"LevelCompleted")"), std::string::npos) << "won";
  EXPECT_EQ(run.out.find("No moves possible"), std::string::npos);
}

}  // namespace
}  // namespace fw::reliability
