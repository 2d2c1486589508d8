// A headless game scene on the test content (see TestContent.h), stepped frame by frame, with a
// fresh data directory per test. Bubbles can be laid out by hand on a board without gravity.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/Vocabulary.h"
#include "levels/GameContent.h"
#include "platform/Math.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw {

class Bubble;

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Loads content (the test content unless a folder is given), registers the game, and starts
  // the "Game" scene directly (no splash), with the stored level set to `level`.
  void StartGame(int level = kPlainLevel, const std::string& contentDir = kTestContentDir);
  void Frames(int n);
  void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
  void PressPlay();
  // Returns every bubble to the pool and switches gravity off, for hand-made boards.
  void ClearBoard();
  // The plain level started, PLAY pressed, the pour settled a second, then the board cleared.
  void StartOnClearBoard();
  Bubble* Place(BubbleType type, Vec2 pos);
  int MovesLeft() const;
  std::vector<std::string> log;
  std::vector<std::string> diagnostics;  // standard error's lines (also still printed there)
  std::optional<TempDir> dataFolder;     // removed with the fixture
  std::string dataDir;
  static Content& SharedContent();
};

}  // namespace fw
