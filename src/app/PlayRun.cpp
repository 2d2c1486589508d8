#include "app/PlayRun.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/AutoPlayer.h"
#include "app/ContentWatch.h"
#include "app/EditorRun.h"
#include "app/FrameLoop.h"
#include "app/GameScene.h"
#include "app/PageRun.h"
#include "app/Replay.h"
#include "app/ShellTrace.h"
#include "app/WindowMemory.h"
#include "art/Art.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/Page.h"
#include "platform/Random.h"
#include "platform/Storage.h"
#ifndef __EMSCRIPTEN__
#include "playtest/Playtest.h"  // the page plays no playtest, and leaves its code out
#endif
#include "progress/Settings.h"
#include "progress/UserDataController.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

// Two games on one data directory would tear each other's saves; the second one stops. The
// temporaries a save killed half-way left are ours to take away once the lock is held.
Result<void> LockDataDir(const std::string& dataDir) {
  if (auto locked = DirectoryLock::Acquire(dataDir); !locked) return locked;
  Files::RemoveStaleTemporaries(dataDir);
  return {};
}

// The players and watchers the command line asks for, kept across every scene.
void AddRunHelpers(const Options& options, uint64_t seed) {
  if (options.autoplay) {
    SceneObject& player = World::Get().Create("AutoPlayer");
    player.Add<AutoPlayer>(
        seed, AutoPlayer::Limits{options.autoplayTaps, options.autoplayHold || options.showcase == "win",
                                 options.autoplayCareless, options.autoplayShare});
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
  if (!options.playtestSummary.empty()) Playtest::StartRecorder([] { return BuiltScene().game; });
#endif
}

#ifndef __EMSCRIPTEN__
// --watch: the folder loaded again and, when it loads, made the content of the scenes to come,
// and the level being played started again on it. The contents made are kept for a few reloads:
// the scene being replaced reads the one before until the curtain has closed over it.
std::vector<std::string> ReloadContent(const std::string& contentDir, const Content*& live) {
  static std::vector<std::unique_ptr<Content>> kept;
  constexpr size_t kKept = 4;
  GameContentLoad loaded = LoadGameContent(contentDir);
  if (!loaded.Ok()) return std::move(loaded.errors);
  for (const std::string& w : loaded.warnings) std::cerr << w << "\n";
  kept.push_back(std::make_unique<Content>(std::move(loaded.content)));
  RegisterGame(*kept.back());
  if (const Result<void> names = CheckContentNames(*kept.back(), contentDir); !names) {
    RegisterGame(*live);
    kept.pop_back();
    std::vector<std::string> faults;
    std::istringstream lines(names.Error());
    for (std::string line; std::getline(lines, line);) faults.push_back(line);
    return faults;
  }
  live = kept.back().get();
  if (kept.size() > kKept) kept.erase(kept.begin());
  // The player's files are left as they are: the level starts again as a retry does, without
  // counting a play ended.
  if (GameManager* game = Scenes::ActiveName() == "Game" ? BuiltScene().game : nullptr)
    if (game->gameUIController) game->gameUIController->Reload(false);
  return {};
}

Result<void> AddContentWatcher(const std::string& contentDir, const Content& content) {
  static const Content* live = nullptr;
  live = &content;
  SceneObject& obj = World::Get().Create("ContentWatcher");
  ContentWatcher& watcher =
      obj.Add<ContentWatcher>(contentDir, [contentDir] { return ReloadContent(contentDir, live); });
  obj.KeepAcrossLoads();
  return watcher.Open();
}
#endif

// What a run leaves once its loop has ended: the screenshot, the play's summary, the --stats
// line, the settings and the window's size saved, the engine shut and the recording written.
int FinishRun(const Options& options, const FrameLoop& loop, const WindowMemory& window,
              ReplayRecorder& recorder) {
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
  if (options.stats) loop.PrintStats();
  Preferences::Flush();  // anything set without a save of the record since
  window.Save();
  Engine::Shutdown();
  if (!options.record.empty())
    if (auto written = recorder.Finish(options.dataDir); !written) {
      std::cerr << "fizzwhirl: --record: " << written.Error() << "\n";
      status = 2;
    }
  return status;
}

}  // namespace

