// A data directory that takes no writes at start (read-only, locked, full): the game plays on,
// says once on standard error that progress cannot be saved, and what was saved before stays
// as it was. One that cannot be made at all is a bad argument (exit 2).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;

// The saved progress starts the plays on the first of the test content's two quick wins.
static_assert(kQuickWinLevel == 2);
constexpr const char* kSavedRecord =
    R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})";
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
    root = folder.emplace("fizz-datadir").Path();
    data = root + "/data";
    fs::create_directories(data);
    WriteText(data + "/UserData.json", kSavedRecord);
    WriteText(data + "/preferences.json", kSavedPreferences);
  }
  void TearDown() override { folder.reset(); }
  // Two plays from the stored level 2: both are won, neither can be saved.
  std::vector<std::string> PlayArgs(const std::string& content = kTestContentDir) const {
    return {"--headless", "--autoplay", "--plays", "2",         "--seed",
            "3",          "--data-dir", data,      "--content", content};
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
  std::optional<TempDir> folder;
  std::string root, data;
};

// Stale temporary names of every kind beside the files (what an older build or a killed save
// could leave, or anyone could put there): the saves neither wait on them nor write through
// them, and what a link leads to stays as it was.
TEST_F(DataDir, StaleTemporaryNamesNeverBlockOrTakeASave) {
  const std::string outside = root + "/outside.txt";
  WriteText(outside, "not the record");
  struct Case {
    const char* name;
    const char* kind;
  } const cases[] = {
      {"UserData.json.tmp", "fifo"},      {"preferences.json.tmp", "fifo"},
      {"notifications.json.tmp", "fifo"}, {"UserData.json.tmp", "link"},
      {"preferences.json.tmp", "link"},   {"notifications.json.tmp", "link"},
      {"UserData.json.tmp", "directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " a " + c.kind);
    fs::remove_all(data);
    fs::create_directories(data);
    WriteText(data + "/UserData.json", kSavedRecord);
    WriteText(data + "/preferences.json", kSavedPreferences);
    const std::string tmp = data + "/" + c.name;
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(mkfifo(tmp.c_str(), 0644), 0);
    }
    if (std::string(c.kind) == "link") fs::create_symlink(outside, tmp);
    if (std::string(c.kind) == "directory") fs::create_directories(tmp + "/inside");
    const GameRun run = RunToEnd(GameCommand(PlayArgs()));
    ASSERT_FALSE(run.Crashed()) << run.err;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << "nothing to say";
    EXPECT_EQ(ReadText(data + "/preferences.json"), R"({"Level":4})") << "both wins saved";
    EXPECT_NE(ReadText(data + "/UserData.json").find(R"({"level":3,"state":2})"), std::string::npos);
    EXPECT_EQ(ReadText(outside), "not the record");
  }
}

// The record's save fails while small writes still go through (a file size limit here, as a
// disk with a page or two left does): the stored level must stay with the record, and the
// player is told once.
TEST_F(DataDir, AFailedRecordSaveKeepsTheStoredLevelWithTheRecord) {
  // A record larger than the limit: the levels it holds, and a long version text.
  const std::string record = R"({"version":")" + std::string(300000, 'v') +
                             R"(","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})";
  WriteText(data + "/UserData.json", record);
  // 200 blocks of 512 bytes. The game itself turns away the signal of a write past the limit
  // (which would end it), so the write fails with EFBIG.
  const GameRun run = RunToEnd({"sh", "-c", "ulimit -f 200; exec " + Shell(GameCommand(PlayArgs()))});
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Level: 3 |\u00A0State: 2"), std::string::npos) << "played on to a second win";
  EXPECT_EQ(Count(run.err, "progress cannot be saved"), 1u) << "warns once";
  EXPECT_NE(run.err.find("UserData.json: File too large"), std::string::npos);
  EXPECT_TRUE(ReadText(data + "/UserData.json") == record) << "the record as it was";
  EXPECT_EQ(ReadText(data + "/preferences.json"), kSavedPreferences) << "and the stored level with it";
  EXPECT_NE(ReadText(data + "/analytics.jsonl"), "") << "the small writes did go through";
}

