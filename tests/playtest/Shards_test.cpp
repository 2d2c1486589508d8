// The playtest spread over machines, played here as two local shards: merged, their report and
// chart are the one-machine run's byte for byte, and the replays of the failing plays are kept
// beside the report, linked from it, and replay as recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using reliability::GameRun;
using reliability::ReadText;

// A quick win that never fails and the three-map level with two moves, which is never won.
constexpr const char* kLevels = "2,6";

class PlaytestShards : public ::testing::Test {
 protected:
  void SetUp() override {
    content = root + "/content";
    reliability::CopyTree(kTestContentDir, content);
    auto levels = nlohmann::json::parse(ReadText(content + "/levels.json"));
    for (auto& l : levels["levels"])
      if (l["level"] == kThreeMapLevel) l["moves"] = 2;
    reliability::WriteText(content + "/levels.json", levels.dump());
  }

  GameRun Game(std::vector<std::string> args) {
    args.insert(args.end(), {"--content", content});
    return reliability::RunToEnd(reliability::GameCommand(args));
  }
  GameRun Playtest(const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--playtest", "3", "--playtest-levels", kLevels, "--playtest-out", out};
    args.insert(args.end(), more.begin(), more.end());
    return Game(args);
  }
  static std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir folder{"fizz-shards"};  // removed with the test, also when it fails
  std::string root = folder.Path(), content;
};

TEST_F(PlaytestShards, TwoShardsMergedAreTheOneMachineRunByteForByte) {
  const GameRun one = Playtest(root + "/one");
  ASSERT_EQ(one.status, 1) << one.err;  // level 6 is never won
  // Three plays a level do not split evenly in two: each shard holds plays of both levels.
  for (const char* shard : {"1/2", "2/2"}) {
    const GameRun part = Playtest(root + "/shard" + std::string(1, shard[0]), {"--playtest-shard", shard});
    ASSERT_EQ(part.status, 0) << part.err;
    EXPECT_FALSE(fs::exists(root + "/shard" + std::string(1, shard[0]) + "/playtest.md"));
  }
  const GameRun merged = Game({"--playtest-merge", root + "/shard2", root + "/shard1", "--playtest-out", root + "/merged"});
  ASSERT_EQ(merged.status, one.status) << merged.err;
  for (const char* file : {"playtest.md", "playtest.png"})
    EXPECT_EQ(ReadText(root + "/merged/" + file), ReadText(root + "/one/" + file)) << file;
  const std::vector<std::string> replays = Names(root + "/one/playtest-replays");
  EXPECT_EQ(replays, (std::vector<std::string>{"level-6-seed-6001.json", "level-6-seed-6002.json", "level-6-seed-6003.json"}));
  EXPECT_EQ(Names(root + "/merged/playtest-replays"), replays);
  for (const std::string& r : replays)
    EXPECT_EQ(ReadText(root + "/merged/playtest-replays/" + r), ReadText(root + "/one/playtest-replays/" + r)) << r;
}

// One machine's share as one shard: the same plays, kept as a part, and merged the same report.
TEST_F(PlaytestShards, OneShardMergedIsTheOneMachineRun) {
  ASSERT_EQ(Playtest(root + "/one").status, 1);
  const GameRun part = Playtest(root + "/shard", {"--playtest-shard", "1/1"});
  ASSERT_EQ(part.status, 0) << part.err;
  EXPECT_TRUE(fs::exists(root + "/shard/playtest-part-1-of-1.json"));
  EXPECT_FALSE(fs::exists(root + "/shard/playtest.md"));
  const GameRun merged = Game({"--playtest-merge", root + "/shard", "--playtest-out", root + "/merged"});
  ASSERT_EQ(merged.status, 1) << merged.err;
  for (const char* file : {"playtest.md", "playtest.png"})
    EXPECT_EQ(ReadText(root + "/merged/" + file), ReadText(root + "/one/" + file)) << file;
}

TEST_F(PlaytestShards, TheReportLinksTheReplaysOfTheFailingPlaysAndTheyReplay) {
  ASSERT_EQ(Playtest(root + "/out").status, 1);
  const std::string md = ReadText(root + "/out/playtest.md");
  const std::regex link(R"(\]\((playtest-replays/level-(\d+)-seed-\d+\.json)\))");
  int links = 0;
  for (auto it = std::sregex_iterator(md.begin(), md.end(), link); it != std::sregex_iterator(); ++it) {
    ++links;
    EXPECT_EQ((*it)[2], std::to_string(kThreeMapLevel)) << "only the failing level's plays";
    const GameRun replay = Game({"--headless", "--replay", root + "/out/" + (*it)[1].str(), "--data-dir", root + "/player"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("LevelFailed : Level : Level6"), std::string::npos);
  }
  EXPECT_EQ(links, 3);
  // A later report takes away the replays of plays that no longer fail.
  const GameRun passing = Game({"--playtest", "1", "--playtest-levels", "2", "--playtest-out", root + "/out"});
  ASSERT_EQ(passing.status, 0) << passing.err;
  EXPECT_TRUE(Names(root + "/out/playtest-replays").empty());
  EXPECT_EQ(ReadText(root + "/out/playtest.md").find("playtest-replays/"), std::string::npos);
}

TEST_F(PlaytestShards, PartsThatDoNotMakeOnePlaytestAreRefused) {
  ASSERT_EQ(Playtest(root + "/a", {"--playtest-shard", "1/2"}).status, 0);
  ASSERT_EQ(Playtest(root + "/b", {"--playtest-shard", "1/2"}).status, 0);
  ASSERT_EQ(Playtest(root + "/c", {"--playtest-shard", "2/3"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
    std::string contentDir;  // empty: the test's own
  };
  const Case cases[] = {
      {{"--playtest-merge", root + "/a"}, "shard 2 of 2 is missing", ""},
      {{"--playtest-merge", root + "/a", root + "/b"}, "are both shard 1", ""},
      {{"--playtest-merge", root + "/a", root + "/c"}, "a shard of another playtest", ""},
      {{"--playtest-merge", root + "/none"}, "/none", ""},
      {{"--playtest-merge", root + "/a"}, "played on other content", FIZZ_SOURCE_ASSETS},
      {{"--playtest", "2", "--playtest-shard", "3/2"}, "expected K/N", ""},
      {{"--playtest", "2", "--playtest-shard", "0/2"}, "expected K/N", ""},
      {{"--playtest-shard", "1/2"}, "--playtest", ""},
      {{"--playtest", "2", "--playtest-merge", root + "/a"}, "excludes", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--playtest-out", root + "/merged", "--content", c.contentDir.empty() ? content : c.contentDir});
    const GameRun run = reliability::RunToEnd(reliability::GameCommand(args));
    EXPECT_EQ(run.status, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace fw
