// The benchmarks' game scene: the engine, content and data directory set up as the app does.
#include "BenchGame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/GameScene.h"
#include "art/Art.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "levels/GameContent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Storage.h"
#include "progress/UserDataController.h"
#include "services/EventLogger.h"
#include "support/TempDir.h"
#include "ui/GameUIController.h"

namespace fw::bench {
namespace {
Content& MutableContent() {
  static Content content;
  return content;
}
}  // namespace

const Content& ShippedContent() {
  static bool loaded = false;
  if (!loaded) {
    GameContentLoad r = LoadGameContent(FIZZ_SOURCE_ASSETS);
    MutableContent() = std::move(r.content);
    loaded = true;
  }
  return MutableContent();
}

int ShippedLevelCount() { return ShippedContent().levelDatabase.LevelsCount(); }

namespace {
// The benchmarks keep the game's data folders in memory where the machine has a folder for it.
// A save waits until the disk says its bytes are down (fsync, twice a file); how long that takes
// is the disk's and the other work on it, not the game's, and it swung the play figure by a few
// per cent from run to run (a play ends with five saves in about 0.1 s of wall time).
std::string DataBase() {
  const char* memory = "/dev/shm";
  struct stat st {};
  if (::stat(memory, &st) == 0 && S_ISDIR(st.st_mode) && ::access(memory, W_OK) == 0) return memory;
  return "";
}
}  // namespace

std::string TempDir(const char* name) {
  static const fw::TempDir run("fizz-bench", DataBase());
  static int made = 0;
  const std::string dir = run / (std::string(name) + "-" + std::to_string(++made));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void StartLevel(int level, bool pressPlay, unsigned seed) {
  static bool registered = false;
  const Content& content = ShippedContent();
  Engine::ResetAll();
  Log::SetSink([](std::string_view) {});
  Log::SetDiagnosticSink([](std::string_view) {});
  Preferences::Reset();
  // One data folder at a time: a benchmark starts thousands of levels.
  static std::string data;
  std::error_code ec;
  if (!data.empty()) std::filesystem::remove_all(data, ec);
  data = TempDir();
  Preferences::Open(data);
  UserDataController::Reset();
  EventLogger::Reset();
  SessionStats::Get() = SessionStats{};
  Random::Seed(seed);
  if (level != 1) Preferences::SetInt("Level", level);
  if (!registered) {
    EngineConfig config;
    config.headless = true;
    (void)Engine::Init(config);  // headless: nothing to fail
    RegisterGameArt();
    RegisterGame(content);
    registered = true;
  }
  Scenes::Load("Game");
  Engine::StepFrame();
  if (pressPlay) BuiltScene().game->gameUIController->playButton->Click();
}

int SettleBoard(int maxFrames) {
  int n = 0;
  while (n < maxFrames) {
    Engine::StepFrame();
    ++n;
    if (n > 120 && BuiltScene().game->bubbleController->IsSettled()) break;
  }
  return n;
}

}  // namespace fw::bench
