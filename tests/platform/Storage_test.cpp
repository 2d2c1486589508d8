// Whole-file reads and writes, the preferences store and the data directory's lock.
#include "platform/Storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/Log.h"
#include "platform/StrictJson.h"
#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line runs.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads without Files::ReadAll, so that writes are checked independently of it. A missing file
// gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists links and folders too, whatever they lead to, so a forgotten temporary file of any kind
// shows up.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(Storage, AtomicWriteReplacesTheWholeFileAndLeavesNothingElse) {
  const TempDir dir("fizz-storage");
  const std::string path = dir / "f.json";
  // Longer than the new text: writing over it in place without cutting it off would leave a tail.
  Write(path, "old old old old");
  ASSERT_TRUE(Files::WriteAtomic(path, "new").Ok());
  EXPECT_EQ(*Files::ReadAll(path), "new");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f.json"});
}

// Whatever a stale temporary name holds, a save neither waits on it nor writes through it.
TEST(Storage, StaleTemporaryNamesAreNeverOpened) {
  // Each make puts something in the way under the name path + ".tmp". It is also handed a file
  // that a write through a link would spoil.
  struct Case {
    const char* what;
    std::function<void(const std::string& tmp, const std::string& outside)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& tmp, const std::string&) { ASSERT_EQ(mkfifo(tmp.c_str(), 0644), 0); }},
      {"a link to another file",
       [](const std::string& tmp, const std::string& outside) { fs::create_symlink(outside, tmp); }},
      {"a dangling link",
       [](const std::string& tmp, const std::string&) { fs::create_symlink("/nonexistent/x", tmp); }},
      {"a directory", [](const std::string& tmp, const std::string&) { fs::create_directory(tmp); }},
      {"a regular file", [](const std::string& tmp, const std::string&) { Write(tmp, "half a save"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir("fizz-storage");
    const std::string path = dir / "UserData.json", outside = dir / "outside.txt";
    Write(outside, "not the record");
    c.make(path + ".tmp", outside);
    // Opening a FIFO for writing waits until someone reads it, so in the first case a wrong open
    // would hang here rather than fail.
    ASSERT_TRUE(Files::WriteAtomic(path, "{\"saved\":1}").Ok());
    EXPECT_EQ(Slurp(path), "{\"saved\":1}");
    EXPECT_EQ(Slurp(outside), "not the record");
  }
}

TEST(Storage, AtomicWriteReplacesOnlyRegularFiles) {
  const TempDir dir("fizz-storage");
  const std::string folder = dir / "folder.json", fifo = dir / "fifo.json";
  fs::create_directory(folder);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The refusal must name the file, and the checks after the loop show that folder and FIFO are
  // still what they were.
  for (const std::string& path : {folder, fifo}) {
    const Result<void> r = Files::WriteAtomic(path, "x");
    EXPECT_FALSE(r.Ok()) << path;
    EXPECT_NE(r.Error().find(path), std::string::npos) << r.Error();
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The link is judged by what it leads to, here a device, and is itself left in place.
  fs::create_symlink("/dev/null", dir / "dev.json");
  EXPECT_NE(Files::WriteAtomic(dir / "dev.json", "x").Error().find("character device"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(dir / "dev.json"));
}

// A link in the data directory stays a link: the file it leads to gets the save.
TEST(Storage, AtomicWriteThroughALinkReplacesItsTarget) {
  const TempDir dir("fizz-storage");
  fs::create_directory(dir / "elsewhere");
  const std::string target = dir / "elsewhere/UserData.json", link = dir / "UserData.json";
  Write(target, "old");
  fs::create_symlink(target, link);
  ASSERT_TRUE(Files::WriteAtomic(link, "new").Ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Slurp(target), "new");
  // Looks beside the target, not beside the link, for anything the save may have left.
  EXPECT_EQ(Names(dir / "elsewhere"), std::set<std::string>{"UserData.json"});

  // With its target gone the link leads nowhere. The save is refused rather than creating the
  // target anew.
  fs::remove(target);
  const Result<void> dangling = Files::WriteAtomic(link, "lost");
  EXPECT_NE(dangling.Error().find("leads to no file"), std::string::npos) << dangling.Error();
}

// A write the file system refuses half-way (here a file size limit, which holds for root too)
// leaves the old file whole and no temporary file behind.
TEST(Storage, FailedAtomicWriteLeavesTheOldFileWhole) {
  const TempDir dir("fizz-storage");
  const std::string path = dir / "f.json";
  Write(path, "{\"kept\":1}");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard one stays, so the saved value can be put back without
  // special rights.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 4096 bytes against a limit of 1024: the write cannot be completed.
  const Result<void> r = Files::WriteAtomic(path, std::string(4096, 'x'));
  // Limit and handler are put back before the checks, since the test's own output may go to a file
  // and would be cut short too.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.Error().find(path), std::string::npos) << "the message names the file: " << r.Error();
  EXPECT_EQ(Slurp(path), "{\"kept\":1}");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f.json"});
}

TEST(Storage, ReadsOnlyRegularFilesAndNeverBlocks) {
  const TempDir dir("fizz-storage");
  Write(dir / "plain.json", "{}");
  fs::create_symlink(dir / "plain.json", dir / "link.json");
  fs::create_directory(dir / "folder.json");
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait for ever. The two
  // devices further down would never come to an end.
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.json");
  fs::create_symlink("/dev/urandom", dir / "random.json");
  {
    // Sparse: larger than the limit without taking the space.
    const int fd = ::open((dir / "huge.json").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // One byte over the limit, the smallest size that has to be refused.
    ASSERT_EQ(::ftruncate(fd, Files::kMaxReadBytes + 1), 0);
    ::close(fd);
  }
  struct Case {
    const char* name;
    const char* fault;  // empty: read
  } const cases[] = {
      {"plain.json", ""},
      {"link.json", ""},
      {"folder.json", "is a directory"},
      {"fifo.json", "is a FIFO, not a regular file"},
      {"zero.json", "is a character device, not a regular file"},
      {"random.json", "is a character device, not a regular file"},
      {"huge.json", "is larger than 64 MiB"},
      {"missing.json", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto r = Files::ReadAll(dir / c.name);
    if (!*c.fault) {
      // The && keeps *r from being touched when the read failed.
      EXPECT_TRUE(r.Ok() && *r == "{}") << c.name << ": " << r.Error();
    } else {
      EXPECT_FALSE(r.Ok()) << c.name;
      // rfind with position 0 finds the text only at the very start, so the message has to begin
      // with the path and the fault.
      EXPECT_EQ(r.Error().rfind(dir / c.name + ": " + c.fault, 0), 0u) << r.Error();
    }
  }
}

TEST(Storage, AppendsOnlyToRegularFilesAndNeverBlocks) {
  const TempDir dir("fizz-storage");
  ASSERT_TRUE(Files::AppendLine(dir / "log.jsonl", "one").Ok());
  ASSERT_TRUE(Files::AppendLine(dir / "log.jsonl", "two").Ok());
  EXPECT_EQ(Slurp(dir / "log.jsonl"), "one\ntwo\n");
  ASSERT_EQ(mkfifo((dir / "fifo.jsonl").c_str(), 0644), 0);
  fs::create_symlink("/dev/full", dir / "full.jsonl");
  EXPECT_FALSE(Files::AppendLine(dir / "fifo.jsonl", "x").Ok()) << "no reader: refused at once";
  // Writes to this device fail for lack of space. The message speaks of the kind of file instead,
  // so the refusal rests on what the file is.
  EXPECT_NE(Files::AppendLine(dir / "full.jsonl", "x").Error().find("character device"), std::string::npos);
  // A link that leads nowhere: refused, and nothing made where it points.
  fs::create_symlink(dir / "made.jsonl", dir / "nowhere.jsonl");
  EXPECT_NE(Files::AppendLine(dir / "nowhere.jsonl", "x").Error().find("leads to no file"),
            std::string::npos);
  // An ordinary open that creates files would follow the link and make this one.
  EXPECT_FALSE(fs::exists(dir / "made.jsonl"));
}

TEST(Storage, MovingAsideNumbersOnAndNeverReplacesACopy) {
  const TempDir dir("fizz-storage");
  const std::string path = dir / "UserData.json";
  Write(path + ".damaged", "copy 0");
  // Together with the unnumbered copy and the link made next, this takes each name up to
  // .damaged.1000, so the first free one is .damaged.1001. Each copy has its own text, so a
  // replaced one could be told.
  for (int i = 1; i < 1000; ++i) Write(path + ".damaged." + std::to_string(i), "copy " + std::to_string(i));
  fs::create_symlink("/nonexistent", path + ".damaged.1000");  // taken too, though it leads nowhere
  Write(path, "newest");
  const auto aside = Files::MoveAside(path);
  ASSERT_TRUE(aside.Ok()) << aside.Error();
  EXPECT_EQ(*aside, path + ".damaged.1001");
  EXPECT_EQ(Slurp(*aside), "newest");
  EXPECT_EQ(Slurp(path + ".damaged"), "copy 0");
  EXPECT_EQ(Slurp(path + ".damaged.999"), "copy 999");
  // A test for existence that follows links would call this name free, and the move would then
  // replace the link.
  EXPECT_TRUE(fs::is_symlink(path + ".damaged.1000"));
  EXPECT_FALSE(fs::exists(path));
}

TEST(Storage, StaleTemporariesOfOursAreRemovedAndNothingElse) {
  const TempDir dir("fizz-storage");
  // These names end in .tmp- and six letters or digits, the form that is to be removed.
  for (const char* name : {"UserData.json.tmp-a1B2c3", "preferences.json.tmp-zzzzzz"})
    Write(dir / name, "half");
  // The name fits, so the link goes, but the file it leads to must keep its text.
  fs::create_symlink(dir / "keep.txt", dir / "notifications.json.tmp-Q9q9Q9");
  // Near misses that must stay: no suffix after .tmp, a suffix of eight characters, and the real
  // files.
  for (const char* name : {"keep.txt", "UserData.json.tmp", "UserData.json.tmp-toolong1", "UserData.json"})
    Write(dir / name, "kept");
  // The name fits, but it is a folder, and folders are left alone.
  fs::create_directory(dir / "folder.tmp-abcdef");
  Files::RemoveStaleTemporaries(dir);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"keep.txt", "UserData.json.tmp", "UserData.json.tmp-toolong1",
                                               "UserData.json", "folder.tmp-abcdef"}));
  EXPECT_EQ(Slurp(dir / "keep.txt"), "kept");
}

TEST(Storage, TheDirectoryLockIsHeldUntilReleased) {
  const TempDir dir("fizz-storage");
  ASSERT_TRUE(DirectoryLock::Acquire(dir).Ok());
  const std::string lockFile = dir / DirectoryLock::kFileName;
  // Another open of the file is another holder, as another process would be.
  const int fd = ::open(lockFile.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // flock ties a lock to the open file, not to the process, so this descriptor competes with the
  // lock's own even here. LOCK_NB makes the call return at once instead of waiting.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "held";
  DirectoryLock::Release();
  // Now this descriptor holds the lock, and the Acquire that follows has to fail until it is
  // closed.
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "let go";
  const Result<void> second = DirectoryLock::Acquire(dir);
  EXPECT_FALSE(second.Ok());
  EXPECT_NE(second.Error().find("in use by another running game"), std::string::npos) << second.Error();
  ::close(fd);
  EXPECT_TRUE(DirectoryLock::Acquire(dir).Ok());
  DirectoryLock::Release();
}

TEST(StrictJson, ADuplicateKeyInAnyObjectIsAFault) {
  EXPECT_TRUE(ParseStrictJson(R"({"a":{"x":1},"b":{"x":2},"c":[{"x":1},{"x":2}]})").Ok())
      << "siblings may share";
  // JSON parsers commonly let the last value win, which would hide the first; here the pair is
  // refused and the key named.
  EXPECT_EQ(ParseStrictJson(R"({"Level":3,"Level":4})").Error(), "duplicate key \"Level\"");
  // The doubled key sits in an object within an array, so the check has to reach every depth.
  EXPECT_EQ(ParseStrictJson(R"({"levelDatas":[{"level":1,"state":1,"level":2}]})").Error(),
            "duplicate key \"level\"");
  // Keys come from the file and may be of any length; the message shows the first 40 characters
  // and three dots.
  const std::string longKey(500, 'k');
  EXPECT_EQ(ParseStrictJson("{\"" + longKey + "\":1,\"" + longKey + "\":2}").Error(),
            "duplicate key \"" + std::string(40, 'k') + "...\"");
  EXPECT_EQ(ParseStrictJson("{").Error(), "not valid JSON");
  // The keys are out of alphabetical order on purpose: a parser that sorts them would give a
  // first.
  const auto ordered = ParseStrictOrderedJson(R"({"b":1,"a":2})");
  ASSERT_TRUE(ordered.Ok());
  EXPECT_EQ(ordered->dump(), R"({"b":1,"a":2})") << "the order of the text is kept";
}

// Preferences keeps its state in statics, so it is reset on both sides of each test, and the
// diagnostic lines are collected for the checks.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::Reset();
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override {
    Preferences::Reset();
    // The sink refers to this fixture and must not outlive it.
    Log::SetDiagnosticSink(nullptr);
  }
  std::vector<std::string> diagnostics;
};

TEST_F(PreferencesTest, PersistAndDamagedFilesAreMovedAside) {
  const TempDir dir("fizz-storage");
  Preferences::Open(dir);
  EXPECT_EQ(Preferences::GetInt("Level", 1), 1);
  Preferences::SetInt("Level", 3);
  EXPECT_EQ(Slurp(dir / "preferences.json"), "{\"Level\":3}");
  // Drops what is in memory, so the 3 read after the next Open can come only from the file.
  Preferences::Reset();
  Preferences::Open(dir);
  EXPECT_EQ(Preferences::GetInt("Level", 1), 3);

  // In order: nothing at all, text cut off, an array, a string value, a number beyond the int
  // range, bytes that are no UTF-8, a key given twice, and a fraction. None of them leaves a
  // usable member.
  const char* damaged[] = {"",
                           "{\"Level\":",
                           "[1,2]",
                           "{\"Level\":\"three\"}",
                           "{\"Level\":99999999999}",
                           "\xff\xfe",
                           "{\"Level\":3,\"Level\":4}",
                           "{\"Level\":3.5}"};
  for (const char* text : damaged) {
    const TempDir d("fizz-storage");
    Write(d / "preferences.json", text);
    Preferences::Reset();
    Preferences::Open(d);
    EXPECT_FALSE(Preferences::HasKey("Level")) << text;
    EXPECT_EQ(Slurp(d / "preferences.json.damaged"), text);
    EXPECT_FALSE(fs::exists(d / "preferences.json")) << "nothing readable: nothing written back";
  }
}

// One member that cannot be read costs only itself: the file is kept aside, the rest is used
// and written back.
TEST_F(PreferencesTest, KeepTheMembersThatCanBeRead) {
  const std::vector<Preferences::KeyRange> ranges = {{"Level", 1, 1000000}};
  struct Case {
    const char* text;
    std::optional<int> level;
    // Empty when no member is left to write back: Slurp gives the same for a missing file.
    const char* written;
    const char* fault;
  } const cases[] = {
      {R"({"Level":3,"Other":"x"})", 3, R"({"Level":3})",
       R"(member "Other" is not an integer of the int range)"},
      {R"({"Level":3.0})", 3, R"({"Level":3})", R"(member "Level" is not written as an integer)"},
      {R"({"Level":2147483647,"Sound":1})", std::nullopt, R"({"Sound":1})",
       R"(member "Level" is 2147483647, out of the range 1 to 1000000)"},
      {R"({"Level":0})", std::nullopt, "", R"(member "Level" is 0, out of the range 1 to 1000000)"},
      {R"({"Level":-4})", std::nullopt, "", R"(member "Level" is -4, out of the range 1 to 1000000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TempDir d("fizz-storage");
    Write(d / "preferences.json", c.text);
    // Forgets the last row's members, which would otherwise pass for values read from this file.
    Preferences::Reset();
    diagnostics.clear();
    Preferences::Open(d, ranges);
    // HasKey comes first so that a rejected member shows as nullopt and is not mistaken for a
    // default value.
    EXPECT_EQ(Preferences::HasKey("Level") ? std::optional<int>(Preferences::GetInt("Level")) : std::nullopt,
              c.level);
    EXPECT_EQ(Slurp(d / "preferences.json.damaged"), c.text);
    EXPECT_EQ(Slurp(d / "preferences.json"), c.written);
    // One warning per file, even though the file is both moved aside and written back.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(c.fault), std::string::npos) << diagnostics[0];
  }
}

TEST_F(PreferencesTest, DiscardedDeferredValuesKeepTheirStoredValues) {
  const TempDir dir("fizz-storage");
  Preferences::Open(dir);
  Preferences::SetInt("Level", 2);
  // Deferred values change memory only and wait for Flush; the file still says 2.
  Preferences::SetIntDeferred("Level", 3);
  Preferences::SetIntDeferred("Fresh", 1);
  Preferences::DiscardDeferred();  // the save they had to follow failed
  // Nothing is left to write, so the file keeps Level 2 and never sees Fresh.
  Preferences::Flush();
  EXPECT_EQ(Slurp(dir / "preferences.json"), R"({"Level":2})");
  EXPECT_EQ(Preferences::GetInt("Level"), 3) << "the game plays on from memory";
  // SetInt writes the whole file. Level must go out with its stored 2, not with the 3 that the
  // game still sees in memory.
  Preferences::SetInt("Sound", 0);  // another write keeps them out too
  EXPECT_EQ(Slurp(dir / "preferences.json"), R"({"Level":2,"Sound":0})");
  // A new deferred value ends the discarded state of its key, and Flush writes the 4.
  Preferences::SetIntDeferred("Level", 4);  // the next win, whose save goes through
  Preferences::Flush();
  EXPECT_EQ(Slurp(dir / "preferences.json"), R"({"Level":4,"Sound":0})");
}

TEST_F(PreferencesTest, TheFileFormIsOneCompactObjectInKeyOrder) {
  EXPECT_EQ(Preferences::ToJson({}), "{}");
  // Keys are ordered by byte value, so the capital L comes before a and b. The quote within a key
  // is escaped.
  EXPECT_EQ(Preferences::ToJson({{"b", -1}, {"Level", 3}, {"a\"q", 2147483647}}),
            R"({"Level":3,"a\"q":2147483647,"b":-1})");
  std::map<std::string, int> many;
  for (int i = 0; i < 100000; ++i) many["k" + std::to_string(i)] = i;
  // Parsed by the library rather than by our own reader, to show that even a large result is valid
  // JSON with no member lost.
  const auto parsed = nlohmann::json::parse(Preferences::ToJson(many));
  EXPECT_EQ(parsed.size(), many.size());
  EXPECT_EQ(parsed["k99999"], 99999);
}

}  // namespace
}  // namespace fw
