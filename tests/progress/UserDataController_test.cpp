// The player record store: the file's exact text, the stored level number, the log lines,
// and what happens to a record file that cannot be read.
#include "progress/UserDataController.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

namespace fs = std::filesystem;

// Drives the player record through its file, its copy in memory and the level number kept in the
// preferences. StartOfPlay repeats the game's start: load the record if there is one that reads,
// otherwise make, stamp and save a starter. Tests then change levels, save, and compare the exact
// text of both files, the log lines and the diagnostics. All of the state is static, so the
// fixture resets it around each test, and table tests call TearDown and SetUp themselves to give
// every row a new folder.
class UserDataStore : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.emplace("fizz-userdata");
    dir = folder->Path();
    Preferences::Reset();
    Preferences::Open(dir);
    UserDataController::Reset();
    lines.clear();
    diagnostics.clear();
    // Two separate channels: the ordinary log lines, whose exact text is tested, and the
    // diagnostics about files.
    Log::SetSink([this](std::string_view line) { lines.emplace_back(line); });
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override {
    // Both lambdas point at this fixture, so they are removed before anything else is taken down.
    Log::SetSink(nullptr);
    Log::SetDiagnosticSink(nullptr);
    UserDataController::Reset();
    Preferences::Reset();
    folder.reset();
  }

  std::string File() const { return dir + "/UserData.json"; }
  // The marker keeps a missing file apart from an empty one, which matters where the damaged text
  // under test is itself empty.
  std::string Read(const std::string& path) const { return Files::ReadAll(path).ValueOr("<missing>"); }
  void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }

  // What the game manager does at the start of the game scene.
  void StartOfPlay() {
    // The load has a side effect: it makes the record current. It answers false for a file that is
    // there but cannot be used, and the start then goes on to the starter below.
    if (UserDataController::HasLocalData() && UserDataController::GetLocalUserData()) return;
    // The starter has to become the current record first, because the version is set on, and the
    // save writes, the current one.
    UserDataController::UpdateUserData(UserDataController::StarterUserData());
    UserDataController::UpdateVersion("1.0");
    UserDataController::SaveUserData();
  }

  std::optional<TempDir> folder;
  std::string dir;
  std::vector<std::string> lines;
  std::vector<std::string> diagnostics;
};

TEST_F(UserDataStore, FirstRunSavesTheStarterRecord) {
  EXPECT_FALSE(UserDataController::HasLocalData());
  EXPECT_FALSE(UserDataController::GetLocalUserData());
  StartOfPlay();
  EXPECT_EQ(Read(File()), R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":1}]})");
  EXPECT_EQ(lines, std::vector<std::string>{"Starter User Data"});
  // With no level stored in the preferences the answer comes from the record; for level 1 that
  // raises no diagnostic.
  EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), 1);
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(UserDataStore, StarterRecordIsNeitherCurrentNorSaved) {
  // Making a starter only returns a value and, unlike loading, changes neither memory nor disk.
  const UserData starter = UserDataController::StarterUserData();
  EXPECT_EQ(starter.lives, 5);
  EXPECT_EQ(starter.version, "");
  EXPECT_EQ(starter.levelDatas, (std::vector<UserLevelData>{{1, 1}}));
  EXPECT_EQ(UserDataController::Current(), nullptr);
  EXPECT_FALSE(UserDataController::HasLocalData());
}

TEST_F(UserDataStore, LaterRunKeepsTheStoredVersion) {
  Write(R"({"version":"0.9","lives":3,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})");
  StartOfPlay();
  ASSERT_NE(UserDataController::Current(), nullptr);
  // The version "1.0" is stamped only on a starter, so a record that loads passes through the
  // start with its own.
  EXPECT_EQ(UserDataController::Current()->version, "0.9");
  EXPECT_EQ(UserDataController::GetLives(), 3);
  EXPECT_EQ(UserDataController::GetUserLevels(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(lines.empty()) << "a loaded record is not a starter";
}

TEST_F(UserDataStore, WinningLevelOneRecordsItAndUnlocksTheNext) {
  StartOfPlay();
  // Drops the line that making the starter logged, leaving only those of the two level changes.
  lines.clear();
  // A win is two changes: state 2 marks the level as completed, state 1 the next one as unlocked.
  UserDataController::SetUserLevelData(1, 2);
  UserDataController::SetUserLevelData(2, 1);
  UserDataController::SaveUserData();
  EXPECT_EQ(Read(File()),
            R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})");
  EXPECT_EQ(lines, (std::vector<std::string>{"Level: 1 |\u00A0State: 2", "Level: 2 |\u00A0State: 1"}));
  // The same character spelled as its UTF-8 bytes, so the check holds whatever encoding the
  // compiler gives the literal above.
  EXPECT_EQ(lines[0], "Level: 1 |\xC2\xA0State: 2");
  EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), 2);
  EXPECT_EQ(Read(dir + "/preferences.json"), R"({"Level":2})");
}

