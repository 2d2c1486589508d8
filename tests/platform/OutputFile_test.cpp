// Files the player names: written whole over a regular file or a new name, refused over
// anything else, also when that something appears while the file is being written.
#include "platform/OutputFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Runs WriteOutputFile, CheckOutputFile and OpenOutputFile against a real folder and judges them
// from outside: by the content of the file, the kind of entry lstat reports, and the list of names
// left in the folder. The fixture supplies the folder, and each test works on one path in it. The
// refusal tests run once per Row, whose make plants an obstacle at that path, either ahead of the
// call or from inside the write callback.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Turns a short count from fwrite into a failed Result, which the callbacks pass on to
// WriteOutputFile.
Result<void> Put(std::FILE* f, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) return Fail("short write");
  return {};
}

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override { dir = folder; }
  // Only the named entries are in the folder: no temporary file was left behind.
  void ExpectOnly(std::initializer_list<const char*> names) {
    // Sets make the comparison independent of the order in which directory_iterator lists the
    // entries, which is unspecified.
    std::set<std::string> want(names.begin(), names.end()), have;
    for (const auto& e : fs::directory_iterator(dir)) have.insert(e.path().filename().string());
    EXPECT_EQ(have, want);
  }
  const TempDir folder{"fizz-output"};
  std::string dir;
};

TEST_F(OutputFileTest, WritesANewNameAndReplacesARegularFile) {
  const std::string path = dir + "/shot.png";
  ASSERT_TRUE(WriteOutputFile(path, [](std::FILE* f) { return Put(f, "first"); }));
  EXPECT_EQ(Read(path), "first");
  ASSERT_TRUE(WriteOutputFile(path, [](std::FILE* f) { return Put(f, "second"); }));
  EXPECT_EQ(Read(path), "second");
  ExpectOnly({"shot.png"});
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFile) {
  const std::string path = dir + "/shot.png";
  ASSERT_TRUE(WriteOutputFile(path, [](std::FILE* f) { return Put(f, "kept"); }));
  // The callback puts bytes into the stream before it fails, so the old content can survive only
  // if those bytes went somewhere other than shot.png.
  const Result<void> r = WriteOutputFile(path, [](std::FILE* f) -> Result<void> {
    (void)Put(f, "half");
    return Fail("the encoder gave up");
  });
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Error(), "the encoder gave up");
  EXPECT_EQ(Read(path), "kept");
  ExpectOnly({"shot.png"});
}

// What is put at the path: before the write starts, or while it runs.
struct Row {
  const char* name;
  std::function<void(const std::string& path)> make;
  // The S_IFMT bits lstat must still report afterwards, as proof that the planted entry was not
  // replaced.
  mode_t kind;
  const char* message;
};

// The link row points at elsewhere, which is not made: a write that followed the link would create
// it, and ExpectOnly would see the extra name.
const Row kRows[] = {
    {"a folder", [](const std::string& p) { fs::create_directory(p); }, S_IFDIR, "is a folder"},
    {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, S_IFIFO, "is a FIFO"},
    {"a link", [](const std::string& p) { fs::create_symlink(fs::path(p).parent_path() / "elsewhere", p); },
     S_IFLNK, "is a symbolic link"},
};

class OutputFileRefuses : public OutputFileTest, public testing::WithParamInterface<Row> {};

TEST_P(OutputFileRefuses, WhatStandsThereBeforeTheWrite) {
  const Row& row = GetParam();
  const std::string path = dir + "/shot.png";
  row.make(path);
  const Result<void> check = CheckOutputFile(path);
  EXPECT_FALSE(check);
  EXPECT_NE(check.Error().find(path + ": " + row.message), std::string::npos) << check.Error();
  bool called = false;
  const Result<void> r = WriteOutputFile(path, [&](std::FILE* f) {
    called = true;
    return Put(f, "picture");
  });
  EXPECT_FALSE(r);
  EXPECT_FALSE(called) << "nothing was written";
  struct stat st {};
  // lstat and not stat, because stat would follow the link row to its missing target and fail.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IFMT, row.kind);
  ExpectOnly({"shot.png"});
}

TEST_P(OutputFileRefuses, WhatAppearsThereDuringTheWrite) {
  const Row& row = GetParam();
  const std::string path = dir + "/shot.png";
  // The run is long; the name is checked at its start and taken over at its end.
  const Result<void> r = WriteOutputFile(path, [&](std::FILE* f) {
    // Runs after the path was found free. A plain rename would succeed over a FIFO or a link, so
    // the kind checked below shows that neither was replaced.
    row.make(path);
    return Put(f, "picture");
  });
  EXPECT_FALSE(r);
  EXPECT_NE(r.Error().find(path + ": " + row.message), std::string::npos) << r.Error();
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IFMT, row.kind) << "not replaced";
  ExpectOnly({"shot.png"});
}

// A file written as the run goes: in its place at once, over a regular file or nothing only.
TEST_P(OutputFileRefuses, WhatStandsWhereAFileIsWrittenAsTheRunGoes) {
  const Row& row = GetParam();
  const std::string path = dir + "/replay.json.events";
  row.make(path);
  const Result<std::FILE*> r = OpenOutputFile(path);
  ASSERT_FALSE(r);
  EXPECT_NE(r.Error().find(path + ": " + row.message), std::string::npos) << r.Error();
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IFMT, row.kind) << "left as it was";
  ExpectOnly({"replay.json.events"});
}

INSTANTIATE_TEST_SUITE_P(Table, OutputFileRefuses, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                           // gtest takes only letters, digits and underscores in these names, so
                           // "a folder" becomes a_folder.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST_F(OutputFileTest, AFileWrittenAsTheRunGoesIsInPlaceFromTheStart) {
  const std::string path = dir + "/replay.json.events";
  {
    // The inner scope closes this stream, so the old text is in the file before the path is opened
    // again.
    std::ofstream old(path);
    old << "a crashed run's events";
  }
  const Result<std::FILE*> r = OpenOutputFile(path);
  ASSERT_TRUE(r) << r.Error();
  EXPECT_EQ(Read(path), "") << "a fresh file in the old one's place";
  ASSERT_GE(std::fputs("one line\n", *r), 0);
  // The stream is buffered: without the flush the line could still be in memory when Read opens
  // the file.
  std::fflush(*r);
  EXPECT_EQ(Read(path), "one line\n") << "there as it is written";
  std::fclose(*r);
  ExpectOnly({"replay.json.events"});
}

TEST_F(OutputFileTest, AMissingFolderIsNamed) {
  const std::string path = dir + "/missing/shot.png";
  const Result<void> r = CheckOutputFile(path);
  EXPECT_FALSE(r);
  EXPECT_NE(r.Error().find(path + ": " + dir + "/missing: No such file or directory"), std::string::npos)
      << r.Error();
}

}  // namespace
}  // namespace fw
