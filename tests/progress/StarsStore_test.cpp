// Stars: what a win earns from the moves left, and the file of the best per level, written
// like the record and read back the same way, a damaged one kept aside.
#include "progress/StarsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "progress/Settings.h"
#include "support/TempDir.h"

namespace fw {
namespace {

// Pins the star rule with plain calls, then follows the stars file and the settings file through a
// shared temporary folder. Record keeps a level's stars only when they beat the stored ones and
// writes at once; Reset and Load then prove that the file alone carries the progress. A missing
// file counts as a fresh start, while a damaged one is reported once, copied aside and replaced by
// what could be read.
TEST(StarsForWin, FollowsTheShareOfMovesLeft) {
  // Of 20 moves these shares make 4 and 8, and reaching a share is enough: 3 left give one star, 4
  // give two, 7 still two, 8 three. One of 3 moves is about 0.33 and gives two stars, two of 3
  // about 0.67 and gives three.
  const StarThresholds t{0.2f, 0.4f};
  struct Case {
    int movesLeft, moves, stars;
  } cases[] = {
      {0, 20, 1}, {3, 20, 1},  {4, 20, 2},  {7, 20, 2},
      {8, 20, 3}, {20, 20, 3}, {-1, 20, 1},  // an explosive's late move took it below zero
      {5, 0, 1},                             // a level without a move limit
      {1, 3, 2},  {2, 3, 3},                 // shares that are no round numbers
  };
  for (const Case& c : cases)
    EXPECT_EQ(StarsForWin(c.movesLeft, c.moves, t), c.stars) << c.movesLeft << " of " << c.moves;
  // Half of the moves are left, which is under the first share of 0.6.
  EXPECT_EQ(StarsForWin(5, 10, {0.6f, 0.9f}), 1) << "a level's own, harder shares";
}

// Holds two stores, stars and settings, which write separate files into the same folder, so both
// are reset before and after a test.
class PlayerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.emplace("fizz-stars");
    dir = folder->Path();
    Preferences::Reset();
    Preferences::Open(dir);
    StarsStore::Reset();
    Settings::Reset();
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override {
    // The lambda in the sink refers to this fixture and must not outlive it.
    Log::SetDiagnosticSink(nullptr);
    StarsStore::Reset();
    Settings::Reset();
    Preferences::Reset();
    folder.reset();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) { return Files::ReadAll(dir + "/" + name).ValueOr(""); }

  std::optional<TempDir> folder;
  std::string dir;
  std::vector<std::string> diagnostics;
};

TEST_F(PlayerFileTest, KeepsTheBestOfEachLevelAndReadsItBack) {
  EXPECT_TRUE(StarsStore::Record(3, 1));
  EXPECT_TRUE(StarsStore::Record(1, 2));
  EXPECT_FALSE(StarsStore::Record(1, 1)) << "a worse win keeps the best";
  // An equal result is no improvement either: Record answers true only for more stars.
  EXPECT_FALSE(StarsStore::Record(1, 2));
  EXPECT_TRUE(StarsStore::Record(1, 3));
  EXPECT_EQ(Read("stars.json"), "{\"levels\":[{\"level\":1,\"stars\":3},{\"level\":3,\"stars\":1}]}");
  StarsStore::Reset();
  StarsStore::Load();
  EXPECT_EQ(StarsStore::Get(1), 3);
  EXPECT_EQ(StarsStore::Get(2), 0);
  // Levels 1 to 3 add up to 3 + 0 + 1; a level never won adds nothing.
  EXPECT_EQ(StarsStore::Total(3), 4);
  EXPECT_EQ(StarsStore::Total(2), 3) << "levels past the map are not counted";
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "/UserData.json")) << "the record is not touched";
}

TEST_F(PlayerFileTest, AMissingFileIsNoFault) {
  StarsStore::Load();
  Settings::Load();
  // No stars are made up for a missing file, and the sound starts switched on.
  EXPECT_TRUE(StarsStore::All().empty());
  EXPECT_TRUE(Settings::SoundOn());
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_FALSE(std::filesystem::exists(dir + "/stars.json")) << "nothing written by reading";
}

// A damaged file is moved aside with a warning naming it; what could be read stays and is
// written back, so the next start finds it.
TEST_F(PlayerFileTest, ADamagedStarsFileIsKeptAsideAndWhatReadsIsKept) {
  // An empty file is a fault, unlike a missing one. Where one entry is bad, the others are kept,
  // whether they stand before it or after it.
  struct Case {
    const char* name;
    const char* text;
    int keptLevel1;  // stars of level 1 after loading
    const char* fault;
  } cases[] = {
      {"not JSON", "{\"levels\":[", 0, "not valid JSON"},
      {"empty", "", 0, "empty file"},
      {"not an object", "[1,2]", 0, "not a JSON object"},
      {"four stars", "{\"levels\":[{\"level\":1,\"stars\":2},{\"level\":2,\"stars\":4}]}", 2, "1 to 3"},
      {"level zero", "{\"levels\":[{\"level\":0,\"stars\":2},{\"level\":1,\"stars\":3}]}", 3, "out of range"},
      {"stars as text", "{\"levels\":[{\"level\":1,\"stars\":\"3\"}]}", 0, "is not {"},
      {"a level twice", "{\"levels\":[{\"level\":1,\"stars\":1},{\"level\":1,\"stars\":2}]}", 2,
       "listed twice"},
      {"duplicate key", "{\"levels\":[],\"levels\":[]}", 0, "duplicate key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagnostics.clear();
    // Starts each row without the damaged copy and the rewritten file of the row before.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Write("stars.json", c.text);
    StarsStore::Load();
    EXPECT_EQ(StarsStore::Get(1), c.keptLevel1);
    // The later lines read the first diagnostic, so a missing one has to end the test here.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(dir + "/stars.json: damaged stars file"), std::string::npos)
        << diagnostics[0];
    EXPECT_NE(diagnostics[0].find(c.fault), std::string::npos) << diagnostics[0];
    EXPECT_EQ(Read("stars.json.damaged"), c.text) << "the damaged text is kept as it was";
    if (c.keptLevel1 > 0) {
      EXPECT_NE(Read("stars.json").find("{\"level\":1,\"stars\":" + std::to_string(c.keptLevel1) + "}"),
                std::string::npos);
    }
  }
}

TEST_F(PlayerFileTest, SettingsKeepTheSoundSwitchAndTheCard) {
  Settings::SetSoundOn(false);
  Settings::SetAllLevelsCardShown();
  EXPECT_EQ(Read("settings.json"), "{\"sound\":false,\"allLevelsCardShown\":true}");
  Settings::Reset();
  Settings::Load();
  EXPECT_FALSE(Settings::SoundOn());
  EXPECT_TRUE(Settings::AllLevelsCardShown());

  Write("settings.json", "{\"sound\":\"off\",\"allLevelsCardShown\":true}");
  // Loaded without a Reset: the sound is still off in memory, so the value true below shows that
  // Load falls back to the default and not to the value held before.
  Settings::Load();
  EXPECT_TRUE(Settings::SoundOn()) << "an unreadable switch keeps its default";
  EXPECT_TRUE(Settings::AllLevelsCardShown()) << "the member that reads is kept";
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("damaged settings file (member \"sound\" is not true or false)"),
            std::string::npos)
      << diagnostics[0];
  // The file is repaired on loading: the default takes the place of the bad member and the good
  // one is written back.
  EXPECT_EQ(Read("settings.json"), "{\"sound\":true,\"allLevelsCardShown\":true}");
}

}  // namespace
}  // namespace fw