TEST_F(UserDataStore, StateIsNeverLoweredButTheLevelIsAlwaysStored) {
  StartOfPlay();
  UserDataController::SetUserLevelData(4, 2);
  UserDataController::SetUserLevelData(5, 1);
  // State 1 does not replace the 2 that level 4 already has, yet the call still stores 4 as the
  // recent level, down from the 5 of the call before.
  UserDataController::SetUserLevelData(4, 1);
  EXPECT_EQ(UserDataController::GetUserLevelData(4)->state, 2);
  EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), 4);
  // Upwards a state does change, from 1 to 2.
  UserDataController::SetUserLevelData(5, 2);
  EXPECT_EQ(UserDataController::GetUserLevelData(5)->state, 2);
  EXPECT_EQ(UserDataController::GetUserLevels(), (std::vector<int>{1, 4, 5}));
}

TEST_F(UserDataStore, ADoubledEntryIsReadAndChangedThroughTheFirst) {
  Write(R"({"version":"1.0","lives":5,"levelDatas":[{"level":3,"state":1},{"level":3,"state":2}]})");
  ASSERT_TRUE(UserDataController::GetLocalUserData());
  EXPECT_EQ(UserDataController::GetUserLevelData(3)->state, 1);
  // Both entries are for level 3. Only the first one is read and raised from 1 to 2, and the
  // second is left in the list and not merged.
  UserDataController::SetUserLevelData(3, 2);
  auto entries = UserDataController::GetUserLevelDatas();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->state, 2);
  // Compares addresses: both calls lead to the same entry inside the record, so a change made
  // through one shows through the other.
  EXPECT_EQ(entries[0], UserDataController::GetUserLevelData(3)) << "entries are the record's own";
}

TEST_F(UserDataStore, MissingMembersKeepTheValuesOfANewRecord) {
  // A member the record does not know is skipped without making the load fail.
  Write(R"({"lives":2,"extra":[1,2,3]})");
  ASSERT_TRUE(UserDataController::GetLocalUserData());
  EXPECT_EQ(UserDataController::Current()->version, "");
  EXPECT_EQ(UserDataController::GetLives(), 2);
  EXPECT_TRUE(UserDataController::GetUserLevels().empty());
}

TEST_F(UserDataStore, SavingAnotherRecordLeavesTheCurrentOne) {
  StartOfPlay();
  UserData other;
  other.version = "x";
  other.lives = 9;
  // Goes to the same file as the current record, so from here on disk and memory differ until the
  // current one is saved again.
  UserDataController::SaveUserData(&other);
  EXPECT_EQ(Read(File()), R"({"version":"x","lives":9,"levelDatas":[]})");
  EXPECT_EQ(UserDataController::Current()->version, "1.0");
  EXPECT_EQ(UserDataController::GetLives(), 5);
}

TEST_F(UserDataStore, RemovingLocalDataClearsPreferencesAndDeletesTheFile) {
  Preferences::SetInt("Level", 3);
  Preferences::SetInt("Other", 1);
  // With no record file the preferences are cleared all the same: the stored 3 is gone and the
  // level falls back to 1.
  UserDataController::RemoveLocalUserData();
  EXPECT_TRUE(lines.empty()) << "no file, no log line";
  EXPECT_FALSE(Preferences::HasKey("Other"));
  EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), 1);

  StartOfPlay();
  lines.clear();
  UserDataController::RemoveLocalUserData();
  EXPECT_FALSE(UserDataController::HasLocalData());
  EXPECT_EQ(lines, std::vector<std::string>{"User Data Removed."});
  ASSERT_NE(UserDataController::Current(), nullptr) << "the record in memory stays";
  // Since the record is still in memory, one save brings the deleted file back.
  UserDataController::SaveUserData();
  EXPECT_TRUE(UserDataController::HasLocalData());
}

