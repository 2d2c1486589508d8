// The command line through the real binary: a number out of range, an empty path, a path the
// file system cannot take or that names something other than a file to write all end the run
// before it starts, with a message naming the option and the fault and exit status 2, never a
// crash. Nothing that stood at a refused path is changed.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;

// Makes a gtest parameter name, which may hold only letters, digits and underscores: every other
// character becomes '_', so "--content_a FIFO" gives "__content_a_FIFO". Names must be unique
// within a suite, so two rows may not differ in punctuation alone.
std::string Name(std::string text) {
  // The cast below matters because isalnum is undefined for a negative char other than EOF, which
  // a byte past ASCII can be where char is signed.
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

// ---------------------------------------------------------------- numbers and empty paths

struct ArgumentRow {
  // Becomes the test's name through Name(), so it must stay unique in the table once its spaces
  // have turned into underscores.
  const char* name;
  // Appended after the arguments common to all rows; a --data-dir or --content given here takes
  // the place of the test's default.
  std::vector<std::string> args;
  // The exact exit status: 2 for a refusal, which also switches on the checks for a silent
  // standard output and a short message, or 0 for a run that goes on.
  int status;
  std::string message;  // part of standard error (empty for a run that goes on)
};

// Several limits are tested from both sides: seed 18446744073709551616 (2 to the 64th) is refused
// and one less is taken at the end of the table, and a 63x100 window is refused while 64x64 is
// taken. Moving such a limit in the game means changing both rows.
const ArgumentRow kArgumentRows[] = {
    {"seconds nan", {"--seconds", "nan"}, 2, "--seconds: expected seconds of game time"},
    {"seconds inf", {"--seconds", "inf"}, 2, "got 'inf'"},
    {"seconds minus inf", {"--seconds", "-inf"}, 2, "got '-inf'"},
    {"seconds negative", {"--seconds", "-1"}, 2, "got '-1'"},
    {"seconds zero", {"--seconds", "0"}, 2, "more than 0"},
    {"seconds past the double range", {"--seconds", "1e400"}, 2, "got '1e400'"},
    {"seconds past the limit", {"--seconds", "100000001"}, 2, "at most 100000000"},
    {"seconds with a unit", {"--seconds", "5s"}, 2, "got '5s'"},
    {"plays zero", {"--plays", "0"}, 2, "--plays: expected a count of plays, a whole number from 1"},
    {"plays negative", {"--plays", "-1"}, 2, "got '-1'"},
    {"plays fraction", {"--plays", "1.5"}, 2, "got '1.5'"},
    {"plays past the int range", {"--plays", "99999999999"}, 2, "got '99999999999'"},
    {"seed negative", {"--seed", "-1"}, 2, "--seed: expected a whole number from 0 to 18446744073709551615"},
    {"seed past 64 bits", {"--seed", "18446744073709551616"}, 2, "got '18446744073709551616'"},
    {"seed in hexadecimal", {"--seed", "0x10"}, 2, "got '0x10'"},
    {"seed with an exponent", {"--seed", "1e3"}, 2, "got '1e3'"},
    {"window too small", {"--window", "63x100"}, 2, "--window: expected WxH between 64x64 and 8192x8192"},
    {"window too large", {"--window", "540x8193"}, 2, "got '540x8193'"},
    {"window of one number", {"--window", "540"}, 2, "got '540'"},
    {"window of three numbers", {"--window", "540x960x2"}, 2, "got '540x960x2'"},
    {"window huge argument cut", {"--window", std::string(5000, '9')}, 2, "...' (5000 bytes)"},
    {"playtest zero", {"--playtest", "0"}, 2, "--playtest: expected a count of plays per level"},
    {"playtest past the limit", {"--playtest", "100001"}, 2, "from 1 to 100000"},
    {"playtest level zero",
     {"--playtest", "1", "--playtest-levels", "1,0"},
     2,
     "--playtest-levels: expected a level"},
    {"playtest level not a number", {"--playtest", "1", "--playtest-levels", "2,x"}, 2, "got 'x'"},
    {"playtest level list with an empty item",
     {"--playtest", "1", "--playtest-levels", "1,,2"},
     2,
     "--playtest-levels: expected a level number, a whole number from 1 to 1000000; got ''"},
    {"playtest level list empty", {"--playtest", "1", "--playtest-levels", ""}, 2, "got ''"},
    {"empty data dir", {"--data-dir", ""}, 2, "--data-dir: expected a path; got an empty one"},
    {"empty content", {"--content", ""}, 2, "--content: expected a path; got an empty one"},
    {"empty screenshot", {"--screenshot", ""}, 2, "--screenshot: expected a path; got an empty one"},
    {"empty playtest out", {"--playtest-out", ""}, 2, "--playtest-out: expected a path; got an empty one"},
    {"window empty", {"--window", ""}, 2, "--window: expected WxH between 64x64 and 8192x8192; got ''"},
    {"autoplay taps in hexadecimal",
     {"--autoplay-taps", "0x10"},
     2,
     "--autoplay-taps: expected the built-in player's last tap, a whole number from 0 to 1000000000; got "
     "'0x10'"},
    {"autoplay taps negative", {"--autoplay-taps", "-1"}, 2, "got '-1'"},
    {"autoplay taps fraction", {"--autoplay-taps", "1.5"}, 2, "got '1.5'"},
    {"showcase unknown",
     {"--showcase", "nope"},
     2,
     "--showcase: expected map, pause, settings or win; got 'nope'"},
    {"showcase of a pause headless without the player",
     {"--headless", "--showcase", "pause"},
     2,
     "--showcase: pause needs --autoplay when headless"},
    {"showcase of a win headless without the player", {"--headless", "--showcase", "win"}, 2, "win needs --autoplay"},
    {"seed given twice", {"--seed", "1", "--seed", "2"}, 2, "fizzwhirl: --seed: "},
    {"an unknown option", {"--nope"}, 2, "fizzwhirl: The following argument was not expected: --nope"},
    {"empty record", {"--record", ""}, 2, "--record: expected a path; got an empty one"},
    {"record with a merge",
     {"--playtest-merge", "parts", "--record", "r.json"},
     2,
     "--playtest-merge excludes --record"},
    {"replay with a playtest", {"--playtest", "1", "--replay", "r.json"}, 2, "excludes --replay"},
    {"empty replay", {"--replay", ""}, 2, "--replay: expected a path; got an empty one"},
    {"playtest shard zero",
     {"--playtest", "1", "--playtest-shard", "0/2"},
     2,
     "--playtest-shard: expected K/N"},
    {"editor level zero",
     {"--editor", "0"},
     2,
     "--editor: expected a level number, a whole number from 1 to 1000000; got '0'"},
    {"editor level not a number", {"--editor", "x"}, 2, "got 'x'"},
    {"editor past the content's levels",
     {"--editor", "30"},
     2,
     "--editor: " + std::string(kTestContentDir) + "/levels.json: has no level 30 (levels 1 to 29)"},
    {"editor with a recording", {"--editor", "2", "--record", "r.json"}, 2, "--record excludes --editor"},
    {"editor with a playtest", {"--editor", "--playtest", "1"}, 2, "--playtest excludes --editor"},
    // The edges of the ranges are taken.
    {"largest seed, shortest run", {"--seed", "18446744073709551615", "--seconds", "0.01"}, 0, ""},
    {"seed zero, one play limit", {"--seed", "0", "--plays", "1", "--seconds", "1"}, 0, ""},
    {"smallest window", {"--window", "64x64", "--seconds", "0.5"}, 0, ""},
    {"no autoplay taps", {"--autoplay", "--autoplay-taps", "0", "--seconds", "0.5"}, 0, ""},
    {"editor on the last level", {"--editor", "29", "--seconds", "0.5"}, 0, ""},
    {"editor on level 1 unless told", {"--editor", "--seconds", "0.5"}, 0, ""},
};

// Holds no state: the class gives the suite its name and its row type, and everything a test needs
// is made inside its body.
class Argument : public testing::TestWithParam<ArgumentRow> {};

// Builds a headless command from the defaults and the row's arguments, runs the binary to its end
// and compares the status and standard error with the row.
TEST_P(Argument, IsCheckedBeforeTheRun) {
  const ArgumentRow& row = GetParam();
  const TempDir folder("fizz-args");
  const std::string root = folder;
  // Some rows list --headless themselves and so pass it twice; the message they expect is about
  // --showcase, not about the repetition.
  std::vector<std::string> args = {"--headless"};
  // A data folder of the test's own and the test content, unless the row gives them.
  auto given = [&](const char* option) {
    // Compares whole arguments, so a row has to write the option and its value as two items;
    // "--content=x" would not be recognised and the default would be added as well.
    return std::find(row.args.begin(), row.args.end(), option) != row.args.end();
  };
  // For the row "empty data dir" this adds nothing, and the empty path is the only --data-dir on
  // the command line.
  if (!given("--data-dir")) args.insert(args.end(), {"--data-dir", root + "/data"});
  if (!given("--content")) args.insert(args.end(), {"--content", kTestContentDir});
  args.insert(args.end(), row.args.begin(), row.args.end());
  const GameRun run = RunToEnd(GameCommand(args), 60);
  // Records only the first line of standard error; with no newline in it, find gives npos and
  // substr takes the whole text.
  RecordProperty("message", run.err.substr(0, run.err.find('\n')));
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  // Stops here after a crash, since neither the status nor the message would then say anything
  // about the checking of arguments.
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, row.status);
  // An empty message is found at position 0 of any text, so rows that go on pass this check
  // whatever the game prints.
  EXPECT_NE(run.err.find(row.message), std::string::npos) << "expected: " << row.message;
  // An empty standard output is the sign that the refusal came before the run. The size limit also
  // proves that a long argument is cut: the --window row passes 5000 digits, and echoing them
  // whole would break the 1000-byte bound.
  if (row.status == 2) {
    EXPECT_EQ(run.out, "") << "refused before anything ran";
    EXPECT_LT(run.err.size(), 1000u) << "a short message, not the whole help";
  }
}

