// Content the game's rules take, though an author would hardly mean it, through the real binary:
// it loads with a warning naming file and place, it plays as the rules say, and the author's
// check (--check-content) refuses it naming the same file and place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reliability/ContentJson.h"
#include "reliability/GameProcess.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class ContentRules : public testing::Test {
 protected:
  // A copy of the test content with `change` made to its levels.json and tips.json.
  std::string Content(const std::function<void(Json& levels, Json& tips)>& change) {
    const std::string content = root + "/content" + std::to_string(++copies);
    CopyTree(kTestContentDir, content);
    Json levels = Json::parse(ReadText(content + "/levels.json"));
    Json tips = {{"tips", Json::array()}};
    change(levels, tips);
    WriteText(content + "/levels.json", levels.dump(1));
    if (!tips["tips"].empty()) WriteText(content + "/tips.json", tips.dump(1));
    return content;
  }
  GameRun Play(const std::string& content, int plays) {
    fs::create_directories(root + "/data");
    // The bound on game time only keeps a regression from hanging the suite.
    return RunToEnd(GameCommand({"--headless", "--autoplay", "--plays", std::to_string(plays), "--seed", "5",
                                 "--seconds", "900", "--data-dir", root + "/data", "--content", content}),
                    240);
  }
  std::string Analytics() const { return ReadText(root + "/data/analytics.jsonl"); }
  const TempDir folder{"fizz-content-rules"};  // removed with the test, also when it fails
  const std::string root = folder.Path();
  int copies = 0;
};

std::string Trace(const GameRun& run) {
  return "standard output:\n" + run.out.substr(0, 3000) + "\nstandard error:\n" + run.err.substr(0, 3000);
}

// Set-up switches input off, PLAY switches it on again, and the first move takes the counter to
// -1: the play ends as lost 3 s after that pop, by the ordinary state check.
TEST_F(ContentRules, ALevelWithNoMoveLimitIsLostByItsFirstMove) {
  const std::string content = Content([](Json& levels, Json&) { levels["levels"][0]["moves"] = 0; });
  const GameRun run = Play(content, 1);
  SCOPED_TRACE(Trace(run));
  ASSERT_FALSE(run.timedOut) << "the play never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("content warning: " + content + "/levels.json: levels[0].moves: is 0"),
            std::string::npos);
  EXPECT_NE(run.out.find("LevelFailed : Level : Level1\n"), std::string::npos);
  EXPECT_NE(Analytics().find(R"("name":"LevelFailed")"), std::string::npos);
  EXPECT_EQ(Analytics().find(R"("name":"LevelCompleted")"), std::string::npos);
  EXPECT_EQ(run.out.find("No moves possible"), std::string::npos) << "lost by its move, not by a stuck board";
  EXPECT_EQ(run.err.find("No moves possible"), std::string::npos) << "lost by its move, not by a stuck board";
}

// With no move limit and a board that never holds two of a colour, no tap is ever a move: the
// play would go on for ever, and ends as lost once the board has settled.
TEST_F(ContentRules, ALevelWithNoMoveLimitAndNothingToTapStillEnds) {
  const std::string content = Content([](Json& levels, Json&) {
    Json& level = levels["levels"][0];
    level["moves"] = 0;
    level["levelMaps"][0]["bubbleStack"] = Stack({{"Red", 1}, {"Blue", 1}, {"Green", 1}});
  });
  const GameRun run = Play(content, 1);
  SCOPED_TRACE(Trace(run));
  ASSERT_FALSE(run.timedOut) << "the play never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("content warning: " + content +
                         "/levels.json: levels[0].levelMaps[0].bubbleStack: gives "
                         "no colour twice"),
            std::string::npos);
  EXPECT_NE(run.out.find("LevelFailed : Level : Level1\n"), std::string::npos);
  EXPECT_EQ(Analytics().find(R"("name":"LevelCompleted")"), std::string::npos);
}

// The level at position 1 says it is level 5: it is shown, reported and recorded as 5, the next
// level is 6, found at position 6, and the level map and the record agree on it.
TEST_F(ContentRules, ALevelPlaysAsTheNumberItCarriesNotItsPosition) {
  const std::string content = Content([](Json& levels, Json&) {
    levels["levels"][0] = levels["levels"][1];  // a quick win
    levels["levels"][0]["level"] = 5;
  });
  const GameRun run = Play(content, 2);
  SCOPED_TRACE(Trace(run));
  ASSERT_FALSE(run.timedOut) << "the plays never ended";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("content warning: " + content + "/levels.json: levels[0].level: is 5 at position 1"),
            std::string::npos);
  const std::string analytics = Analytics();
  EXPECT_NE(run.out.find("LevelCompleted : Level : Level5\n"), std::string::npos);
  EXPECT_EQ(run.out.find("Level : Level1\n"), std::string::npos) << "never reported as its position";
  // The second play is the level after 5: position 6, which carries 6.
  EXPECT_NE(run.out.find("LevelStarted : Level : Level6\n"), std::string::npos);
  const Json record = Json::parse(ReadText(root + "/data/UserData.json"));
  bool five = false, six = false;
  for (const Json& e : record.at("levelDatas")) {
    if (e.at("level") == 5) five = e.at("state") == 2;
    if (e.at("level") == 6) six = true;
  }
  EXPECT_TRUE(five) << record.dump();
  EXPECT_TRUE(six) << record.dump();
}

struct CheckCase {
  const char* name;
  std::function<void(Json& levels, Json& tips)> change;
  const char* file;
  const char* where;
  const char* what;
};