// An append that the disk cuts short (a file size limit here, a few bytes past the report
// file's end) is taken back whole: the report file never holds half a line, which the next
// line appended would be glued to.
TEST_F(DataDir, AnAppendCutShortLeavesNoHalfLine) {
  const std::string report = data + "/analytics.jsonl";
  std::string lines;
  const std::string line = R"({"sdk":"analytics","call":"screen","name":"Splash","class":"Splash"})";
  while (lines.size() + line.size() + 1 < 200 * 512 - 20) lines += line + "\n";
  WriteText(report, lines);
  const GameRun run = RunToEnd({"sh", "-c", "ulimit -f 200; exec " + Shell(GameCommand(PlayArgs()))});
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Level: 3 |\u00A0State: 2"), std::string::npos) << "played on to a second win";
  EXPECT_EQ(Count(run.err, "analytics.jsonl: File too large -- cannot be written; reports are dropped"), 1u);
  const std::string after = ReadText(report);
  ASSERT_GE(after.size(), lines.size());
  EXPECT_EQ(after.substr(0, lines.size()), lines) << "what was there stays";
  EXPECT_EQ(after.back(), '\n') << "ends with a whole line";
  for (size_t at = 0, end; at < after.size(); at = end + 1) {
    end = after.find('\n', at);
    const std::string one = after.substr(at, end - at);
    EXPECT_TRUE(nlohmann::json::accept(one)) << "a whole line: " << one;
  }
}

// A player file that is a link (to keep the record on another disk, say) stays a link: the
// saves replace the file it leads to, so that file never goes stale.
TEST_F(DataDir, ALinkedPlayerFileIsSavedWhereItLeads) {
  const std::string elsewhere = root + "/elsewhere";
  fs::create_directories(elsewhere);
  for (const char* name : {"UserData.json", "preferences.json"}) {
    fs::rename(data + "/" + name, elsewhere + "/" + name);
    fs::create_symlink(elsewhere + "/" + name, data + "/" + name);
  }
  const GameRun run = RunToEnd(GameCommand(PlayArgs()));
  ASSERT_FALSE(run.Crashed()) << run.err;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_symlink(data + "/UserData.json") && fs::is_symlink(data + "/preferences.json"));
  EXPECT_NE(ReadText(elsewhere + "/UserData.json").find(R"({"level":3,"state":2})"), std::string::npos);
  EXPECT_EQ(ReadText(elsewhere + "/preferences.json"), R"({"Level":4})");
}

// The report file as a link that leads nowhere: no file is made where it points (a save would
// refuse such a link too); the game says so once and saves its progress.
TEST_F(DataDir, AReportLinkThatLeadsNowhereMakesNoFile) {
  const std::string elsewhere = root + "/elsewhere";
  fs::create_directories(elsewhere);
  fs::create_symlink(elsewhere + "/made.jsonl", data + "/analytics.jsonl");
  const GameRun run = RunToEnd(GameCommand(PlayArgs()));
  ASSERT_FALSE(run.Crashed()) << run.err;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "warning: " + data +
                         "/analytics.jsonl: a symbolic link that leads to no file -- cannot be written; "
                         "reports are dropped\n");
  EXPECT_FALSE(fs::exists(elsewhere + "/made.jsonl"));
  EXPECT_TRUE(fs::is_symlink(data + "/analytics.jsonl"));
  EXPECT_EQ(ReadText(data + "/preferences.json"), R"({"Level":4})") << "both wins saved";
}

// A thousand damaged copies already there: the next one is numbered on, and none is replaced.
TEST_F(DataDir, DamagedCopiesAreNumberedOnAndNeverReplaced) {
  const std::string prefs = data + "/preferences.json";
  WriteText(prefs + ".damaged", "copy 0");
  for (int i = 1; i < 1000; ++i)
    WriteText(prefs + ".damaged." + std::to_string(i), "copy " + std::to_string(i));
  WriteText(prefs, "{\"Level\":");
  const GameRun run = RunToEnd(GameCommand(PlayArgs()));
  ASSERT_FALSE(run.Crashed()) << run.err;
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("moved to " + prefs + ".damaged.1000;"), std::string::npos) << run.err;
  EXPECT_EQ(ReadText(prefs + ".damaged.1000"), "{\"Level\":");
  EXPECT_EQ(ReadText(prefs + ".damaged"), "copy 0");
  EXPECT_EQ(ReadText(prefs + ".damaged.999"), "copy 999");
}

// A preferences file of many keys is saved whole at each win (and, in linear time, quickly:
// bench/storage_bench.cpp measures it).
TEST_F(DataDir, APreferencesFileOfManyKeysKeepsThemAll) {
  std::map<std::string, int> many;
  for (int i = 0; i < 100000; ++i) many["key" + std::to_string(i)] = i;
  many["Level"] = 2;
  std::string text = "{";
  for (const auto& [key, value] : many)
    text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + std::to_string(value);
  WriteText(data + "/preferences.json", text + "}");
  const GameRun run = RunToEnd(GameCommand(PlayArgs()));
  ASSERT_FALSE(run.Crashed()) << run.err;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  many["Level"] = 4;
  text = "{";
  for (const auto& [key, value] : many)
    text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + std::to_string(value);
  EXPECT_TRUE(ReadText(data + "/preferences.json") == text + "}") << "every key kept, the level moved on";
}