// Makes one test of each row, so a failure names the row and the other rows still run.
INSTANTIATE_TEST_SUITE_P(Table, Argument, testing::ValuesIn(kArgumentRows),
                         [](const testing::TestParamInfo<ArgumentRow>& info) {
                           return Name(info.param.name);
                         });

// ---------------------------------------------------------------- paths

// What stands at a path the game is given, set up in the test's folder.
enum class Thing {
  kLongName,     // a part longer than the file system takes
  kUnderLocked,  // inside a folder that the game's user may not search
  kFolder,
  // Opening a FIFO to write waits until something reads from it, and nothing here does, so a game
  // that opened the path without looking first would hang.
  kFifo,
  kDevice,   // a character device of the test's own (root only)
  kFile,     // a regular file where a folder belongs
  kSymlink,  // a link to a file
};

struct PathRow {
  // A value without dashes, such as "playtest.md", is not passed as an option: it is the name to
  // occupy inside the folder given to --playtest-out.
  const char* option;  // --content, --data-dir, --screenshot, --playtest-out, or a report file
  Thing thing;
  // A part of standard error, looked for separately from the option and the path, which the test
  // puts together itself.
  const char* message;
};

// The same thing can call for different messages: a FIFO is "not a folder" where --content wants a
// folder, but "is a FIFO" where --screenshot wants a file to write. Each pair of option and thing
// may appear once, as the two together make the test's name.
const PathRow kPathRows[] = {
    {"--content", Thing::kLongName, "File name too long"},
    {"--content", Thing::kUnderLocked, "Permission denied"},
    {"--content", Thing::kFile, "not a folder"},
    {"--content", Thing::kFifo, "not a folder"},
    {"--data-dir", Thing::kLongName, "cannot create the directory: File name too long"},
    {"--data-dir", Thing::kUnderLocked, "cannot create the directory: Permission denied"},
    {"--data-dir", Thing::kFile, "not a folder"},
    {"--screenshot", Thing::kLongName, "File name too long"},
    {"--screenshot", Thing::kUnderLocked, "Permission denied"},
    {"--screenshot", Thing::kFolder, "is a folder; only a regular file or a new name is written"},
    {"--screenshot", Thing::kFifo, "is a FIFO; only a regular file or a new name is written"},
    {"--screenshot", Thing::kDevice, "is a device; only a regular file or a new name is written"},
    {"--screenshot", Thing::kSymlink, "is a symbolic link"},
    {"--playtest-out", Thing::kLongName, "cannot create the directory: File name too long"},
    {"--playtest-out", Thing::kFile, "not a folder"},
    {"playtest.md", Thing::kFifo, "playtest.md: is a FIFO"},
    {"playtest.png", Thing::kDevice, "playtest.png: is a device"},
    {"playtest.md", Thing::kFolder, "playtest.md: is a folder"},
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a Thing is added.
const char* ThingName(Thing t) {
  switch (t) {
    case Thing::kLongName:
      return "a part too long";
    case Thing::kUnderLocked:
      return "under a locked folder";
    case Thing::kFolder:
      return "a folder";
    case Thing::kFifo:
      return "a FIFO";
    case Thing::kDevice:
      return "a device";
    case Thing::kFile:
      return "a file";
    case Thing::kSymlink:
      return "a symbolic link";
  }
  // Reached only by a value that is none of the enumerators; without it such a call would run off
  // the end of the function.
  return "";
}

// rfind with position 0 can match only at the start, which makes this a prefix test: "playtest.md"
// passes and "--playtest-out" does not.
bool IsReport(const std::string& option) { return option.rfind("playtest.", 0) == 0; }

class BadPath : public testing::TestWithParam<PathRow> {};

// Sets the row's thing at a path, builds the command that leads the game to it, then checks the
// refusal and that the thing still stands there.
TEST_P(BadPath, IsReportedNamingThePath) {
  const PathRow& row = GetParam();
  // Removed with all it holds, the locked folder too, also when the test fails.
  const TempDir folder("fizz-path");
  const std::string root = folder;
  const std::string option = row.option;
  // Filled only when the test runs as root and the row needs a locked folder; whether it holds a
  // value later decides how the folder is locked and how the game is started.
  std::optional<ReadableCopy> asNobody;
  std::string content = kTestContentDir;
  std::string path = root + "/target";
  // Stays 0 for the too long name and the locked folder, where nothing is placed at the path and
  // there is nothing to look for afterwards.
  mode_t kind = 0;  // the file type that must still stand at the path afterwards
  switch (row.thing) {
    case Thing::kLongName:
      // One character more than NAME_MAX, so with a limit of 255 the part has 256. The "/x" after
      // it makes the faulty part a parent folder rather than the last name.
      path = root + "/" + std::string(NAME_MAX + 1, 'n') + "/x";
      break;
    case Thing::kUnderLocked:
      // Root searches every folder whatever its mode, so the game runs as an ordinary user then.
      if (IsRoot()) {
        if (!CanRunAsNobody())
          GTEST_SKIP() << "running as root without setpriv: permissions cannot be tested";
        asNobody.emplace();
        ASSERT_EQ(asNobody->Error(), "");
        content = asNobody->TestContent();
      }
      fs::create_directories(root + "/locked");
      // Has to come before the chown below, so that whatever ownership this sets under the root,
      // the locked folder ends up belonging to root.
      if (asNobody) GiveToNobody(root);
      // Owned by root when the game runs as nobody; by the test's user otherwise, who has no
      // right left to it.
      if (asNobody) {
        // A failure here must end the test: a folder that still belonged to the game's user would
        // not lock it out.
        ASSERT_EQ(chown((root + "/locked").c_str(), 0, 0), 0);
        // Mode 0700 leaves every right with root, so the test itself can still enter the folder
        // while any other ordinary user cannot.
        chmod((root + "/locked").c_str(), 0700);
      } else {
        // Mode 0 takes the search right from the owner as well, which is needed here because the
        // game runs as the same user as the test.
        chmod((root + "/locked").c_str(), 0);
      }
      path = root + "/locked/target";
      break;
    case Thing::kFolder:
      fs::create_directories(path);
      kind = S_IFDIR;
      break;
    case Thing::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      kind = S_IFIFO;
      break;
    case Thing::kDevice:
      // Checked before mknod, so that an ordinary user's run shows as skipped and not as failed.
      if (!IsRoot()) GTEST_SKIP() << "only root makes a device node";
      // The same device as /dev/full, made here, so that a fault replaces only the test's copy.
      if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
      kind = S_IFCHR;
      break;
    case Thing::kFile:
      WriteText(path, "a file, not a folder");
      kind = S_IFREG;
      break;
    case Thing::kSymlink:
      // The target lies beside the link inside the test's folder, so its text can be read back to
      // show that nothing was written through the link.
      WriteText(root + "/linked.png", "the link's target");
      fs::create_symlink(root + "/linked.png", path);
      kind = S_IFLNK;
      break;
  }

  std::vector<std::string> args = {"--headless", "--seconds", "1", "--data-dir", root + "/data"};
  // Differs from the first path only for the report rows, where the thing is moved to the report's
  // own name.
  std::string named = path;  // the path the message must name
  if (option == "--data-dir") {
    // Replaces the list instead of adding to it, so that --data-dir is given once, with the bad
    // path as its value.
    args = {"--headless", "--seconds", "1", "--data-dir", path};
  } else if (IsReport(option)) {
    // The report's folder exists; the report's own name is taken.
    fs::create_directories(root + "/out");
    named = root + "/out/" + option;
    // Renaming moves the thing itself, whatever its type, and does not open it: root/target
    // becomes root/out/playtest.md. The path is updated after it so that the checks at the end
    // look at the new place.
    fs::rename(path, named);
    path = named;
    args = {"--headless",     "--playtest",  "1",          "--playtest-levels", "1",
            "--playtest-out", root + "/out", "--data-dir", root + "/data"};
  } else if (option == "--playtest-out") {
    args = {"--headless",     "--playtest", "1",          "--playtest-levels", "1",
            "--playtest-out", path,         "--data-dir", root + "/data"};
  } else if (option != "--content") {
    // Only --screenshot gets here, as the branches above take the other options and the report
    // names.
    args.insert(args.end(), {option, path});
  }
  // Added once for all the branches: the bad path when --content is under test, otherwise good
  // content, so that the only fault is the row's own.
  args.insert(args.end(), {"--content", option == "--content" ? path : content});

  const GameRun run = RunToEnd(asNobody ? asNobody->Command(args) : GameCommand(args), 120);
  RecordProperty("message", run.err.substr(0, run.err.find('\n')));
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 2);
  // A report file has no option of its own, so its message carries the one that chose the folder:
  // "fizzwhirl: --playtest-out: " and then the path ending in "/out/playtest.md".
  const std::string prefix = IsReport(option) ? "--playtest-out" : option;
  EXPECT_NE(run.err.find("fizzwhirl: " + prefix + ": " + named), std::string::npos)
      << "names the option and path";
  EXPECT_NE(run.err.find(row.message), std::string::npos) << "expected: " << row.message;
  EXPECT_EQ(run.out, "") << "refused before the run";
  if (kind != 0) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a regular file, and the
    // symbolic link row would fail.
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << "still there";
    // The mask drops the permission bits, so only the type of file is compared.
    EXPECT_EQ(st.st_mode & S_IFMT, kind) << "left as it was";
  }
  if (row.thing == Thing::kSymlink) {
    EXPECT_EQ(ReadText(root + "/linked.png"), "the link's target");
  }
  // Nothing half-written beside it.
  std::error_code ec;
  // With the error code, a parent that cannot be opened, such as the too long name, gives an empty
  // range instead of an exception, and the loop then checks nothing.
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ec))
    EXPECT_EQ(entry.path().filename().string().rfind('.', 0), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Table, BadPath, testing::ValuesIn(kPathRows),
                         [](const testing::TestParamInfo<PathRow>& info) {
                           return Name(std::string(info.param.option) + "_" + ThingName(info.param.thing));
                         });

