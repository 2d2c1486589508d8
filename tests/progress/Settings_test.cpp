// The settings file of our own: the window's size kept between runs, and what a bad file gives.
#include "progress/Settings.h"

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

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.emplace("fizz-settings");
    Preferences::Reset();
    Preferences::Open(folder->Path());
    Log::SetDiagnosticSink([this](std::string_view line) { warnings.emplace_back(line); });
  }
  void TearDown() override {
    Log::SetDiagnosticSink(nullptr);
    Preferences::Reset();
  }
  void Write(const std::string& text) { std::ofstream(Settings::FilePath(), std::ios::binary) << text; }
  std::optional<TempDir> folder;
  std::vector<std::string> warnings;
};

TEST_F(SettingsFile, KeepsTheWindowAndTheFilesOtherMembers) {
  EXPECT_FALSE(Settings::Window()) << "no file: the default size";
  Write(R"({"sound":false})");
  Settings::SaveWindow({800, 600});
  EXPECT_EQ(*Files::ReadAll(Settings::FilePath()), "{\"sound\":false,\"window\":[800,600]}\n");
  ASSERT_TRUE(Settings::Window());
  EXPECT_EQ(*Settings::Window(), (SavedWindow{800, 600}));
  Settings::SaveWindow({20, 600});  // not a size a window opens at: nothing written
  EXPECT_EQ(*Settings::Window(), (SavedWindow{800, 600}));
  EXPECT_TRUE(warnings.empty());
}

struct BadCase {
  const char* name;
  const char* text;
  bool movedAside;  // the whole file is unreadable, not only its window member
};

TEST_F(SettingsFile, ABadFileOrMemberFallsBackToTheDefaultSizeWithAWarning) {
  const BadCase cases[] = {
      {"not JSON", R"({"window":[800,)", true},
      {"empty", "", true},
      {"not an object", "[800,600]", true},
      {"a key twice", R"({"window":[800,600],"window":[700,500]})", true},
      {"too small", R"({"window":[63,600]})", false},
      {"too large", R"({"window":[800,8193]})", false},
      {"three numbers", R"({"window":[800,600,1]})", false},
      {"fractions", R"({"window":[800.5,600]})", false},
      {"a string", R"({"window":"800x600"})", false},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder->Path());
    fs::create_directories(folder->Path());
    warnings.clear();
    Log::ForgetWarnings();  // each case is a run of its own
    Write(c.text);
    EXPECT_FALSE(Settings::Window());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(Settings::FilePath()), std::string::npos) << warnings[0];
    EXPECT_EQ(fs::exists(Settings::FilePath() + ".damaged"), c.movedAside);
  }
}

}  // namespace
}  // namespace fw
