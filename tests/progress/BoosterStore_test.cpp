// Boosters earned by stars: one per milestone, a blast and a shuffle in turn, each paid once,
// kept in boosters.json and read back like the other files of our own.
#include "progress/BoosterStore.h"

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

// Runs the booster store against a real file in a temporary folder and compares its counts, its
// text on disk and its diagnostics with fixed expectations. The store and the preferences are
// static, so the fixture resets both around a test and opens the preferences on the new folder,
// where the store's file then appears. One test carries a single growing state through earning,
// spending and reloading. The other empties the folder for each damaged text and follows it
// through Load to the counts, the copy set aside and the file written back.
class BoosterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.emplace("fizz-boosters");
    dir = folder->Path();
    Preferences::Reset();
    Preferences::Open(dir);
    BoosterStore::Reset();
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override {
    // The sink's lambda holds this fixture, so it is taken out before the fixture goes away.
    Log::SetDiagnosticSink(nullptr);
    BoosterStore::Reset();
    Preferences::Reset();
    folder.reset();
  }
  // A file that cannot be read gives empty text, so an expected "" also stands for a file that is
  // not there.
  std::string Read(const std::string& name) { return Files::ReadAll(dir + "/" + name).ValueOr(""); }

  std::optional<TempDir> folder;
  std::string dir;
  std::vector<std::string> diagnostics;
};

TEST_F(BoosterFileTest, EachMilestoneIsPaidOnceInTurn) {
  using B = std::vector<Booster>;
  // Rows build on each other: the totals go up over the whole table. Milestones come every 6
  // stars, so 31 stars make 31 / 6 = 5; two were paid by then, and the third, fourth and fifth pay
  // blast, shuffle, blast.
  struct Step {
    int stars;
    B earned;
    int milestones, blast, shuffle, next;
  } steps[] = {
      {0, {}, 0, 0, 0, 6},
      {5, {}, 0, 0, 0, 6},
      {6, {Booster::Blast}, 1, 1, 0, 12},
      {6, {}, 1, 1, 0, 12},  // counted again: nothing more
      {13, {Booster::Shuffle}, 2, 1, 1, 18},
      {31, {Booster::Blast, Booster::Shuffle, Booster::Blast}, 5, 3, 2, 36},  // several at once
      {20, {}, 5, 3, 2, 36},  // fewer stars (a lost file): none taken
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.stars);
    EXPECT_EQ(BoosterStore::EarnForStars(s.stars), s.earned);
    EXPECT_EQ(BoosterStore::Counts(), (BoosterCounts{s.milestones, s.blast, s.shuffle}));
    EXPECT_EQ(BoosterStore::NextMilestoneStars(), s.next);
  }
  EXPECT_TRUE(BoosterStore::Use(Booster::Shuffle));
  EXPECT_TRUE(BoosterStore::Use(Booster::Shuffle));
  EXPECT_FALSE(BoosterStore::Use(Booster::Shuffle)) << "none left";
  // Spending lowers only the booster's own count. The milestones stay at 5, which is what stops
  // the same stars from paying again after the reload below.
  EXPECT_EQ(Read("boosters.json"), "{\"milestones\":5,\"blast\":3,\"shuffle\":0}");
  BoosterStore::Reset();
  BoosterStore::Load();
  EXPECT_EQ(BoosterStore::Counts(), (BoosterCounts{5, 3, 0}));
  EXPECT_TRUE(BoosterStore::EarnForStars(31).empty())
      << "a milestone paid before a restart is not paid again";
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(BoosterFileTest, ADamagedFileIsKeptAsideAndWhatReadsIsKept) {
  struct Case {
    const char* name;
    const char* text;
    BoosterCounts kept;
    const char* fault;
    const char* written;  // what is written back; empty: nothing
  } cases[] = {
      {"not JSON", "{\"blast\":", {}, "not valid JSON", ""},
      {"an array", "[1]", {}, "not a JSON object", ""},
      {"a count below zero",
       "{\"milestones\":2,\"blast\":-1,\"shuffle\":1}",
       {2, 0, 1},
       "\"blast\" is not a whole",
       "{\"milestones\":2,\"blast\":0,\"shuffle\":1}"},
      {"a count past the most kept",
       "{\"milestones\":2,\"blast\":1,\"shuffle\":100}",
       {2, 1, 0},
       "\"shuffle\" is not a whole",
       "{\"milestones\":2,\"blast\":1,\"shuffle\":0}"},
      {"no milestones",
       "{\"blast\":1,\"shuffle\":1}",
       {0, 1, 1},
       "no member \"milestones\"",
       "{\"milestones\":0,\"blast\":1,\"shuffle\":1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagnostics.clear();
    // Clears the copy and the rewritten file of the case before, which could otherwise satisfy the
    // checks below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/boosters.json", std::ios::binary) << c.text;
    BoosterStore::Load();
    EXPECT_EQ(BoosterStore::Counts(), c.kept);
    // Stops the test here on a wrong count, since the next lines index the first diagnostic.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(dir + "/boosters.json: damaged booster file"), std::string::npos)
        << diagnostics[0];
    EXPECT_NE(diagnostics[0].find(c.fault), std::string::npos) << diagnostics[0];
    EXPECT_EQ(Read("boosters.json.damaged"), c.text);
    EXPECT_EQ(Read("boosters.json"), c.written);
  }
}

}  // namespace
}  // namespace fw