// ---------------------------------------------------------------- every file the game writes

// Each output the game can write, with a FIFO, a link to a file, a link to /dev/null and a
// folder (for the replays' folder: a link to a folder) at its name: refused before the run with
// a message naming it and exit 2, never waited on, never written through, left as it was.
enum class Output {
  kScreenshot,
  kRecord,
  // Has no option of its own: --record leads to it, and its path is the record's with ".events"
  // added.
  kRecordEvents,
  kReport,
  kChart,
  kPart,
  // The only output that is a folder, so a plain folder is no fault there and the kFolder case
  // puts a link to a folder in its place.
  kReplayFolder,
  kMergedReport,
  kSummary
};
enum class Standing { kFifo, kLinkToFile, kLinkToNull, kFolder };

struct OutputRow {
  Output output;
  Standing standing;
};

const char* OutputName(Output o) {
  switch (o) {
    case Output::kScreenshot:
      return "screenshot";
    case Output::kRecord:
      return "record";
    case Output::kRecordEvents:
      return "record events";
    case Output::kReport:
      return "playtest report";
    case Output::kChart:
      return "playtest chart";
    case Output::kPart:
      return "playtest part";
    case Output::kReplayFolder:
      return "playtest replays";
    case Output::kMergedReport:
      return "merged report";
    case Output::kSummary:
      return "playtest summary";
  }
  return "";
}

