// Live reload's parts that need no window: a burst of saves makes one reload after a quiet
// moment, only the content's own files count, the kernel's reports of a real folder are read,
// and the faults are shown named by their file within the folder.
#include "app/ContentWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/GameBubblesManager.h"
#include "levels/GameContent.h"
#include "platform/Render.h"
#include "platform/SceneLoading.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

TEST(ContentWatch, ABurstOfSavesReloadsOnceAfterAQuietMoment) {
  struct Step {
    double at;
    bool touch;  // a save at this moment, else a look at the clock
    bool due;    // what the look says
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"nothing saved", {{0.0, false, false}, {5.0, false, false}}},
      {"one save", {{1.0, true, false}, {1.1, false, false}, {1.16, false, true}, {1.3, false, false}}},
      // A file written and then renamed into place: the second save starts the wait again.
      {"a write and its rename",
       {{1.0, true, false},
        {1.1, true, false},
        {1.2, false, false},
        {1.26, false, true},
        {9.0, false, false}}},
      {"two edits apart", {{1.0, true, false}, {1.2, false, true}, {3.0, true, false}, {3.2, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Debounce d(ContentWatcher::kQuietSeconds);
    for (const Step& s : c.steps) {
      if (s.touch) d.Touch(s.at);
      EXPECT_EQ(d.Due(s.at), s.due) << "at " << s.at;
    }
  }
}

TEST(ContentWatch, OnlyTheContentsOwnFilesCount) {
  const std::pair<const char*, bool> cases[] = {
      {"levels.json", true},
      {"basin.json", true},
      {"difficulty.json", true},
      {".levels.json.swp", false},
      {"levels.json~", false},
      {"levels.json.tmp", false},
      {"4913", false},
      {".#levels.json", false},
      {"#levels.json#", false},
      {"notes.md", false},
      {"", false},
  };
  for (const auto& [name, counts] : cases) EXPECT_EQ(IsContentFileName(name), counts) << name;
}

TEST(ContentWatch, TheFolderAndItsMapsReportFilesSavedOrRenamedIntoPlace) {
  TempDir dir("fizz-watch");
  const std::string root = dir.Path();
  fs::create_directories(root + "/maps");
  FolderWatch watch;
  ASSERT_TRUE(watch.Open(root));
  EXPECT_FALSE(watch.Changed());
  struct Case {
    const char* name;
    std::string written, renamedTo;  // renamedTo empty: written in place
    bool changed;
  };
  const Case cases[] = {
      {"a level file saved", root + "/levels.json", "", true},
      {"a map renamed into place", root + "/maps/.basin.json.new", root + "/maps/basin.json", true},
      {"an editor's swap file", root + "/.levels.json.swp", "", false},
      {"a note", root + "/notes.md", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(c.written) << "{}";
    if (!c.renamedTo.empty()) fs::rename(c.written, c.renamedTo);
    EXPECT_EQ(watch.Changed(), c.changed);
    EXPECT_FALSE(watch.Changed()) << "each change is reported once";
  }
}

TEST(ContentWatch, FaultsAreNamedWithinTheFolderAndWrapped) {
  const std::vector<std::string> faults = {
      "content error: /c/levels.json: levels[0].moves: must be a whole number from 0 to 9999, not -1",
      "content error: /c/maps/basin.json: line 3, column 5: not valid JSON"};
  EXPECT_EQ(FaultsText(faults, "/c", 30, 10),
            "levels.json: levels[0].moves:\nmust be a whole number from 0\nto 9999, not -1\n"
            "maps/basin.json: line 3,\ncolumn 5: not valid JSON");
  EXPECT_EQ(FaultsText(faults, "/c/", 30, 2),
            "levels.json: levels[0].moves:\nmust be a whole number from 0\n...");
  // A word longer than a line is cut, not lost.
  EXPECT_EQ(FaultsText({"abcdefghij"}, "/c", 4, 10), "abcd\nefgh\nij");
}

// What a reload hands the game: the scenes built from then on are the new content's, and the
// bubbles, kept across scenes, take the new catalogue's looks.
class ContentLoadedAgain : public GameFixture {};

TEST_F(ContentLoadedAgain, TheNextSceneAndTheBubblesTakeIt) {
  StartGame(kPlainLevel);
  auto catalogue = [] {
    PoolingManager* pool = BuiltScene().pool;
    return pool ? pool->catalogue.Get() : nullptr;
  };
  ASSERT_NE(catalogue(), nullptr);
  const int redSprite = catalogue()->GetBubble(BubbleType::Red).sprite;
  const int blueSprite = SpriteLibrary::Find("bubble_blue");
  ASSERT_NE(redSprite, blueSprite);

  TempDir copy("fizz-reload");
  const std::string dir = copy.Path() + "/content";
  fs::copy(kTestContentDir, dir, fs::copy_options::recursive);
  auto edit = [&](const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(dir + "/" + file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir + "/" + file, std::ios::trunc) << text;
  };
  edit("bubbles.json", "\"sprite\": \"bubble_red\"", "\"sprite\": \"bubble_blue\"");
  edit("levels.json", "{\"level\": 1, \"moves\": 26", "{\"level\": 1, \"moves\": 77");
  GameContentLoad loaded = LoadGameContent(dir);
  ASSERT_TRUE(loaded.Ok()) << loaded.errors.front();
  static Content fresh;  // the scenes refer to it, as to the game's own
  fresh = std::move(loaded.content);
  RegisterGame(fresh);
  EXPECT_EQ(catalogue()->GetBubble(BubbleType::Red).sprite, blueSprite);
  EXPECT_EQ(MovesLeft(), 26) << "the scene playing keeps its level until it is replaced";
  Scenes::Load("Game");
  Frames(1);
  EXPECT_EQ(MovesLeft(), 77);
}

}  // namespace
}  // namespace fw
