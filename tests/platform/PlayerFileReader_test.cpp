// The one reader of the player's files: what it hands its reader, what it moves aside and the
// one warning it gives.
#include "platform/PlayerFileReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PlayerFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink holds this fixture's address, so TearDown has to unset it before the vector it
    // fills is gone.
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override { Log::SetDiagnosticSink(nullptr); }
  // Plays a caller whose judgement is fixed beforehand: the lambda notes the text it was handed,
  // so seen tells whether it ran and on what.
  bool Read(const FileReading& verdict) {
    return ReadPlayerFileText(path, {"tally", "starting afresh"}, [&](const std::string& text) {
      seen.push_back(text);
      return verdict;
    });
  }
  // Must stay above path, which is built from it: members are initialised in the order of
  // declaration.
  TempDir dir{"fizz-reader"};
  std::string path = dir / "tally.json";
  std::vector<std::string> diagnostics, seen;
};

TEST_F(PlayerFileReaderTest, MissingFileIsQuietAndWholeFileStays) {
  EXPECT_FALSE(Read({}));
  EXPECT_TRUE(seen.empty()) << "no file: the reader is not called";
  std::ofstream(path) << "{\"n\":1}";
  EXPECT_TRUE(Read({}));
  EXPECT_EQ(seen, std::vector<std::string>{"{\"n\":1}"});
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(Slurp(path), "{\"n\":1}");
}

// Each damage leaves the copy before it alone: the player's bytes of every start are kept.
TEST_F(PlayerFileReaderTest, FaultsMoveTheFileAsideToTheFirstFreeNumber) {
  struct Case {
    // The first string goes between the brackets of the warning; the second, unless empty, takes
    // the place of "starting afresh" at its end.
    FileReading verdict;
    const char* copy;
    const char* warning;
  };
  const Case cases[] = {
      {{"member \"n\" is not a number", ""},
       ".damaged",
       "damaged tally (member \"n\" is not a number) moved to PATH.damaged; starting afresh"},
      {{"an entry is bad", "keeping the 2 entries that could be read"},
       ".damaged.1",
       "damaged tally (an entry is bad) moved to PATH.damaged.1; keeping the 2 entries that could be read"},
  };
  // The turns build on each other: the first leaves tally.json.damaged behind, so the second finds
  // that name taken and goes on to .damaged.1.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    const std::string text = "text " + std::to_string(n++);
    std::ofstream(path) << text;
    diagnostics.clear();
    // True in spite of the fault: the answer tells that something was there, not that it was good.
    EXPECT_TRUE(Read(c.verdict));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Slurp(path + c.copy), text);
    std::string warning = c.warning;
    warning.replace(warning.find("PATH"), 4, path);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(path + ": " + warning), std::string::npos) << diagnostics[0];
  }
  EXPECT_EQ(Slurp(path + ".damaged"), "text 0");
}

TEST_F(PlayerFileReaderTest, AFolderInTheFilesPlaceIsMovedAsideUnread) {
  fs::create_directory(path);
  EXPECT_TRUE(Read({}));
  EXPECT_TRUE(seen.empty()) << "nothing could be read, so the reader has nothing to judge";
  EXPECT_TRUE(fs::is_directory(path + ".damaged"));
  ASSERT_EQ(diagnostics.size(), 1u);
  // The reason between the brackets is left unchecked; only the text on both sides of it is fixed.
  EXPECT_NE(diagnostics[0].find(path + ": damaged tally ("), std::string::npos) << diagnostics[0];
  EXPECT_NE(diagnostics[0].find(") moved to " + path + ".damaged; starting afresh"), std::string::npos)
      << diagnostics[0];
}

}  // namespace
}  // namespace fw