const char* StandingName(Standing s) {
  switch (s) {
    case Standing::kFifo:
      return "a FIFO";
    case Standing::kLinkToFile:
      return "a link to a file";
    case Standing::kLinkToNull:
      return "a link to dev null";
    case Standing::kFolder:
      return "a folder";
  }
  return "";
}

// Pairs each output with each standing, 9 times 4 making 36 rows. Both lists are written out by
// hand, so a new enumerator is not tested until it is added here.
std::vector<OutputRow> OutputRows() {
  std::vector<OutputRow> rows;
  for (Output o :
       {Output::kScreenshot, Output::kRecord, Output::kRecordEvents, Output::kReport, Output::kChart,
        Output::kPart, Output::kReplayFolder, Output::kMergedReport, Output::kSummary})
    for (Standing s : {Standing::kFifo, Standing::kLinkToFile, Standing::kLinkToNull, Standing::kFolder})
      rows.push_back({o, s});
  return rows;
}

// The two parts of a playtest of one quick play in two shards, made once for the merge rows.
const std::string& Parts() {
  // Declared before the path because the runs below write into it; being static, it outlives the
  // test that first asked for it and serves the later merge rows.
  static const TempDir folder("fizz-parts");
  static const std::string dir = [] {
    const std::string out = std::string(folder) + "/parts";
    for (const char* shard : {"1/2", "2/2"})
      RunToEnd(GameCommand({"--headless", "--content", kTestContentDir, "--playtest", "1",
                            "--playtest-levels", std::to_string(kQuickWinLevel), "--playtest-shard", shard,
                            "--playtest-out", out, "--data-dir", std::string(folder) + "/data"}));
    return out;
  }();
  return dir;
}

