// The difficulty contract and the levels' proofs, on the real binary and the test content: a
// level outside its band fails the contract's playtest and is named; a proof is judged by the
// win of its level, so it outlives a change elsewhere and fails, naming the level, once its play
// no longer wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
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
using Json = nlohmann::json;

class DifficultyContract : public ::testing::Test {
 protected:
  void SetUp() override { reliability::CopyTree(kTestContentDir, content); }

  GameRun Game(std::vector<std::string> args) {
    args.insert(args.end(), {"--content", content});
    return reliability::RunToEnd(reliability::GameCommand(args));
  }
  void SetLevel(int level, const std::function<void(Json&)>& change) {
    Json levels = Json::parse(ReadText(content + "/levels.json"));
    for (Json& l : levels["levels"])
      if (l["level"] == level) change(l);
    reliability::WriteText(content + "/levels.json", levels.dump());
  }
  // The report's row of a level, cell by cell.
  static std::vector<std::string> Row(const std::string& md, int level) {
    const std::string start = "| " + std::to_string(level) + " | ";
    const size_t at = md.find("\n" + start);
    std::vector<std::string> cells;
    if (at == std::string::npos) return cells;
    std::string line = md.substr(at + 1, md.find('\n', at + 1) - at - 1);
    for (size_t p = 1; p < line.size();) {
      const size_t bar = line.find(" |", p);
      if (bar == std::string::npos) break;
      cells.push_back(line.substr(p + 1, bar - p - 1));
      p = bar + 2;
    }
    return cells;
  }

  TempDir folder{"fizz-contract"};
  std::string root = folder.Path(), content = root + "/content";
};