// Content the game takes with a warning, each change once to the test content.
std::vector<CheckCase> WarnedContent() {
  return {
      {"no move limit", [](Json& l, Json&) { l["levels"][0]["moves"] = 0; }, "levels.json", "levels[0].moves",
       "is 0"},
      {"a number that is not the position", [](Json& l, Json&) { l["levels"][3]["level"] = 40; },
       "levels.json", "levels[3].level", "is 40 at position 4"},
      {"a repeated number", [](Json& l, Json&) { l["levels"][3]["level"] = 3; }, "levels.json",
       "levels[3].level", "repeats level 3"},
      {"a drop goal on a map above the bottom",
       [](Json& l, Json&) { l["levels"][6]["levelMaps"][1]["goals"][0] = Goal("DropObject", 1); },
       "levels.json", "levels[6].levelMaps[1].goals[0]", "could never open"},
      {"an upper map with no chains and no goals",
       [](Json& l, Json&) {
         Json& maps = l["levels"][0]["levelMaps"];
         maps.push_back(maps[0]);
       },
       "levels.json", "levels[0].levelMaps[1]", "maps below would never be played"},
      {"a top recipe with no colour twice",
       [](Json& l, Json&) {
         l["levels"][0]["levelMaps"][0]["bubbleStack"] = Stack({{"Blue", 1}, {"Red", 1}});
       },
       "levels.json", "levels[0].levelMaps[0].bubbleStack", "gives no colour twice"},
      {"a goal that is never counted", [](Json& l, Json&) { l["levels"][0]["goals"][0]["type"] = "Key"; },
       "levels.json", "levels[0].goals[0].type", "never counted"},
      {"a goal colour no map drops", [](Json& l, Json&) { l["levels"][0]["goals"][0]["type"] = "Pink"; },
       "levels.json", "levels[0].goals[0]", "no map of the level has them"},
      {"a tip the font cannot draw",
       [](Json&, Json& t) {
         t["tips"].push_back({{"id", "pop"}, {"level", 1}, {"text", "Tap \u4e2d"}});
       },
       "tips.json", "tips[0].text", "cannot draw (U+4E2D)"},
  };
}

// Each loads with its warning naming file and place, and its first play comes to an end, won or
// lost, as the rules play it: never a crash, never a play that goes on for ever.
TEST_F(ContentRules, WhatTheGameOnlyWarnsOfLoadsAndPlaysToAnEnd) {
  for (const CheckCase& c : WarnedContent()) {
    SCOPED_TRACE(c.name);
    const std::string content = Content(c.change);
    fs::remove_all(root + "/data");
    const GameRun run = Play(content, 1);
    SCOPED_TRACE(Trace(run));
    ASSERT_FALSE(run.timedOut) << "the play never ended";
    ASSERT_FALSE(run.Crashed());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("content warning: " + content + "/" + c.file + ": " + c.where + ": "),
              std::string::npos);
    EXPECT_EQ(run.err.find("content error"), std::string::npos);
    const std::string analytics = Analytics();
    EXPECT_TRUE(analytics.find(R"("name":"LevelFailed")") != std::string::npos ||
                analytics.find(R"("name":"LevelCompleted")") != std::string::npos)
        << "the play ended\n"
        << analytics;
  }
}

// Each of these the author's check lists as an error, exit 1; and so a tip that would spill out of
// its card, which the game refuses too.
TEST_F(ContentRules, TheAuthorsCheckRefusesWhatTheGameOnlyWarnsOf) {
  std::vector<CheckCase> cases = WarnedContent();
  cases.push_back({"a tip wider than its card",
                   [](Json&, Json& t) {
                     t["tips"].push_back({{"id", "pop"}, {"level", 1}, {"text", std::string(40, 'W')}});
                   },
                   "tips.json", "tips[0].text", "pixels wide as drawn"});
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = Content(c.change);
    const GameRun run = RunToEnd(GameCommand({"--check-content", content}), 60);
    SCOPED_TRACE(Trace(run));
    ASSERT_FALSE(run.Crashed());
    EXPECT_EQ(run.status, 1);
    const std::string line = "content error: " + content + "/" + c.file + ": " + c.where + ": ";
    const size_t at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << "expected a line starting with\n" << line;
    EXPECT_NE(run.err.substr(at, run.err.find('\n', at) - at).find(c.what), std::string::npos);
    EXPECT_NE(run.err.find("fizzwhirl: --check-content: " + content + ": 1 fault\n"), std::string::npos);
  }
}

TEST_F(ContentRules, TheAuthorsCheckPassesTheShippedAndTheTestContent) {
  for (const std::string& dir : {std::string(FIZZ_SOURCE_ASSETS), std::string(kTestContentDir)}) {
    const GameRun run = RunToEnd(GameCommand({"--check-content", dir}), 60);
    SCOPED_TRACE(Trace(run));
    ASSERT_FALSE(run.Crashed());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, dir + ": no faults\n");
  }
}

// A folder that is not there or cannot be read is a fault of the command, not of content.
TEST_F(ContentRules, TheAuthorsCheckOfAFolderItCannotReadExitsWithTwo) {
  const std::string file = root + "/plain-file";
  WriteText(file, "{}");
  const std::string locked = root + "/locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0);
  struct Case {
    std::string dir;
    const char* what;
  };
  std::vector<Case> cases = {{root + "/nowhere", "no such folder"}, {file, "not a folder"}};
  if (!IsRoot()) cases.push_back({locked, "cannot be read"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const GameRun run = RunToEnd(GameCommand({"--check-content", c.dir}), 60);
    ASSERT_FALSE(run.Crashed()) << run.err;
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("fizzwhirl: --check-content: " + c.dir + ": " + c.what), std::string::npos)
        << run.err;
  }
  ::chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace fw::reliability
