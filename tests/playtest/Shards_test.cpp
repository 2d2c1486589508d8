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
  const GameRun merged =
      Game({"--playtest-merge", root + "/shard2", root + "/shard1", "--playtest-out", root + "/merged"});
  ASSERT_EQ(merged.status, one.status) << merged.err;
  for (const char* file : {"playtest.md", "playtest.png"})
    EXPECT_EQ(ReadText(root + "/merged/" + file), ReadText(root + "/one/" + file)) << file;
  const std::vector<std::string> replays = Names(root + "/one/playtest-replays");
  // Each seed played by the good player and by the careless one.
  EXPECT_EQ(replays, (std::vector<std::string>{"level-6-seed-6001-careless.json", "level-6-seed-6001.json",
                                               "level-6-seed-6002-careless.json", "level-6-seed-6002.json",
                                               "level-6-seed-6003-careless.json", "level-6-seed-6003.json"}));
  EXPECT_EQ(Names(root + "/merged/playtest-replays"), replays);
  for (const std::string& r : replays)
    EXPECT_EQ(ReadText(root + "/merged/playtest-replays/" + r), ReadText(root + "/one/playtest-replays/" + r))
        << r;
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
  const std::regex link(R"(\]\((playtest-replays/level-(\d+)-seed-\d+(-careless)?\.json)\))");
  int links = 0;
  for (auto it = std::sregex_iterator(md.begin(), md.end(), link); it != std::sregex_iterator(); ++it) {
    ++links;
    EXPECT_EQ((*it)[2], std::to_string(kThreeMapLevel)) << "only the failing level's plays";
    const GameRun replay =
        Game({"--headless", "--replay", root + "/out/" + (*it)[1].str(), "--data-dir", root + "/player"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("LevelFailed : Level : Level6"), std::string::npos);
  }
  EXPECT_EQ(links, 6);
  // A later report takes away the replays of plays that no longer fail.
  const GameRun passing =
      Game({"--playtest", "1", "--playtest-levels", "2", "--playtest-out", root + "/out"});
  ASSERT_EQ(passing.status, 0) << passing.err;
  EXPECT_TRUE(Names(root + "/out/playtest-replays").empty());
  EXPECT_EQ(ReadText(root + "/out/playtest.md").find("playtest-replays/"), std::string::npos);
}

// The careless player taps at random, from the play's seed: the same seed makes the same
// taps, and they are not the good player's.
TEST_F(PlaytestShards, TheCarelessPlayerIsTheSameForTheSameSeed) {
  auto play = [&](const std::string& name, bool careless) {
    const std::string data = root + "/" + name;
    fs::create_directories(data);
    reliability::WriteText(data + "/preferences.json", "{\"Level\":1}");
    std::vector<std::string> args = {
        "--headless", "--autoplay",         "--plays", "1", "--seed", "1007", "--mute", "--data-dir", data,
        "--record",   data + "/replay.json"};
    if (careless) args.push_back("--autoplay-careless");
    const GameRun run = Game(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(ReadText(data + "/replay.json"))["events"].dump();
  };
  const std::string first = play("careless-a", true);
  EXPECT_EQ(play("careless-b", true), first);
  EXPECT_NE(play("good", false), first);
}

// Past its thousandth play a level's seeds start at 2^32 L: a part that holds them is a part of
// one playtest like any other.
TEST_F(PlaytestShards, APartOfMoreThanAThousandPlaysALevelMerges) {
  ASSERT_EQ(Game({"--playtest", "1", "--playtest-levels", "2", "--playtest-shard", "1/1", "--playtest-out",
                  root + "/one"})
                .status,
            0);
  const std::string partFile = root + "/one/playtest-part-1-of-1.json";
  auto part = nlohmann::json::parse(ReadText(partFile));
  const nlohmann::json good = part["plays"][0], careless = part["plays"][1];
  constexpr int kPlays = 1001;
  part["playsPerLevel"] = kPlays;
  part["plays"] = nlohmann::json::array();
  for (int i = 1; i <= kPlays; ++i)
    for (nlohmann::json play : {good, careless}) {
      play["seed"] = i <= 1000 ? 2000 + i : (uint64_t{2} << 32) + static_cast<uint64_t>(i);
      part["plays"].push_back(play);
    }
  reliability::WriteText(partFile, part.dump());
  const GameRun merged = Game({"--playtest-merge", root + "/one", "--playtest-out", root + "/merged"});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_TRUE(fs::exists(root + "/merged/playtest.md")) << merged.err;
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
    args.insert(args.end(), {"--playtest-out", root + "/merged", "--content",
                             c.contentDir.empty() ? content : c.contentDir});
    const GameRun run = reliability::RunToEnd(reliability::GameCommand(args));
    EXPECT_EQ(run.status, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace fw
