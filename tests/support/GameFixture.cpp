/*
 * Brings stored data, logs, random numbers and the engine to the same starting state for each
 * test, then runs the real game scene without a window. SetUp opens the engine, and StartGame
 * loads content and builds the scene on it. The helpers after that reach the game through
 * BuiltScene(), so they need StartGame first. Loaded content lives in one static object that all
 * tests of the process share.
 */
#include "support/GameFixture.h"

#include <cstdio>
#include <cstdlib>

#include "app/GameScene.h"
#include "art/Art.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Storage.h"
#include "pool/PoolingManager.h"
#include "progress/LevelChoice.h"
#include "progress/Settings.h"
#include "progress/StarsStore.h"
#include "progress/UserDataController.h"
#include "services/EventLogger.h"
#include "ui/GameUIController.h"

namespace fw {

// Built on the first call and kept until the process ends. StartGame moves new content into the
// same object, which replaces what an earlier test loaded.
Content& GameFixture::SharedContent() {
  static Content content;
  return content;
}

void GameFixture::SetUp() {
  Engine::ResetAll();
  dataFolder.emplace("fizz-test");
  dataDir = dataFolder->Path();
  Preferences::Reset();
  Preferences::Open(dataDir);
  UserDataController::Reset();
  LevelChoice::Clear();
  StarsStore::Reset();
  Settings::Reset();
  EventLogger::Reset();
  SessionStats::Get() = SessionStats{};
  // A fixed seed, so a test draws the same random numbers on each run.
  Random::Seed(7);
  log.clear();
  Log::SetSink([this](std::string_view line) { log.emplace_back(line); });
  diagnostics.clear();
  Log::SetDiagnosticSink([this](std::string_view line) {
    diagnostics.emplace_back(line);
    // A string_view need not end in a null character, hence the explicit length.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  EngineConfig config;
  config.headless = true;
  const Result<void> opened = Engine::Init(config);
  // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs.
  ASSERT_TRUE(opened) << opened.Error();
}

void GameFixture::TearDown() {
  Engine::ResetAll();
  Log::SetSink(nullptr);
  Log::SetDiagnosticSink(nullptr);
  Preferences::Reset();
  // ClearBoard may have switched gravity off, which would otherwise carry over into the next test.
  Physics::SetGravity({0, -9.81f});
  dataFolder.reset();
}

void GameFixture::StartGame(int level, const std::string& contentDir) {
  GameContentLoad r = LoadGameContent(contentDir);
  ASSERT_TRUE(r.Ok()) << (r.errors.empty() ? "" : r.errors.front());
  SharedContent() = std::move(r.content);
  // Level 1 is left unwritten, so such a test starts with no stored level in its new folder.
  if (level != 1) Preferences::SetInt("Level", level);
  RegisterGameArt();
  RegisterGame(SharedContent());
  Scenes::Load("Game");
  Frames(1);
}

void GameFixture::Frames(int n) {
  for (int i = 0; i < n; ++i) Engine::StepFrame();
}

void GameFixture::PressPlay() {
  GameUIController* hud = BuiltScene().game->gameUIController;
  ASSERT_NE(hud->playButton, nullptr);
  hud->playButton->Click();
  Frames(1);
}

void GameFixture::ClearBoard() {
  BuiltScene().pool->AddAllContentsIntoPool();
  // Without gravity, bubbles laid out by Place stay where they are put.
  Physics::SetGravity({0, 0});
  Frames(1);
}

void GameFixture::StartOnClearBoard() {
  StartGame();
  PressPlay();
  Seconds(1);
  ClearBoard();
}

Bubble* GameFixture::Place(BubbleType type, Vec2 pos) {
  BubbleController* bc = BuiltScene().game->bubbleController;
  Bubble* b = BuiltScene().pool->GetBubbleFromPool(type);
  b->Object().SetParent(bc->bubblesParent, true);
  b->Object().SetPosition(Vec3(pos, 0));
  // A bubble from the pool may have moved before, so its speed is cleared.
  b->bubbleRigidbody->SetVelocity({0, 0});
  return b;
}

int GameFixture::MovesLeft() const { return BuiltScene().game->inputManager->GetMovesLeft(); }

}  // namespace fw