TEST_F(DifficultyContract, ALevelOutsideItsBandFailsNamedAndOneInsidePasses) {
  struct Case {
    const char* name;
    const char* bands;  // difficulty.json, or none
    int status;
    const char* said;  // on standard error
    const char* cell;  // the report's band column
  };
  // The quick-win level is won in every play: in the first levels' band, above a stated one.
  const Case cases[] = {
      {"the curve", nullptr, 0, "0 of 1 levels failing", "85–100 %: in"},
      {"a stated band it is above", R"({"bands": [{"level": 2, "min": 0, "max": 0.5, "why": "a test"}]})", 1,
       "playtest: level 2: 2 of 2 won (100 %), above its band 0–50 % (stated in difficulty.json)",
       "0–50 % (stated): above"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(content + "/difficulty.json", ec);
    if (c.bands) reliability::WriteText(content + "/difficulty.json", c.bands);
    const std::string out = root + "/out";
    const GameRun run = Game({"--playtest", "2", "--playtest-contract", "--playtest-levels",
                              std::to_string(kQuickWinLevel), "--playtest-out", out});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    const std::vector<std::string> row = Row(ReadText(out + "/playtest.md"), kQuickWinLevel);
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(row[row.size() - 2], c.cell);
    EXPECT_EQ(row[4], "2/2");
    EXPECT_EQ(row[row.size() - 4], "0/0") << "the contract plays no careless player";
  }
}

// A level too easy for its band is told the move limit that brings it in, and that limit does:
// a shorter limit leaves every play's moves as they were.
TEST_F(DifficultyContract, TheLimitSaidForALevelTooEasyBringsItIn) {
  reliability::WriteText(content + "/difficulty.json",
                         R"({"bands": [{"level": 1, "min": 0.4, "max": 0.6, "why": "a test"}]})");
  auto contract = [&] {
    return Game({"--playtest", "2", "--playtest-contract", "--playtest-levels", std::to_string(kPlainLevel),
                 "--playtest-out", root + "/out"});
  };
  const GameRun easy = contract();
  ASSERT_EQ(easy.status, 1) << easy.err;
  const std::string said = "; a move limit of ";
  const size_t at = easy.err.find(said);
  ASSERT_NE(at, std::string::npos) << easy.err;
  const int moves = std::stoi(easy.err.substr(at + said.size()));
  SetLevel(kPlainLevel, [moves](Json& l) { l["moves"] = moves; });
  const GameRun tuned = contract();
  EXPECT_EQ(tuned.status, 0) << tuned.err;
  EXPECT_EQ(Row(ReadText(root + "/out/playtest.md"), kPlainLevel)[4], "1/2");
}

TEST_F(DifficultyContract, AProofWinsItsLevelUntilItsPlayNoLongerDoes) {
  // A winning play of the quick-win level, recorded as the playtest records its plays.
  fs::create_directories(content + "/proofs");
  fs::create_directories(root + "/data");
  reliability::WriteText(root + "/data/preferences.json",
                         "{\"Level\":" + std::to_string(kQuickWinLevel) + "}");
  char name[32];
  std::snprintf(name, sizeof name, "level-%03d.replay", kQuickWinLevel);
  const std::string proof = content + "/proofs/" + name;
  const GameRun recorded = Game({"--headless", "--autoplay", "--mute", "--plays", "1", "--seed", "7",
                                 "--data-dir", root + "/data", "--record", proof});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_NE(recorded.out.find("LevelCompleted : Level : Level2"), std::string::npos) << recorded.out;

  const GameRun wins = Game({"--headless", "--proof", proof});
  EXPECT_EQ(wins.status, 0) << wins.err;
  EXPECT_NE(wins.err.find("proof: " + proof + ": wins level 2"), std::string::npos) << wins.err;

  // Another level's change is other content to a replay, and no matter to a proof.
  SetLevel(kPlainLevel, [](Json& l) { l["moves"] = l["moves"].get<int>() + 1; });
  EXPECT_EQ(Game({"--headless", "--replay", proof}).status, 2);
  EXPECT_EQ(Game({"--headless", "--proof", proof}).status, 0);

  // Every level is named that has no proof; the one that has is not.
  const GameRun missing = Game({"--check-proofs"});
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_NE(missing.err.find("proofs: level 1: has no proof"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find("proofs: level 2:"), std::string::npos) << missing.err;

  // Under another level's name it proves nothing of that level.
  char other[32];
  std::snprintf(other, sizeof other, "level-%03d.replay", kPlainLevel);
  fs::copy_file(proof, content + "/proofs/" + other);
  const GameRun misnamed = Game({"--check-proofs"});
  EXPECT_EQ(misnamed.status, 1) << misnamed.err;
  EXPECT_NE(misnamed.err.find("proofs: level 1: proof: " + content + "/proofs/" + other +
                              ": wins level 2, not level 1"),
            std::string::npos)
      << misnamed.err;
  fs::remove(content + "/proofs/" + other);

  // Its own goal raised past what the recorded taps collect: the proof fails, naming the level.
  SetLevel(kQuickWinLevel, [](Json& l) { l["goals"][0]["score"] = l["goals"][0]["score"].get<int>() + 500; });
  const GameRun lost = Game({"--headless", "--proof", proof});
  EXPECT_EQ(lost.status, 1) << lost.err;
  EXPECT_NE(lost.err.find("proof: " + proof + ": no longer wins level 2"), std::string::npos) << lost.err;
  const GameRun checked = Game({"--check-proofs"});
  EXPECT_NE(checked.err.find("proofs: level 2: proof: " + proof + ": no longer wins level 2"),
            std::string::npos)
      << checked.err;
}

// What cannot go together is refused before anything is played: a contract is one machine's
// whole run of the good player, and a watched run is a game of its own.
TEST_F(DifficultyContract, OptionsThatDoNotGoTogetherAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--playtest-contract"},
      {"--playtest", "2", "--playtest-contract", "--playtest-shard", "1/2"},
      {"--playtest-merge", root, "--playtest-contract"},
      {"--watch", "--playtest", "1"},
      {"--watch", "--replay", root + "/a.json"},
      {"--prove-levels", "--check-proofs"},
      {"--watch", "--check-proofs"},
      {"--watch", "--editor", "3"},
      {"--prove-levels", "--playtest", "1"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const GameRun run = Game(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(args[0] == "--playtest-merge" ? "--playtest-contract" : args[0]),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace fw