// Whether a process holds a flock on the file, from /proc/locks (a line per lock, the file
// named by device and inode: "1: FLOCK  ADVISORY  WRITE 4321 fe:00:1234567 0 EOF").
bool SomeoneHoldsFlock(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::string line;
  while (std::getline(locks, line))
    if (line.find(" FLOCK ") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

// Two games on one data directory: the second says so and stops before it reads or writes a
// file there (the first one plays on, writing as it goes, so the files are not compared).
TEST_F(DataDir, ASecondGameOnTheDirectoryStops) {
  const std::string err = root + "/first.err";
  const pid_t first = Start(
      GameCommand({"--headless", "--seconds", "100000", "--data-dir", data, "--content", kTestContentDir}),
      root + "/first.out", err);
  // Wait until the first holds the lock, as the kernel's table of locks shows it: probing with
  // a lock of our own could hold it for a moment just as the first game tries to take it, and
  // make the first game the one that stops.
  const std::string lockFile = data + "/fizzwhirl.lock";
  bool held = false;
  while (!held) {
    if (waitpid(first, nullptr, WNOHANG) == first) {
      FAIL() << "the first game ended: " << ReadText(err);
    }
    held = SomeoneHoldsFlock(lockFile);
    if (!held) std::this_thread::yield();
  }
  const GameRun second = RunToEnd(GameCommand({"--headless", "--seconds", "5", "--data-dir", data}));
  kill(first, SIGKILL);
  GameRun firstRun;
  Wait(first, firstRun);
  ASSERT_FALSE(second.Crashed());
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("fizzwhirl: --data-dir: " + data + ": in use by another running game"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(second.out, "") << "not one line of a game";
  EXPECT_EQ(Count(second.err, "\n"), 1u) << "one line, and nothing read or written";
}

TEST_F(DataDir, ReadOnlyMount) {
  if (!IsRoot() || RunToEnd({"unshare", "-m", "true"}, 10).status != 0)
    GTEST_SKIP() << "needs a private mount namespace (root and unshare)";
  const std::string script = "mount --bind " + Quote(data) + " " + Quote(data) +
                             " && mount -o remount,bind,ro " + Quote(data) + " && exec " +
                             Shell(GameCommand(PlayArgs()));
  const GameRun run = RunToEnd({"unshare", "-m", "sh", "-c", script});
  ExpectPlayedOnAndKeptEverything(run);
  EXPECT_NE(run.err.find(data + ": not writable"), std::string::npos);
}

TEST_F(DataDir, LockedDirectory) {
  std::vector<std::string> command = GameCommand(PlayArgs());
  std::optional<ReadableCopy> copy;
  if (IsRoot()) {
    // Root writes through any mode; an ordinary user does not.
    if (!CanRunAsNobody())
      GTEST_SKIP() << "running as root without a way to run the game as an ordinary user";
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
  const std::string script = "mount -t tmpfs -o size=512k tmpfs " + Quote(data) + " && cp " + Quote(saved) +
                             "/* " + Quote(data) + "/ && (dd if=/dev/zero of=" + Quote(data + "/filler") +
                             " bs=4k 2>/dev/null; true) && " + Shell(GameCommand(PlayArgs())) +
                             "; status=$?; cp " + Quote(data) + "/*.json " + Quote(saved) + "/; exit $status";
  GameRun run = RunToEnd({"unshare", "-m", "sh", "-c", script});
  fs::remove_all(data);
  fs::rename(saved, data);
  // Appending a report line fails before the first save does, and says so itself.
  ExpectPlayedOnAndKeptEverything(run, false);
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos);
}

// Damaged files in a read-only folder cannot be moved aside, so every play finds them again:
// each warning is given once in the run, however many plays.
TEST_F(DataDir, ReadOnlyMountWithDamagedFilesWarnsOnceARun) {
  if (!IsRoot() || RunToEnd({"unshare", "-m", "true"}, 10).status != 0)
    GTEST_SKIP() << "needs a private mount namespace (root and unshare)";
  for (const char* name : {"stars.json", "settings.json", "tipsSeen.json", "notifications.json"})
    WriteText(data + "/" + name, "{");
  std::vector<std::string> args = PlayArgs();
  args[3] = "6";  // --plays
  const std::string script = "mount --bind " + Quote(data) + " " + Quote(data) +
                             " && mount -o remount,bind,ro " + Quote(data) + " && exec " +
                             Shell(GameCommand(args));
  const GameRun run = RunToEnd({"unshare", "-m", "sh", "-c", script});
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 3000));
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.out, "LevelCompleted") + Count(run.out, "LevelFailed"), 6u) << "six plays";
  EXPECT_EQ(Count(run.err, "stars.json: damaged stars file"), 1u);
  EXPECT_EQ(Count(run.err, "could not be moved aside"), Count(run.err, "warning:") - 1)
      << "and the one about the folder";
  std::map<std::string, int> lines;
  for (size_t at = 0, end; at < run.err.size(); at = end + 1) {
    end = run.err.find('\n', at);
    if (end == std::string::npos) end = run.err.size();
    EXPECT_EQ(++lines[run.err.substr(at, end - at)], 1) << "given again: " << run.err.substr(at, end - at);
  }
}

