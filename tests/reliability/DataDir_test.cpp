// A data directory that takes no writes at start (read-only, locked, full): the game plays on,
// says once on standard error that progress cannot be saved, and what was saved before stays
// as it was. One that cannot be made at all is a bad argument (exit 2).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/GameFixture.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;

// The saved progress starts the plays on the first of the test content's two quick wins.
static_assert(kQuickWinLevel == 2);
constexpr const char* kSavedRecord = R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})";
constexpr const char* kSavedPreferences = R"({"Level":2})";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Shell(const std::vector<std::string>& command) {
  std::string s;
  for (const std::string& a : command) s += (s.empty() ? "" : " ") + Quote(a);
  return s;
}

class DataDir : public testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempDir("fizz-datadir");
    data = root + "/data";
    fs::create_directories(data);
    WriteText(data + "/UserData.json", kSavedRecord);
    WriteText(data + "/preferences.json", kSavedPreferences);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  // Two plays from the stored level 2: both are won, neither can be saved.
  std::vector<std::string> PlayArgs(const std::string& content = kTestContentDir) const {
    return {"--headless", "--autoplay", "--plays", "2", "--seed", "3", "--data-dir", data, "--content", content};
  }
  void ExpectPlayedOnAndKeptEverything(const GameRun& run, bool onlyWarning = true) {
    SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
    ASSERT_FALSE(run.Crashed());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Level: 2 |\u00A0State: 2"), std::string::npos) << "played level 2 to a win";
    EXPECT_NE(run.out.find("Level: 3 |\u00A0State: 2"), std::string::npos) << "and went on to level 3";
    EXPECT_EQ(Count(run.err, "progress cannot be saved"), 1u) << "warns once";
    if (onlyWarning) {
      EXPECT_EQ(Count(run.err, "warning:"), 1u) << "and says nothing else";
    }
    EXPECT_EQ(ReadText(data + "/UserData.json"), kSavedRecord);
    EXPECT_EQ(ReadText(data + "/preferences.json"), kSavedPreferences);
  }
  std::string root, data;
};

// Works as any user: every file the game writes is renamed from a ".tmp" beside it, and
// where that name is taken by a directory, no write can succeed.
TEST_F(DataDir, EveryWriteRefused) {
  for (const char* name : {"UserData.json.tmp", "preferences.json.tmp", "notifications.json.tmp", "analytics.jsonl"})
    fs::create_directories(data + "/" + name);
  const GameRun run = RunToEnd(GameCommand(PlayArgs()));
  ExpectPlayedOnAndKeptEverything(run, false);
  EXPECT_LE(Count(run.err, "warning:"), 2u) << "at most one more, for the reports";
}

TEST_F(DataDir, ReadOnlyMount) {
  if (!IsRoot() || RunToEnd({"unshare", "-m", "true"}, 10).status != 0)
    GTEST_SKIP() << "needs a private mount namespace (root and unshare)";
  const std::string script = "mount --bind " + Quote(data) + " " + Quote(data) + " && mount -o remount,bind,ro " +
                             Quote(data) + " && exec " + Shell(GameCommand(PlayArgs()));
  const GameRun run = RunToEnd({"unshare", "-m", "sh", "-c", script});
  ExpectPlayedOnAndKeptEverything(run);
  EXPECT_NE(run.err.find(data + ": not writable"), std::string::npos);
}

TEST_F(DataDir, LockedDirectory) {
  std::vector<std::string> command = GameCommand(PlayArgs());
  std::optional<ReadableCopy> copy;
  if (IsRoot()) {
    // Root writes through any mode; an ordinary user does not.
    if (!CanRunAsNobody()) GTEST_SKIP() << "running as root without a way to run the game as an ordinary user";
    copy.emplace();
    ASSERT_EQ(copy->Error(), "");
    command = copy->Command(PlayArgs(copy->TestContent()));
    GiveToNobody(root);
  }
  chmod(data.c_str(), 0555);
  const GameRun run = RunToEnd(command);
  ExpectPlayedOnAndKeptEverything(run);
  EXPECT_NE(run.err.find(data + ": not writable"), std::string::npos);
}

TEST_F(DataDir, FullDisk) {
  if (!IsRoot() || RunToEnd({"unshare", "-m", "true"}, 10).status != 0)
    GTEST_SKIP() << "needs a private mount namespace (root and unshare)";
  // A small file system of its own, filled to the last block once the saved files are in.
  const std::string saved = root + "/saved";
  fs::rename(data, saved);
  fs::create_directories(data);
  const std::string script = "mount -t tmpfs -o size=512k tmpfs " + Quote(data) + " && cp " + Quote(saved) + "/* " +
                             Quote(data) + "/ && (dd if=/dev/zero of=" + Quote(data + "/filler") +
                             " bs=4k 2>/dev/null; true) && " + Shell(GameCommand(PlayArgs())) +
                             "; status=$?; cp " + Quote(data) + "/*.json " + Quote(saved) + "/; exit $status";
  GameRun run = RunToEnd({"unshare", "-m", "sh", "-c", script});
  fs::remove_all(data);
  fs::rename(saved, data);
  // Appending a report line fails before the first save does, and says so itself.
  ExpectPlayedOnAndKeptEverything(run, false);
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos);
}

TEST_F(DataDir, OneThatCannotBeMadeIsABadArgument) {
  WriteText(root + "/file", "a file, not a folder");
  const GameRun run = RunToEnd(GameCommand({"--headless", "--seconds", "1", "--data-dir", root + "/file/data"}));
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--data-dir: " + root + "/file/data: cannot create the directory"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace fw::reliability