// Where the stored level is missing (or out of range, in a store opened without ranges),
// the record says where the player got to.
TEST_F(UserDataStore, TheStoredLevelOrWhereTheRecordLeads) {
  // Without a usable stored number, the level after the highest completed one counts, wherever it
  // stands in the list: 5 and 2 completed give 6. With none completed it is the highest unlocked
  // one, as 1 and 4 give 4. Level 1000000 won stays at 1000000, with no step past the range.
  struct Case {
    const char* name;
    std::optional<int> stored;
    std::string record;
    int level;
  } const cases[] = {
      {"stored", 3,
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":2}]})", 3},
      {"seven completed", std::nullopt,
       R"({"levelDatas":[{"level":1,"state":2},{"level":2,"state":2},{"level":3,"state":2},{"level":4,"state":2},)"
       R"({"level":5,"state":2},{"level":6,"state":2},{"level":7,"state":2},{"level":8,"state":1}]})",
       8},
      {"completed out of order", std::nullopt,
       R"({"levelDatas":[{"level":5,"state":2},{"level":2,"state":2}]})", 6},
      {"only unlocked", std::nullopt, R"({"levelDatas":[{"level":1,"state":1},{"level":4,"state":1}]})", 4},
      {"the starter", std::nullopt, R"({"levelDatas":[{"level":1,"state":1}]})", 1},
      {"no levels", std::nullopt, R"({"levelDatas":[]})", 1},
      {"stored below 1", -3, R"({"levelDatas":[{"level":2,"state":2}]})", 3},
      {"stored past the range", 2147483647, R"({"levelDatas":[{"level":2,"state":2}]})", 3},
      {"the last number won", std::nullopt, R"({"levelDatas":[{"level":1000000,"state":2}]})", 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken down and set up by hand inside the test; the framework's own calls before and after
    // the body still pair up with these.
    TearDown();
    SetUp();
    if (c.stored) Preferences::SetInt("Level", *c.stored);
    Write(c.record);
    ASSERT_TRUE(UserDataController::GetLocalUserData());
    EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), c.level);
    // One diagnostic is due when the level was worked out from the record and is above 1. Stored 3
    // and answer 3 give none; stored -3 and answer 3 give one; the starter's level 1 gives none.
    EXPECT_EQ(diagnostics.size(), c.level > 1 && !(c.stored && *c.stored == c.level) ? 1u : 0u)
        << "says once where the level came from";
    // Asked a second time, the store must not repeat the message.
    UserDataController::GetRecentlyUnlockedLevel();
    EXPECT_LE(diagnostics.size(), 1u);
  }
}

TEST_F(UserDataStore, TheNextLevelStaysInTheStoredRange) {
  EXPECT_EQ(UserDataController::NextLevel(1), 2);
  EXPECT_EQ(UserDataController::NextLevel(UserDataController::kMaxLevel - 1), UserDataController::kMaxLevel);
  EXPECT_EQ(UserDataController::NextLevel(UserDataController::kMaxLevel), UserDataController::kMaxLevel);
  // The largest int: adding 1 before comparing with the limit would overflow, so this input guards
  // the order of the two.
  EXPECT_EQ(UserDataController::NextLevel(2147483647), UserDataController::kMaxLevel);
}

// A record with some members unreadable is still kept aside as damaged, but its readable level
// entries go on: the player keeps the progress the file shows.
TEST_F(UserDataStore, APartlyDamagedRecordKeepsItsReadableLevels) {
  // Bad members fall back one by one, the version to empty text and the lives to 5, while a bad
  // level entry is dropped whole. The row with two bad elements, a level given as text and a bare
  // 7, still gives a single diagnostic, and its fault is the first of the two.
  struct Case {
    const char* name;
    std::string text;
    const char* kept;  // the file written in its place
    const char* fault;
  } const cases[] = {
      {"lives a whole fraction",
       R"({"version":"1.0","lives":5.0,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})",
       R"(member "lives" is not written as an integer)"},
      {"version null", R"({"version":null,"lives":3,"levelDatas":[{"level":1,"state":2}]})",
       R"({"version":"","lives":3,"levelDatas":[{"level":1,"state":2}]})",
       R"(member "version" is not a string)"},
      {"lives a string", R"({"version":"1.0","lives":"five","levelDatas":[{"level":1,"state":2}]})",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2}]})",
       R"(member "lives" is not an integer)"},
      {"one bad entry",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":"2","state":1},7]})",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2}]})",
       R"(member "level" is not an integer)"},
      {"a level past the range",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2147483647,"state":2}]})",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2}]})",
       R"(member "level" is out of range)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Write(c.text);
    // True although the file is damaged: enough was read to make a record, so the game does not
    // start over.
    EXPECT_TRUE(UserDataController::GetLocalUserData());
    EXPECT_EQ(Read(File() + ".damaged"), c.text);
    // Loading alone has already written the repaired text; nothing in this test calls the save.
    EXPECT_EQ(Read(File()), c.kept) << "what could be read, saved at once";
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(c.fault), std::string::npos) << diagnostics[0];
    EXPECT_NE(diagnostics[0].find("keeping the"), std::string::npos) << diagnostics[0];
  }
}

