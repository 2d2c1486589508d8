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

// Checks how the settings file is written, read and recovered, using a temporary folder that the
// preferences are opened on. The window's size is read from the file by Window itself, while the
// sound switch, volume, marks and motion live in memory and are filled by Load. Both sides share
// one file, so each writer must leave the other's members in place. Warnings are collected through
// the diagnostic sink, and the table tests empty the folder and the remembered warnings before
// each row.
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
  // The member that was there first stays first and the window is added behind it. The text from
  // SaveWindow ends in a newline; the text the setters write does not.
  EXPECT_EQ(*Files::ReadAll(Settings::FilePath()), "{\"sound\":false,\"window\":[800,600]}\n");
  ASSERT_TRUE(Settings::Window());
  EXPECT_EQ(*Settings::Window(), (SavedWindow{800, 600}));
  Settings::SaveWindow({20, 600});  // not a size a window opens at: nothing written
  EXPECT_EQ(*Settings::Window(), (SavedWindow{800, 600}));
  EXPECT_TRUE(warnings.empty());
}

// One text for the file, which Window must refuse with a single warning.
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
    // A damaged copy left by an earlier row would make the last check of this loop pass or fail
    // for the wrong reason.
    fs::remove_all(folder->Path());
    fs::create_directories(folder->Path());
    warnings.clear();
    Log::ForgetWarnings();  // each case is a run of its own
    Write(c.text);
    EXPECT_FALSE(Settings::Window());
    ASSERT_EQ(warnings.size(), 1u);
    // The warning has to name the file, so that the player can find it.
    EXPECT_NE(warnings[0].find(Settings::FilePath()), std::string::npos) << warnings[0];
    // Text that cannot be taken as one JSON object with unique keys is moved away as a whole. A
    // bad window member alone leaves the file where it is, with its other members.
    EXPECT_EQ(fs::exists(Settings::FilePath() + ".damaged"), c.movedAside);
  }
}

// The settings card's members: what the player set comes back on the next start, beside the
// members of the other writers, and a player who never changed them keeps the file of before.
TEST_F(SettingsFile, TheCardsSettingsComeBackAndAreWrittenOnlyOnceChanged) {
  Settings::Load();
  EXPECT_EQ(Settings::EffectsVolume(), 1.f);
  EXPECT_TRUE(Settings::ColourMarks());
  EXPECT_FALSE(Settings::ReducedMotion());
  Settings::SetSoundOn(false);
  // Changing the sound writes the two older members only; volume, marks and motion are still
  // untouched and so stay out of the file.
  EXPECT_EQ(*Files::ReadAll(Settings::FilePath()), "{\"sound\":false,\"allLevelsCardShown\":false}");

  Settings::SaveWindow({800, 600});
  Settings::SetEffectsVolume(0.6f);
  Settings::SetColourMarks(false);
  Settings::SetReducedMotion(true);
  // Forgets the values in memory, so that what the checks below see can only come from the file.
  Settings::Reset();
  Settings::Load();
  EXPECT_FLOAT_EQ(Settings::EffectsVolume(), 0.6f);
  EXPECT_FALSE(Settings::ColourMarks());
  EXPECT_TRUE(Settings::ReducedMotion());
  EXPECT_FALSE(Settings::SoundOn());
  ASSERT_TRUE(Settings::Window());
  EXPECT_EQ(*Settings::Window(), (SavedWindow{800, 600}));
  // Turned back to its default, a member already written stays written.
  Settings::SetColourMarks(true);
  // Members stand in the order they were first written. The volume is stored as 0.6, not as the
  // longer digits that the float 0.6f has when widened to a double.
  EXPECT_EQ(*Files::ReadAll(Settings::FilePath()),
            "{\"sound\":false,\"allLevelsCardShown\":false,\"window\":[800,600],\"effectsVolume\":0.6,"
            "\"colourMarks\":true,\"reducedMotion\":true}");
  // The setter pulls a value into 0 to 1: 7 becomes 1 and -0.5 becomes 0. A value out of range in
  // the file is treated differently: it gives the default 1, even when it lies below 0.
  Settings::SetEffectsVolume(7);
  EXPECT_EQ(Settings::EffectsVolume(), 1.f);
  Settings::SetEffectsVolume(-0.5f);
  EXPECT_EQ(Settings::EffectsVolume(), 0.f);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsFile, TheMarksListenerHearsEveryLoadAndChange) {
  // Static, so that the listener can reach it without capturing anything; it outlives one run of
  // the test and is therefore cleared first.
  static std::vector<bool> heard;
  heard.clear();
  Settings::SetMarksListener([](bool on) { heard.push_back(on); });
  Write(R"({"colourMarks":false})");
  Settings::Load();
  Settings::SetColourMarks(true);
  fs::remove(Settings::FilePath());
  Settings::Load();  // no file: the default
  Settings::SetMarksListener(nullptr);
  // The last entry comes from a load that leaves the marks on as they were: the listener hears
  // each load, not only a change of value.
  EXPECT_EQ(heard, (std::vector<bool>{false, true, true}));
}

// The three values expected after Load, where a refused member shows its default: volume 1, marks
// on, motion not reduced.
struct OddCase {
  const char* name;
  const char* text;
  float volume;
  bool marks;
  bool motion;
  const char* warning;  // part of the one warning; "" for none
};

// A bad member costs only itself: with a volume of 1.5 the motion setting beside it is still read
// as true. A member the settings do not know raises no warning.
TEST_F(SettingsFile, OddValuesOfTheCardsMembersKeepTheirDefaultsWithAWarning) {
  const OddCase cases[] = {
      {"all set", R"({"effectsVolume":0,"colourMarks":false,"reducedMotion":true})", 0, false, true, ""},
      {"whole numbers", R"({"effectsVolume":1})", 1, true, false, ""},
      {"unknown members", R"({"theme":"dark","effectsVolume":0.3})", 0.3f, true, false, ""},
      {"volume too loud", R"({"effectsVolume":1.5,"reducedMotion":true})", 1, true, true,
       "member \"effectsVolume\" is not a number from 0 to 1"},
      {"volume below 0", R"({"effectsVolume":-0.1})", 1, true, false, "is not a number from 0 to 1"},
      {"volume as text", R"({"effectsVolume":"50%"})", 1, true, false, "is not a number from 0 to 1"},
      {"marks as a number", R"({"colourMarks":0,"effectsVolume":0.5})", 0.5f, true, false,
       "member \"colourMarks\" is not true or false"},
      {"motion as null", R"({"reducedMotion":null})", 1, true, false,
       "member \"reducedMotion\" is not true or false"},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder->Path());
    fs::create_directories(folder->Path());
    warnings.clear();
    Log::ForgetWarnings();  // each case is a run of its own
    Write(c.text);
    Settings::Load();
    EXPECT_FLOAT_EQ(Settings::EffectsVolume(), c.volume);
    EXPECT_EQ(Settings::ColourMarks(), c.marks);
    EXPECT_EQ(Settings::ReducedMotion(), c.motion);
    if (*c.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
      // Load keeps a copy aside for a single bad member too, unlike Window above, which only
      // warns.
      EXPECT_TRUE(fs::exists(Settings::FilePath() + ".damaged"));
    } else {
      // The message is built only when the check fails, and then there is a first warning to
      // print.
      EXPECT_TRUE(warnings.empty()) << warnings[0];
      EXPECT_EQ(*Files::ReadAll(Settings::FilePath()), c.text) << "read, not rewritten";
    }
  }
}

}  // namespace
}  // namespace fw