int PlayGame(const Options& options, Content& content, const std::string& contentDir,
             const Result<void>& writable) {
  const uint64_t seed = options.seed ? *options.seed : static_cast<uint64_t>(std::time(nullptr));
  Random::Seed(seed);
  if (auto locked = LockDataDir(options.dataDir); !locked) {
    std::cerr << "fizzwhirl: --data-dir: " << locked.Error() << "\n";
    return 2;
  }
  // The player files as the game is about to read them, with the lock held.
#ifdef __EMSCRIPTEN__
  static ReplayRecorder recorder;  // the page's loop outlives this function's frame
  KeepPageRecorder(recorder, options.dataDir);
#else
  ReplayRecorder recorder;
  // The share button names the recorder: gone with it, whichever way this returns.
  struct WithdrawAtEnd {
    ~WithdrawAtEnd() { WithdrawShare(); }
  } withdrawAtEnd;
#endif
  if (!options.record.empty())
    if (auto begun = recorder.Begin(options, contentDir, seed); !begun) {
      std::cerr << "fizzwhirl: --record: " << begun.Error() << "\n";
      return 2;
    }
  if (!options.record.empty()) OfferShare(recorder, options);
  Preferences::Open(options.dataDir, UserDataController::PreferenceRanges());
  if (!writable) Preferences::ReportWriteFailure(writable.Error());

  EngineConfig config;
  config.headless = options.headless;
  config.width = options.width;
  config.height = options.height;
  const WindowMemory window(options);
  window.Apply(options, config);
  config.mute = options.mute || options.headless;
  config.bodyDigestEvery = options.bodyDigests;
  config.assetsDir = AssetsDirForEngine();
  config.resizable = options.record.empty() && !ReplayPlayback::Active();
  // A recording keeps the focus with the pointer; a replay hears only its own.
  config.focusEvents = !ReplayPlayback::Active();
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
  AddRunHelpers(options, seed);
#ifndef __EMSCRIPTEN__
  if (options.watch)
    if (const Result<void> watching = AddContentWatcher(contentDir, content); !watching) {
      std::cerr << "fizzwhirl: --watch: " << watching.Error() << "\n";
      Engine::Shutdown();
      return 2;
    }
#endif
  // The editor plays its draft in place of the run's content, and a watched run replaces that
  // content on every save: the two would undo each other, so a watched run offers no editor.
  if (!options.watch) SetUpEditor(options, content, contentDir);
  if (options.editor > 0) {
    if (!OpenEditor(options.editor)) {
      Engine::Shutdown();
      return 2;
    }
  } else {
    Scenes::Load("Splash");
  }

#ifdef __EMSCRIPTEN__
  // The browser calls each display frame; a loop of our own would never hand it the thread.
  // The runtime unwinds this function before the first call, so the page's loop owns the frame
  // loop. At the end the last frame stays up and what was set is saved.
  auto page = std::make_shared<FrameLoop>(options);
  if (options.headless) {
    // As fast as the page goes, yet in slices: the browser must get its thread back to show
    // what the game printed and to keep the storage. Nothing is drawn.
    Page::RunLoop([page, dataDir = options.dataDir] {
      page->RunFor(std::chrono::milliseconds(40));
      KeepLastPlay(dataDir);
      if (!page->Over()) return true;
      EndPageRun();
      return false;
    });
  } else {
    Page::RunLoop([page, dataDir = options.dataDir] {
      if (page->Tick([&dataDir] { KeepLastPlay(dataDir); })) return true;
      EndPageRun();
      return false;
    });
  }
  return FinishRun(options, *page, window, recorder);
#endif
  FrameLoop loop(options);
  if (options.headless) {
    loop.RunHeadless();
  } else {
    while (loop.Tick())
      if (loop.CaughtUp()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return FinishRun(options, loop, window, recorder);
}

}  // namespace fw