// A member an entry lacks keeps the value of a new entry (level 0, state 0); a missing level is
// said once on standard error, and the file stays as it is. Saved, the entry reads back alike.
TEST_F(UserDataStore, AnEntryLackingAMemberKeepsTheValueOfANewEntry) {
  // Only a level that is absent warns, and once per file however many entries lack it. A level
  // written as 0 or -3 is taken as it stands, and a missing state is filled in silently.
  struct Case {
    const char* name;
    std::string text;
    std::vector<UserLevelData> entries;
    bool warns;
  } const cases[] = {
      {"no level",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"state":1}]})",
       {{1, 2}, {0, 1}},
       true},
      {"no level twice", R"({"levelDatas":[{"state":1},{"state":2}]})", {{0, 1}, {0, 2}}, true},
      {"no state", R"({"levelDatas":[{"level":3}]})", {{3, 0}}, false},
      {"neither", R"({"levelDatas":[{}]})", {{0, 0}}, true},
      {"a level of 0", R"({"levelDatas":[{"level":0,"state":1}]})", {{0, 1}}, false},
      {"a negative level", R"({"levelDatas":[{"level":-3,"state":1}]})", {{-3, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Write(c.text);
    // The record loads, so the start returns early and saves nothing; that is why the text can be
    // compared unchanged below.
    StartOfPlay();
    ASSERT_NE(UserDataController::Current(), nullptr);
    EXPECT_EQ(UserDataController::Current()->levelDatas, c.entries);
    EXPECT_EQ(Read(File()), c.text) << "the file is kept";
    EXPECT_FALSE(fs::exists(File() + ".damaged"));
    ASSERT_EQ(diagnostics.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_NE(diagnostics[0].find(File() +
                                    ": an element of \"levelDatas\" has no \"level\"; it is kept as level 0"),
                std::string::npos)
          << diagnostics[0];
    }
    // The save writes both members of every entry, so an entry that had no level now says 0. That
    // is why the second load gives the same entries with no diagnostic.
    UserDataController::SaveUserData();
    // Throws away the record in memory, so that the next load has to take everything from disk.
    UserDataController::Reset();
    diagnostics.clear();
    ASSERT_TRUE(UserDataController::GetLocalUserData());
    EXPECT_EQ(UserDataController::Current()->levelDatas, c.entries) << "read back alike";
    EXPECT_TRUE(diagnostics.empty());
  }
}

TEST_F(UserDataStore, DamagedRecordIsMovedAsideAndTheGameStartsAfresh) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Here the load yields no record at all. Most rows hold no level entry that reads; a repeated
  // key spoils the whole file even beside a good entry. The nesting of 100000 brackets would
  // exhaust the stack of a parser that recursed without a limit, so it has to be refused as
  // damaged like the rest.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"truncated", R"({"version":"1.0","lives":5,"levelDa)"},
      {"not JSON", "hello"},
      {"an array", "[1,2]"},
      {"version a number", R"({"version":1})"},
      {"lives a string", R"({"lives":"5"})"},
      {"lives a fraction", R"({"lives":1.5})"},
      {"lives too large", R"({"lives":5000000000})"},
      {"level below the int range", R"({"levelDatas":[{"level":-5000000000,"state":1}]})"},
      {"levelDatas an object", R"({"levelDatas":{}})"},
      {"entry not an object", R"({"levelDatas":[1]})"},
      {"state a string", R"({"levelDatas":[{"level":1,"state":"2"}]})"},
      {"invalid UTF-8", "{\"version\":\"\xFF\xFE\"}"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
      {"a key twice", R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2}],"lives":6})"},
      {"a key twice in an entry", R"({"levelDatas":[{"level":1,"state":2,"level":9}]})"},
      {"a level past the range", R"({"levelDatas":[{"level":2147483647,"state":1}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Put in the preferences, outside the record file, to show later that losing the record does
    // not lose the level.
    Preferences::SetInt("Level", 4);
    Write(c.text);
    ASSERT_TRUE(UserDataController::HasLocalData());
    EXPECT_FALSE(UserDataController::GetLocalUserData());
    // A failed load must not leave a half-read record behind as the current one.
    EXPECT_EQ(UserDataController::Current(), nullptr);
    EXPECT_EQ(Read(File() + ".damaged"), c.text) << "the damaged file is kept, not lost";
    // One message carries both names: the file that was damaged and where its text went.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(File() + ":"), std::string::npos) << diagnostics[0];
    EXPECT_NE(diagnostics[0].find(File() + ".damaged"), std::string::npos) << diagnostics[0];

    StartOfPlay();
    EXPECT_EQ(Read(File()), R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":1}]})");
    EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), 4) << "the stored level survives";
    // Stands for a restart: memory is emptied and the file the start has just written must load.
    UserDataController::Reset();
    EXPECT_TRUE(UserDataController::GetLocalUserData()) << "the fresh file loads on the next start";
  }
}