class OutputPath : public testing::TestWithParam<OutputRow> {};

// The first switch picks the output's path and the arguments that make the game write it, the
// second puts the obstacle at that path, and the checks after the run compare both with what was
// set up.
TEST_P(OutputPath, IsRefusedAndLeftAsItWas) {
  const OutputRow& row = GetParam();
  const TempDir folder("fizz-output");
  const std::string root = folder, out = root + "/out";
  // Made before the run because the obstacle has to stand inside it before the game starts.
  fs::create_directories(out);
  std::vector<std::string> args = {"--headless", "--content", kTestContentDir, "--data-dir", root + "/data"};
  // Shared by the report, chart, replays and part rows: one playtest writes into a single folder,
  // and only the occupied name differs.
  const std::vector<std::string> playtest = {
      "--playtest", "1", "--playtest-levels", std::to_string(kQuickWinLevel), "--playtest-out", out};
  std::string path, option;
  switch (row.output) {
    case Output::kScreenshot:
      path = out + "/shot.png";
      option = "--screenshot";
      args.insert(args.end(), {"--seconds", "0.5", "--screenshot", path});
      break;
    case Output::kRecord:
    case Output::kRecordEvents:
      path = out + "/replay.json";
      option = "--record";
      args.insert(args.end(), {"--seconds", "0.5", "--record", path});
      // Changed after the arguments are built, so the game is still told replay.json while the
      // obstacle stands at replay.json.events.
      if (row.output == Output::kRecordEvents) path += ".events";
      break;
    case Output::kReport:
    case Output::kChart:
    case Output::kReplayFolder:
      path = out + (row.output == Output::kReport  ? "/playtest.md"
                    : row.output == Output::kChart ? "/playtest.png"
                                                   : "/playtest-replays");
      option = "--playtest-out";
      args.insert(args.end(), playtest.begin(), playtest.end());
      break;
    case Output::kPart:
      path = out + "/playtest-part-1-of-2.json";
      option = "--playtest-out";
      args.insert(args.end(), playtest.begin(), playtest.end());
      // The shard appears in the file's name: 1/2 leads to playtest-part-1-of-2.json, the name
      // occupied above.
      args.insert(args.end(), {"--playtest-shard", "1/2"});
      break;
    case Output::kMergedReport:
      ASSERT_TRUE(fs::exists(Parts() + "/playtest-part-2-of-2.json")) << "the parts were made";
      path = out + "/playtest.md";
      option = "--playtest-merge";
      // The parts are read from the shared folder and the report goes to this test's own, so no
      // row disturbs the input of another.
      args.insert(args.end(), {"--playtest-merge", Parts(), "--playtest-out", out});
      break;
    case Output::kSummary:
      path = out + "/play.json";
      option = "--playtest-summary";
      args.insert(args.end(), {"--seconds", "0.5", "--playtest-summary", path});
      break;
  }
  const std::string target = root + "/target.txt";
  // Written for every row, not just the link rows, so the check of its text after the run needs no
  // condition.
  WriteText(target, "the link's target");
  mode_t kind = 0;
  switch (row.standing) {
    case Standing::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      kind = S_IFIFO;
      break;
    case Standing::kLinkToFile:
      fs::create_symlink(target, path);
      kind = S_IFLNK;
      break;
    case Standing::kLinkToNull:
      // Nothing can be read back from /dev/null, so for this row the proof is that the link itself
      // is still there.
      fs::create_symlink("/dev/null", path);
      kind = S_IFLNK;
      break;
    case Standing::kFolder:
      // A folder is what the replays' folder should be: a link to one is the fault there.
      if (row.output == Output::kReplayFolder) {
        fs::create_directories(root + "/elsewhere");
        // A file behind the link, read again after the run: it would show it if the game had
        // followed the link and overwritten or cleared what lies there.
        WriteText(root + "/elsewhere/level-1-seed-1001.json", "an old replay elsewhere");
        fs::create_symlink(root + "/elsewhere", path);
        kind = S_IFLNK;
      } else {
        fs::create_directories(path);
        kind = S_IFDIR;
      }
      break;
  }
  const GameRun run = RunToEnd(GameCommand(args), 60);
  RecordProperty("message", run.err.substr(0, run.err.find('\n')));
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  // Asserted before the crash check so that a hang, as on a FIFO nobody reads, is reported as one.
  ASSERT_FALSE(run.timedOut) << "waited on what stands there";
  ASSERT_FALSE(run.Crashed());
  EXPECT_EQ(run.status, 2);
  // Stops at ": is ", so it asks only that the message goes on to say what stands there; the
  // wording for each kind is left to the BadPath rows.
  EXPECT_NE(run.err.find("fizzwhirl: " + option + ": " + path + ": is "), std::string::npos)
      << "names the option and path";
  EXPECT_EQ(run.out, "") << "refused before the run";
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0) << "still there";
  EXPECT_EQ(st.st_mode & S_IFMT, kind) << "left as it was";
  EXPECT_EQ(ReadText(target), "the link's target");
  if (row.output == Output::kReplayFolder && row.standing == Standing::kFolder) {
    EXPECT_EQ(ReadText(root + "/elsewhere/level-1-seed-1001.json"), "an old replay elsewhere");
  }
  // The other outputs must be missing too: with the chart's name taken, a playtest.md would mean
  // that the game wrote one file before it had checked them all. The occupied path is passed over,
  // as are the rows for the record's events.
  for (const char* other : {"/playtest.md", "/playtest.png", "/playtest-part-1-of-2.json", "/replay.json"})
    if (out + other != path && row.output != Output::kRecordEvents) {
      EXPECT_FALSE(fs::exists(out + other)) << other;
    }
  std::error_code ec;
  // A directory iterator leaves out "." and "..", so a name that begins with a dot here is a real
  // file.
  for (const auto& entry : fs::directory_iterator(out, ec))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file left: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Table, OutputPath, testing::ValuesIn(OutputRows()),
                         [](const testing::TestParamInfo<OutputRow>& info) {
                           // Output and standing together make the name, such as
                           // record_events_a_link_to_dev_null; each pair occurs once, which keeps
                           // the names unique.
                           return Name(std::string(OutputName(info.param.output)) + "_" +
                                       StandingName(info.param.standing));
                         });

}  // namespace
}  // namespace fw::reliability
