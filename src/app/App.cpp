#include "app/App.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "art/Art.h"
#include "app/AutoPlayer.h"
#include "app/FrameTimes.h"
#include "levels/GameContent.h"
#include "app/GameScene.h"
#include "app/ShellTrace.h"
#include "app/Replay.h"
#ifndef __EMSCRIPTEN__
#include "playtest/Playtest.h"  // the page plays no playtest, and leaves its code out
#endif
#include "core/SessionStats.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/OutputFile.h"
#include "platform/Page.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "platform/TextMetrics.h"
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

// The folders a run needs, looked at before anything is read or written. Every call takes an
// error code: a name longer than the file system allows, or a parent that may not be searched,
// is a message naming the path, not an exception.
Result<void> CheckContentFolder(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return Fail(path + ": " + ec.message());
  if (!fs::exists(st)) return Fail(path + ": no such folder");
  if (!fs::is_directory(st)) return Fail(path + ": not a folder");
  if (::access(path.c_str(), R_OK | X_OK) != 0) return Fail(path + ": cannot be read: " + std::strerror(errno));
  return {};
}

// Whether a limit of the command line is reached, a replay has run out, or the player closed the game.
bool RunOver(const Options& options) {
  if (Engine::QuitRequested() || ReplayPlayback::Ended()) return true;
  if (options.seconds > 0 && Time::time >= options.seconds) return true;
  if (options.plays > 0 && SessionStats::Get().playsEnded >= options.plays) return true;
  return false;
}

#ifdef __EMSCRIPTEN__
ReplayRecorder*& PageRecorder() {
  static ReplayRecorder* recorder = nullptr;
  return recorder;
}
std::string& PageDataDir() {
  static std::string dir;
  return dir;
}

// The page records every run (web/pre.js asks for it) and writes the replay anew at the end of
// each play, for the page to offer: the last play's replay holds the whole session up to it.
void KeepLastPlay(const std::string& dataDir) {
  static int ended = 0;
  ReplayRecorder* recorder = PageRecorder();
  if (!recorder || !recorder->Recording()) return;
  if (Screen::Width() != recorder->Width() || Screen::Height() != recorder->Height()) {
    recorder->Stop();
    std::cerr << "replay: the page changed size, so the recording ends; the last play's replay stays\n";
    return;
  }
  if (SessionStats::Get().playsEnded == ended) return;
  ended = SessionStats::Get().playsEnded;
  if (Result<void> saved = recorder->SaveNow(dataDir); !saved) std::cerr << "replay: " << saved.Error() << "\n";
}

// The end of a run in the page: what the desktop does after its loop.
void EndPageRun() {
  Preferences::Flush();
  if (ReplayPlayback::Active()) ReplayPlayback::Verdict();
}
#endif

}  // namespace

// The author's check: every fault and every warning of the content folder, each one line
// "content error: <file>: <where>: <what>" on standard error. What the game would take and play
// with a warning (a level that can never be won, a number that is not the level's position) is
// an error here, since an author would hardly mean it.
int CheckContent(const std::string& contentDir) {
  if (const Result<void> r = CheckContentFolder(contentDir); !r) {
    std::cerr << "fizzwhirl: --check-content: " << r.Error() << "\n";
    return 2;
  }
  TextMetrics::SetFontFolder(AssetsDirForEngine() + "/fonts");
  GameContentLoad loaded = LoadGameContent(contentDir);
  std::vector<std::string> faults = std::move(loaded.errors);
  const std::string warning = "content warning: ";
  for (std::string& w : loaded.warnings)
    faults.push_back(w.rfind(warning, 0) == 0 ? "content error: " + w.substr(warning.size()) : w);
  if (loaded.Ok()) {
    // Names only the game defines (art, templates), as a play checks them before it starts.
    static Content content;
    content = std::move(loaded.content);
    RegisterGameArt();
    RegisterGame(content);
    if (const Result<void> names = CheckContentNames(content, contentDir); !names) {
      std::istringstream lines(names.Error());
      for (std::string line; std::getline(lines, line);) faults.push_back(line);
    }
  }
  for (const std::string& f : faults) std::cerr << f << "\n";
  if (faults.empty()) {
    std::cout << contentDir << ": no faults\n";
    return 0;
  }
  std::cerr << "fizzwhirl: --check-content: " << contentDir << ": " << faults.size()
            << (faults.size() == 1 ? " fault\n" : " faults\n");
  return 1;
}
#ifdef __EMSCRIPTEN__
// The page's "save the replay now": 0 when written to the recorded file, 1 when nothing records.
extern "C" int fizz_save_replay() {
  ReplayRecorder* recorder = PageRecorder();
  if (!recorder || !recorder->Recording()) return 1;
  if (Result<void> saved = recorder->SaveNow(PageDataDir()); !saved) {
    std::cerr << "replay: " << saved.Error() << "\n";
    return 1;
  }
  return 0;
}
#endif