TEST_F(UserDataStore, DirectoryInPlaceOfTheFileIsMovedAside) {
  // Given something inside it, so that the check below shows the directory was moved with its
  // contents and not deleted.
  fs::create_directories(File() + "/inside");
  // A directory under the file's name counts as local data, so the start tries to load it and only
  // then falls back to a starter.
  ASSERT_TRUE(UserDataController::HasLocalData());
  StartOfPlay();
  EXPECT_TRUE(fs::is_directory(File() + ".damaged/inside"));
  EXPECT_EQ(Read(File()), R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":1}]})");
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find(File() + ".damaged"), std::string::npos);
}

TEST_F(UserDataStore, FailedSaveWarnsOnceAndLeavesTheStoredLevelBehind) {
  StartOfPlay();
  // Gives the preferences a known level before saving starts to fail, the one that must still be
  // on disk at the end.
  Preferences::SetInt("Level", 1);
  // A directory where the file should go: it is not replaced, so the save fails.
  Files::Delete(File());
  // A directory with something in it cannot be replaced by renaming a file over it, nor opened for
  // writing.
  fs::create_directories(File() + "/blocker");
  UserDataController::SetUserLevelData(1, 2);
  UserDataController::SetUserLevelData(2, 1);
  UserDataController::SaveUserData();
  // The second failure is silent: the single diagnostic expected below covers both saves.
  UserDataController::SaveUserData();
  // A flush writes the preferences out, so this is where a level held back for the record could
  // slip onto disk.
  Preferences::Flush();  // as the game does at exit
  EXPECT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("progress cannot be saved"), std::string::npos) << diagnostics[0];
  EXPECT_EQ(UserDataController::GetUserLevelData(1)->state, 2) << "the record in memory is intact";
  EXPECT_EQ(UserDataController::GetRecentlyUnlockedLevel(), 2) << "and the game plays on from it";
  // Memory says 2 and disk says 1. After a restart the stored level then does not point past a
  // record that never got the win.
  EXPECT_EQ(Read(dir + "/preferences.json"), R"({"Level":1})") << "never ahead of the record on disk";
}

TEST_F(UserDataStore, WithoutARecordNothingIsWrittenOverTheFile) {
  const std::string good = R"({"version":"1.0","lives":5,"levelDatas":[{"level":9,"state":2}]})";
  Write(good);
  // The file was written but never loaded, so there is no current record and the save has nothing
  // to write. Writing an empty record here would wipe the player's progress.
  UserDataController::SaveUserData();
  // Changing a level does not create a record either, so this is not a way to get one.
  UserDataController::SetUserLevelData(10, 1);
  EXPECT_EQ(Read(File()), good);
  // Without a record the lives read as 0, not as the 5 of a starter, and looking up a level gives
  // null even though the file lists it.
  EXPECT_EQ(UserDataController::GetLives(), 0);
  EXPECT_EQ(UserDataController::GetUserLevelData(9), nullptr);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// A crash between the two writes of a win must never leave the stored level ahead of the
// record: the level reaches disk only with or after the record that holds the win.
TEST_F(UserDataStore, TheStoredLevelReachesDiskOnlyAfterTheRecord) {
  StartOfPlay();
  // May be the marker for a missing file; the comparison below holds in that case too.
  const std::string before = Read(dir + "/preferences.json");
  UserDataController::SetUserLevelData(1, 2);
  UserDataController::SetUserLevelData(2, 1);
  EXPECT_EQ(Preferences::GetInt("Level"), 2) << "the game sees the new level at once";
  EXPECT_EQ(Read(dir + "/preferences.json"), before) << "but the file waits for the record";
  // Saving the record is also what lets the waiting level through: after this one call both files
  // show level 2, with no separate flush of the preferences.
  UserDataController::SaveUserData();
  EXPECT_NE(Read(File()).find("{\"level\":2,\"state\":1}"), std::string::npos);
  EXPECT_EQ(Read(dir + "/preferences.json"), "{\"Level\":2}");
}

}  // namespace
}  // namespace fw
