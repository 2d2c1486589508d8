#include "app/App.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "art/Art.h"
#include "app/AutoPlayer.h"
#include "levels/GameContent.h"
#include "app/GameScene.h"
#include "playtest/Playtest.h"
#include "core/SessionStats.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Storage.h"
#include "platform/Time.h"
#include "progress/Settings.h"
#include "progress/UserDataController.h"

namespace fw {
namespace fs = std::filesystem;

std::string DefaultContentDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path() / ".." / ".." / "assets"})
      if (fs::exists(p / "levels.json", ec)) return fs::weakly_canonical(p, ec).string();
  }
  return FIZZ_SOURCE_ASSETS;
}

namespace {

std::string AssetsDirForEngine() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::exists(exe.parent_path() / "assets" / "fonts", ec)) return (exe.parent_path() / "assets").string();
  return FIZZ_BUILD_ASSETS;
}

double Percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

}  // namespace

int RunGame(const Options& options) {
  const std::string contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  if (!fs::is_directory(contentDir)) {
    std::cerr << "fizzwhirl: --content: " << contentDir << ": no such folder\n";
    return 2;
  }
  // A data directory that exists but takes no writes (read-only media, a locked folder) still
  // plays: what was saved stays as it was, and the player is told once that progress is not kept.
  const Result<void> writable = Files::EnsureWritableDirectory(options.dataDir);
  if (!writable && !Files::IsDirectory(options.dataDir)) {
    std::cerr << "fizzwhirl: --data-dir: " << writable.Error() << "\n";
    return 2;
  }
  GameContentLoad loaded = LoadGameContent(contentDir);
  if (!loaded.Ok()) {
    for (const std::string& e : loaded.errors) std::cerr << e << "\n";
    return 2;
  }
  static Content content;  // templates and scenes refer to it for the whole run
  content = std::move(loaded.content);
  if (options.playtest > 0)
    return Playtest::Run({options.playtest, options.playtestOut, options.playtestLevels}, content, contentDir,
                         AssetsDirForEngine());

  const uint64_t seed = options.seed ? *options.seed : static_cast<uint64_t>(std::time(nullptr));
  Random::Seed(seed);
  // Two games on one data directory would tear each other's saves; the second one stops.
  if (auto locked = DirectoryLock::Acquire(options.dataDir); !locked) {
    std::cerr << "fizzwhirl: --data-dir: " << locked.Error() << "\n";
    return 2;
  }
  Files::RemoveStaleTemporaries(options.dataDir);
  Preferences::Open(options.dataDir, UserDataController::PreferenceRanges());
  if (!writable) Preferences::ReportWriteFailure(writable.Error());

  EngineConfig config;
  config.headless = options.headless;
  config.width = options.width;
  config.height = options.height;
  // A window opens at the size it had when the game last closed, unless one is asked for.
  std::optional<WindowSize> storedWindow;
  if (!options.headless) storedWindow = Settings::Window();
  if (storedWindow && !options.windowGiven) {
    config.width = storedWindow->width;
    config.height = storedWindow->height;
  }
  config.mute = options.mute || options.headless;
  config.assetsDir = AssetsDirForEngine();
  std::string error;
  if (!Engine::Init(config, &error)) {
    std::cerr << "fizzwhirl: " << error << "\n";
    return 2;
  }
  RegisterGameArt();
  RegisterGame(content);
  if (options.autoplay) {
    SceneObject& player = World::Get().Create("AutoPlayer");
    player.Add<AutoPlayer>(seed, AutoPlayer::Limits{options.autoplayTaps, options.autoplayHold});
    player.KeepAcrossLoads();
  }
  if (!options.playtestSummary.empty()) Playtest::StartRecorder();
  Scenes::Load("Splash");

  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  std::vector<float> frameMs;
  frameMs.reserve(1 << 16);
  double physicsMs = 0;
  SessionStats& stats = SessionStats::Get();
  auto done = [&] {
    if (Engine::QuitRequested()) return true;
    if (options.seconds > 0 && Time::time >= options.seconds) return true;
    if (options.plays > 0 && stats.playsEnded >= options.plays) return true;
    return false;
  };
  auto frame = [&] {
    const auto t0 = Clock::now();
    Engine::StepFrame();
    frameMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
    physicsMs += Engine::Stats().physicsSeconds * 1000;
  };
  if (options.headless) {
    while (!done()) frame();
  } else {
    // Fixed steps against the wall clock; the renderer's vsync paces the loop.
    auto last = Clock::now();
    double lag = 0;
    while (Engine::PumpEvents() && !done()) {
      const auto now = Clock::now();
      lag += std::chrono::duration<double>(now - last).count();
      last = now;
      lag = std::min(lag, 0.25);  // after a stall, catch up a little, not all of it
      while (lag >= Time::kStep && !done()) {
        frame();
        lag -= Time::kStep;
      }
      Engine::Draw();
      if (lag < Time::kStep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  int status = 0;
  if (!options.screenshot.empty()) {
    std::string shotError;
    if (!Engine::Screenshot(options.screenshot, &shotError)) {
      std::cerr << "fizzwhirl: --screenshot: " << shotError << "\n";
      status = 2;
    }
  }
  if (!options.playtestSummary.empty()) {
    std::string summaryError;
    if (!Playtest::WriteSummary(options.playtestSummary, &summaryError)) {
      std::cerr << "fizzwhirl: --playtest-summary: " << summaryError << "\n";
      status = 2;
    }
  }
  if (options.stats) {
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    double sum = 0;
    for (float f : frameMs) sum += f;
    const double n = std::max<double>(1, static_cast<double>(frameMs.size()));
    std::fprintf(stderr,
                 "stats: frames=%zu sim_s=%.2f wall_s=%.2f frame_ms_mean=%.3f frame_ms_p99=%.3f physics_ms_mean=%.3f "
                 "bubbles_max=%d plays=%d wins=%d losses=%d checks=%d\n",
                 frameMs.size(), Time::time, wall, sum / n, Percentile(frameMs, 0.99), physicsMs / n, stats.bubblesMax,
                 stats.playsEnded, stats.wins, stats.losses, stats.balanceChecks);
  }
  Preferences::Flush();  // anything set without a save of the record since
  if (!options.headless) {
    WindowSize closing;
    Engine::WindowedSize(closing.width, closing.height);
    if (!storedWindow || !(*storedWindow == closing)) Settings::SaveWindow(closing);
  }
  Engine::Shutdown();
  return status;
}

}  // namespace fw