int RunGame(const Options& options) {
  if (!options.checkContent.empty()) return CheckContent(options.checkContent);
  const std::string contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  if (const Result<void> r = CheckContentFolder(contentDir); !r) {
    std::cerr << "fizzwhirl: --content: " << r.Error() << "\n";
    return 2;
  }
  // The player's own folder is no business of a replay: it plays in one of its own.
  if (!options.replay.empty()) return ReplayPlayback::Run(options, contentDir);
  if (!options.verifyReplays.empty()) return ReplayPlayback::VerifyFolder(options, contentDir);
  // Whether the folder takes writes is for the storage to find out and say.
  if (const Result<void> r = MakeFolder(options.dataDir); !r) {
    std::cerr << "fizzwhirl: --data-dir: " << r.Error() << "\n";
    return 2;
  }
  // Refused now rather than after a long run: every file the run will write.
  std::vector<std::pair<const char*, std::string>> outputs;
  if (!options.screenshot.empty()) outputs.push_back({"--screenshot", options.screenshot});
  if (!options.record.empty()) {
    outputs.push_back({"--record", options.record});
    outputs.push_back({"--record", options.record + ".events"});
  }
  if (!options.playtestSummary.empty()) outputs.push_back({"--playtest-summary", options.playtestSummary});
  for (const auto& [option, path] : outputs)
    if (const Result<void> r = CheckOutputFile(path); !r) {
      std::cerr << "fizzwhirl: " << option << ": " << r.Error() << "\n";
      return 2;
    }
  // A data directory that exists but takes no writes (read-only media, a locked folder) still
  // plays: what was saved stays as it was, and the player is told once that progress is not kept.
  const Result<void> writable = Files::EnsureWritableDirectory(options.dataDir);
  if (!writable && !Files::IsDirectory(options.dataDir)) {
    std::cerr << "fizzwhirl: --data-dir: " << writable.Error() << "\n";
    return 2;
  }
  // Tips are measured with the font the game draws them with.
  TextMetrics::SetFontFolder(AssetsDirForEngine() + "/fonts");
  GameContentLoad loaded = LoadGameContent(contentDir);
  for (const std::string& w : loaded.warnings) std::cerr << w << "\n";
  if (!loaded.Ok()) {
    for (const std::string& e : loaded.errors) std::cerr << e << "\n";
    return 2;
  }
  static Content content;  // templates and scenes refer to it for the whole run
  content = std::move(loaded.content);
#ifndef __EMSCRIPTEN__
  if (options.playtest > 0 || !options.playtestMerge.empty()) {
    // Checked here as well, so that a name no art defines stops the playtest at once instead of
    // failing every play it starts.
    RegisterGameArt();
    RegisterGame(content);
    if (const Result<void> names = CheckContentNames(content, contentDir); !names) {
      std::cerr << names.Error() << "\n";
      return 2;
    }
    auto digest = ContentDigest(contentDir);
    if (!digest) {
      std::cerr << "fizzwhirl: --content: " << digest.Error() << "\n";
      return 2;
    }
    return Playtest::Run({options.playtest, options.playtestOut, options.playtestLevels, options.playtestShard,
                          options.playtestShards, options.playtestMerge, *digest, options.playtestPart},
                         content, contentDir, AssetsDirForEngine());
  }
#endif

  const uint64_t seed = options.seed ? *options.seed : static_cast<uint64_t>(std::time(nullptr));
  Random::Seed(seed);
  // Two games on one data directory would tear each other's saves; the second one stops.
  if (auto locked = DirectoryLock::Acquire(options.dataDir); !locked) {
    std::cerr << "fizzwhirl: --data-dir: " << locked.Error() << "\n";
    return 2;
  }
  Files::RemoveStaleTemporaries(options.dataDir);
  // The player files as the game is about to read them, with the lock held.
#ifdef __EMSCRIPTEN__
  static ReplayRecorder recorder;  // the page's loop outlives this function's frame
  PageRecorder() = &recorder;
  PageDataDir() = options.dataDir;
#else
  ReplayRecorder recorder;
#endif
  if (!options.record.empty())
    if (auto begun = recorder.Begin(options, contentDir, seed); !begun) {
      std::cerr << "fizzwhirl: --record: " << begun.Error() << "\n";
      return 2;
    }
  Preferences::Open(options.dataDir, UserDataController::PreferenceRanges());
  if (!writable) Preferences::ReportWriteFailure(writable.Error());

  EngineConfig config;
  config.headless = options.headless;
  config.width = options.width;
  config.height = options.height;
  // A window opens at the size it had when the game last closed, unless one is asked for. A
  // recorded run keeps the size it was given from start to end, and leaves the setting alone;
  // so does a replay, whose presses are window pixels of the recorded size and whose player
  // files must come out as a headless run leaves them.
  const bool remembersWindow = !options.headless && options.record.empty() && !ReplayPlayback::Active();
  std::optional<SavedWindow> storedWindow;
  if (remembersWindow) storedWindow = Settings::Window();
  if (storedWindow && !options.windowGiven) {
    config.width = storedWindow->width;
    config.height = storedWindow->height;
  }
  config.mute = options.mute || options.headless;
  config.bodyDigestEvery = options.bodyDigests;
  config.assetsDir = AssetsDirForEngine();
  config.resizable = config.focusEvents = options.record.empty() && !ReplayPlayback::Active();
#ifdef __EMSCRIPTEN__
  // The page records every run and follows the page's size all the same: a recording ends at
  // the first change of size (KeepLastPlay).
  config.resizable = !ReplayPlayback::Active();
#endif
  if (const Result<void> opened = Engine::Init(config); !opened) {
    std::cerr << "fizzwhirl: " << opened.Error() << "\n";
    return 2;
  }
  RegisterGameArt();
  Settings::SetMarksListener(&PaintColourMarks);
  RegisterGame(content);
  if (const Result<void> names = CheckContentNames(content, contentDir); !names) {
    std::cerr << names.Error() << "\n";
    Engine::Shutdown();
    return 2;
  }
  if (options.autoplay) {
    SceneObject& player = World::Get().Create("AutoPlayer");
    player.Add<AutoPlayer>(seed, AutoPlayer::Limits{options.autoplayTaps, options.autoplayHold || options.showcase == "win", options.autoplayCareless});
    player.KeepAcrossLoads();
  }
  if (options.traceState) {
    SceneObject& tracer = World::Get().Create("ShellTracer");
    tracer.Add<ShellTracer>();
    tracer.KeepAcrossLoads();
  }
  if (!options.showcase.empty()) {
    SceneObject& show = World::Get().Create("Showcase");
    show.Add<Showcase>(options.showcase);
    show.KeepAcrossLoads();
  }
#ifndef __EMSCRIPTEN__
  if (!options.playtestSummary.empty()) Playtest::StartRecorder();
#endif
  Scenes::Load("Splash");

  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  FrameTimes frameTimes;
  double physicsMs = 0;
  SessionStats& stats = SessionStats::Get();
  auto done = [&] { return RunOver(options); };
  auto frame = [&] {
    const auto t0 = Clock::now();
    Engine::StepFrame();
    frameTimes.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    physicsMs += Engine::Stats().physicsSeconds * 1000;
  };
  if (options.headless) {
#ifdef __EMSCRIPTEN__
    (void)done;
    (void)frame;
    // As fast as the page goes, yet in slices: the browser must get its thread back to show
    // what the game printed and to keep the storage. Nothing is drawn.
    Page::RunLoop([options]() {
      const auto sliceEnd = Clock::now() + std::chrono::milliseconds(40);
      while (!RunOver(options) && Clock::now() < sliceEnd) Engine::StepFrame();
      KeepLastPlay(options.dataDir);
      if (!RunOver(options)) return true;
      EndPageRun();
      return false;
    });
#else
    while (!done()) frame();
#endif
  } else {
    // Fixed steps against the wall clock; the renderer's vsync paces the loop.
#ifdef __EMSCRIPTEN__
    // The browser calls each display frame; a loop of our own would never hand it the thread.
    // The runtime unwinds this function before the first call, so the page's loop keeps
    // copies of what it reads. At the end the last frame stays up and what was set is saved.
    Page::RunLoop([options, last = Clock::now(), lag = 0.0]() mutable {
      if (!Engine::PumpEvents() || RunOver(options)) {
        EndPageRun();
        return false;
      }
      const auto now = Clock::now();
      const double pace = ReplayPlayback::Speed();  // 1 but in a replay being watched
      lag = std::min(lag + std::chrono::duration<double>(now - last).count() * pace, 0.25 * pace);
      last = now;
      if (ReplayPlayback::TakeStep()) lag += Time::kStep;
      while (lag >= Time::kStep && !RunOver(options)) {
        Engine::StepFrame();
        lag -= Time::kStep;
      }
      KeepLastPlay(options.dataDir);
      Engine::Draw();
      return true;
    });
#else
    auto last = Clock::now();
    double lag = 0;
    while (Engine::PumpEvents() && !done()) {
      const auto now = Clock::now();
      const double pace = ReplayPlayback::Speed();  // 1 but in a replay being watched
      lag += std::chrono::duration<double>(now - last).count() * pace;
      last = now;
      lag = std::min(lag, 0.25 * pace);  // after a stall, catch up a little, not all of it
      if (ReplayPlayback::TakeStep()) lag += Time::kStep;
      while (lag >= Time::kStep && !done()) {
        frame();
        lag -= Time::kStep;
      }
      Engine::Draw();
      if (lag < Time::kStep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#endif
  }
  int status = 0;
  if (!options.screenshot.empty()) {
    if (const Result<void> shot = Engine::Screenshot(options.screenshot); !shot) {
      std::cerr << "fizzwhirl: --screenshot: " << shot.Error() << "\n";
      status = 2;
    }
  }
#ifndef __EMSCRIPTEN__
  if (!options.playtestSummary.empty()) {
    if (const Result<void> written = Playtest::WriteSummary(options.playtestSummary); !written) {
      std::cerr << "fizzwhirl: --playtest-summary: " << written.Error() << "\n";
      status = 2;
    }
  }
#endif
  if (options.stats) {
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double n = std::max<double>(1, static_cast<double>(frameTimes.Count()));
    std::fprintf(stderr,
                 "stats: frames=%llu sim_s=%.2f wall_s=%.2f frame_ms_mean=%.3f frame_ms_p99=%.3f physics_ms_mean=%.3f "
                 "bubbles_max=%d plays=%d wins=%d losses=%d checks=%d\n",
                 static_cast<unsigned long long>(frameTimes.Count()), Time::time, wall, frameTimes.MeanMs(),
                 frameTimes.PercentileMs(0.99), physicsMs / n, stats.bubblesMax, stats.playsEnded, stats.wins,
                 stats.losses, stats.balanceChecks);
  }
  Preferences::Flush();  // anything set without a save of the record since
  if (remembersWindow) {
    SavedWindow closing;
    Engine::WindowedSize(closing.width, closing.height);
    if (!storedWindow || !(*storedWindow == closing)) Settings::SaveWindow(closing);
  }
  Engine::Shutdown();
  if (!options.record.empty())
    if (auto written = recorder.Finish(options.dataDir); !written) {
      std::cerr << "fizzwhirl: --record: " << written.Error() << "\n";
      status = 2;
    }
  return status;
}

}  // namespace fw
