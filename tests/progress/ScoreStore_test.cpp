// Scores: what a win is worth, and the file of the best per level, written like the stars and
// read back the same way, a damaged one kept aside.
#include "progress/ScoreStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "support/TempDir.h"

namespace fw {
namespace {

// Pins the value of a win with plain calls, then drives the score file through a fixture that
// opens the preferences on a temporary folder. Record keeps a level's score only when it beats the
// stored one and writes the file at once; Reset followed by Load shows that the values come back
// from disk and not from memory. Damaged texts are written straight to the file, and Load must
// then report one fault, keep the original text aside and hold on to the entries that read.
TEST(ScoreForWin, AddsWhatThePlayCollectedAndTheMovesLeft) {
  struct Case {
    const char* name;
    ScoreTally tally;
    // Each count of the first tally field is worth 10 and each move left 250, so 22 and 4 moves
    // give 220 + 1000 = 1220. The products of the two-billion row do not fit an int, and the
    // result must still come out as the cap.
    int movesLeft, score;
  } cases[] = {
      {"pops only", {22, 0, 0}, 0, 220},
      {"a merge and its blast", {8, 1, 1}, 0, 80 + 100 + 150},
      {"moves left", {22, 0, 0}, 4, 220 + 4 * 250},
      {"moves gone below zero count as none", {22, 0, 0}, -1, 220},
      {"nothing collected still scores", {0, 0, 0}, 0, 1},
      {"a count no play reaches is held",
       {2'000'000'000, 2'000'000'000, 0},
       2'000'000'000,
       ScoreStore::kMaxScore},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreForWin(c.tally, c.movesLeft), c.score) << c.name;
}

class ScoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.emplace("fizz-scores");
    dir = folder->Path();
    Preferences::Reset();
    Preferences::Open(dir);
    ScoreStore::Reset();
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override {
    Log::SetDiagnosticSink(nullptr);
    ScoreStore::Reset();
    Preferences::Reset();
    folder.reset();
  }
  // Binary mode keeps the bytes as given on every platform, and the temporary stream closes at the
  // end of the statement, before a test loads the file.
  void Write(const std::string& text) { std::ofstream(dir + "/scores.json", std::ios::binary) << text; }
  std::string Read(const std::string& name) { return Files::ReadAll(dir + "/" + name).ValueOr(""); }

  std::optional<TempDir> folder;
  std::string dir;
  std::vector<std::string> diagnostics;
};

TEST_F(ScoreFileTest, KeepsTheBestOfEachLevelAndReadsItBack) {
  // Level 2 goes in before level 1, so the text expected below also shows that the file is ordered
  // by level and not by time of recording.
  EXPECT_TRUE(ScoreStore::Record(2, 480));
  EXPECT_TRUE(ScoreStore::Record(1, 900));
  EXPECT_FALSE(ScoreStore::Record(1, 700)) << "a lower score keeps the best";
  EXPECT_TRUE(ScoreStore::Record(1, 1230));
  EXPECT_EQ(Read("scores.json"), "{\"levels\":[{\"level\":1,\"score\":1230},{\"level\":2,\"score\":480}]}");
  ScoreStore::Reset();
  ScoreStore::Load();
  EXPECT_EQ(ScoreStore::Get(1), 1230);
  EXPECT_EQ(ScoreStore::Get(2), 480);
  EXPECT_EQ(ScoreStore::Get(3), 0);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "/stars.json")) << "the stars' file is not touched";
}

TEST_F(ScoreFileTest, ADamagedFileIsKeptAsideAndWhatReadsIsKept) {
  struct Case {
    const char* name;
    const char* text;
    // Level 1's score after loading; 0 is what Get gives for a level with no score, so it marks
    // the cases where nothing is kept.
    int keptLevel1;
    const char* fault;
  } cases[] = {
      {"not JSON", "{\"levels\":[", 0, "not valid JSON"},
      {"no levels", "{}", 0, "no member \"levels\""},
      {"a score of nothing", "{\"levels\":[{\"level\":1,\"score\":900},{\"level\":2,\"score\":0}]}", 900,
       "1 to 10000000"},
      {"a level past the last", "{\"levels\":[{\"level\":100000000,\"score\":5},{\"level\":1,\"score\":7}]}",
       7, "out of range"},
      {"a score as text", "{\"levels\":[{\"level\":1,\"score\":\"900\"}]}", 0, "is not {"},
      {"a level twice", "{\"levels\":[{\"level\":1,\"score\":10},{\"level\":1,\"score\":20}]}", 20,
       "listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagnostics.clear();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Write(c.text);
    ScoreStore::Load();
    EXPECT_EQ(ScoreStore::Get(1), c.keptLevel1);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(dir + "/scores.json: damaged score file"), std::string::npos)
        << diagnostics[0];
    EXPECT_NE(diagnostics[0].find(c.fault), std::string::npos) << diagnostics[0];
    EXPECT_EQ(Read("scores.json.damaged"), c.text) << "the damaged text is kept as it was";
    if (c.keptLevel1 > 0) {
      // In the cases that keep level 1 the faulty entry is dropped or merged, so level 1 alone is
      // written back.
      EXPECT_EQ(Read("scores.json"),
                "{\"levels\":[{\"level\":1,\"score\":" + std::to_string(c.keptLevel1) + "}]}");
    }
  }
}

}  // namespace
}  // namespace fw