// The lock file is the game's own; anything else at its name stops the game with a plain word
// for what it is (a link is not "Too many levels of symbolic links"), and is left alone.
TEST_F(DataDir, ALockFileThatIsNotAFileIsNamedPlainly) {
  const std::string lock = data + "/fizzwhirl.lock", outside = root + "/outside.txt";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* message;
    mode_t kind;
  } const cases[] = {
      {"a link to a file", [&] { fs::create_symlink(outside, lock); },
       "fizzwhirl.lock: is a symbolic link; the game locks only a regular file there", S_IFLNK},
      {"a link to nowhere", [&] { fs::create_symlink(root + "/nowhere", lock); },
       "fizzwhirl.lock: is a symbolic link;", S_IFLNK},
      {"a folder", [&] { fs::create_directories(lock); },
       "fizzwhirl.lock: is a directory; the game locks only a regular file there", S_IFDIR},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); },
       "fizzwhirl.lock: is a FIFO, not a regular file;", S_IFIFO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lock);
    WriteText(outside, "not a lock");
    c.make();
    const GameRun run = RunToEnd(GameCommand(PlayArgs()), 60);
    ASSERT_FALSE(run.timedOut);
    ASSERT_FALSE(run.Crashed());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("fizzwhirl: --data-dir: " + data + "/" + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Too many levels"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    struct stat st {};
    ASSERT_EQ(lstat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "left as it was";
    EXPECT_EQ(ReadText(outside), "not a lock");
    EXPECT_EQ(ReadText(data + "/UserData.json"), kSavedRecord);
  }
}

// A long-time player's report file, larger than any player file a replay keeps: the record
// leaves it out of the replay's starting files, and the check still compares the lines the
// run added to it, so that the replay is checked whole and a changed line is found.
TEST_F(DataDir, ALongTimePlayersReportFileNeitherStopsARecordNorEntersTheReplay) {
  const std::string report = data + "/analytics.jsonl";
  const std::string line = R"({"sdk":"analytics","call":"screen","name":"Splash","class":"Splash"})";
  std::string lines;
  while (lines.size() < (9u << 20)) lines += line + "\n";
  WriteText(report, lines);
  const std::string replay = root + "/replay.json";
  std::vector<std::string> args = PlayArgs();
  args.insert(args.end(), {"--record", replay});
  const GameRun recorded = RunToEnd(GameCommand(args));
  SCOPED_TRACE("standard error:\n" + recorded.err.substr(0, 2000));
  ASSERT_FALSE(recorded.Crashed());
  ASSERT_EQ(recorded.status, 0);
  const std::string after = ReadText(report);
  ASSERT_GT(after.size(), lines.size());
  EXPECT_EQ(after.substr(0, lines.size()), lines) << "what was there stays";
  const auto j = nlohmann::json::parse(ReadText(replay));
  EXPECT_FALSE(j["files"].contains("analytics.jsonl")) << "not a starting file";
  EXPECT_TRUE(j["check"]["files"].contains("analytics.jsonl")) << "but checked";
  EXPECT_LT(ReadText(replay).size(), 1u << 20);
  const GameRun played =
      RunToEnd(GameCommand({"--headless", "--content", kTestContentDir, "--replay", replay}));
  EXPECT_EQ(played.status, 0) << played.err;
  EXPECT_NE(played.err.find("as recorded"), std::string::npos) << played.err;
  // The lines the run added, one of them changed: found.
  auto changed = j;
  changed["check"]["files"]["analytics.jsonl"] = "0123456789abcdef";
  WriteText(replay, changed.dump());
  const GameRun differs =
      RunToEnd(GameCommand({"--headless", "--content", kTestContentDir, "--replay", replay}));
  EXPECT_EQ(differs.status, 1) << differs.err;
  EXPECT_NE(differs.err.find("the player file analytics.jsonl differs"), std::string::npos) << differs.err;
}

TEST_F(DataDir, OneThatCannotBeMadeIsABadArgument) {
  WriteText(root + "/file", "a file, not a folder");
  const GameRun run =
      RunToEnd(GameCommand({"--headless", "--seconds", "1", "--data-dir", root + "/file/data"}));
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--data-dir: " + root + "/file/data: cannot create the directory"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace fw::reliability
