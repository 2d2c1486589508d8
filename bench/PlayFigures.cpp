// Figures of whole plays: headless play speed against bare Box2D stepping the same bodies
// through the same play, the heap allocations of a tap, and the process start-up.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchGame.h"
#include "Figures.h"
#include "RawWorld.h"
#include "app/AutoPlayer.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace fw::bench {
namespace {

constexpr int kMaxPlayFrames = 60 * 60 * 20;  // a play that has not ended in 20 minutes never will

// ---- 3. play speed ----

struct Play {
  int frames = 0;
  double gameSeconds = 0, wallSeconds = 0;
};

// One play of `level` by the built-in player, from the start panel to the game-over panel's
// button, on one core. The same level and seed play the same game every time.
Play PlayLevel(int level, PlayRecording* recording = nullptr) {
  constexpr unsigned kSeed = 11;
  if (recording) recording->Start();
  StartLevel(level, false, kSeed);
  SceneObject& player = World::Get().Create("AutoPlayer");
  player.Add<AutoPlayer>(kSeed);
  player.KeepAcrossLoads();
  Play p;
  const auto t0 = Clock::now();
  while (SessionStats::Get().playsEnded < 1 && p.frames < kMaxPlayFrames) {
    Engine::StepFrame();
    ++p.frames;
  }
  p.wallSeconds = SecondsSince(t0);
  p.gameSeconds = Time::time;
  if (recording) recording->Stop();
  return p;
}

void PlaySpeed(FigureTable& table) {
  const int level = FullestLevel();
  PlayRecording recording;
  const Play recorded = PlayLevel(level, &recording);
  std::vector<double> ours, raw, ratios;
  int frames = 0;
  double gameSeconds = 0;
  for (int run = 0; run < 5; ++run) {
    const Play p = PlayLevel(level);
    const double r = recording.Replay();
    frames = p.frames;
    gameSeconds = p.gameSeconds;
    ours.push_back(p.gameSeconds / p.wallSeconds);
    raw.push_back(p.gameSeconds / r);
    ratios.push_back(r / p.wallSeconds);
  }
  const double ratio = Median(ratios), speed = Median(ours);
  constexpr double kBudget = 0.75, kRealTime = 100;
  const std::string same = frames == recorded.frames ? "" : " (the recorded play took " + std::to_string(recorded.frames) + " frames)";
  table.Add({"3. headless play speed / raw Box2D replay", Fixed(ratio), ">= " + Fixed(kBudget), ratio >= kBudget,
             "level " + std::to_string(level) + " autoplayed: " + std::to_string(frames) + " frames, " +
                 Fixed(gameSeconds, 1) + " game s" + same + "; game " + Fixed(Median(ours), 0) +
                 "x real time, raw replay " + Fixed(Median(raw), 0) + "x"});
  table.Add({"3. headless play speed, game s per wall s", Fixed(speed, 0) + "x", ">= " + Fixed(kRealTime, 0) + "x",
             speed >= kRealTime, ""});
}

// ---- 4. allocations per tap ----

Bubble* AnyGroup(int minSize) {
  std::vector<BubbleController::Group> groups;
  GameManager::Instance->bubbleController->FindGroups(groups);
  for (const auto& g : groups)
    if (g.size >= minSize) return g.tapped;
  return nullptr;
}

// The next instance id: every scene object made takes one.
int NextInstanceId() {
  SceneObject& probe = World::Get().Create("probe");
  const int id = probe.InstanceId();
  World::Get().Destroy(probe);
  return id;
}

void AllocationsPerTap(FigureTable& table) {
  StartLevel(FullestLevel());
  SettleBoard();
  BubbleController* bc = GameManager::Instance->bubbleController;
  constexpr int kFramesAfter = 60;  // flights land, effects end, the heap refills
  auto tapAndFollow = [&](long* inTap, long* after) {
    Bubble* b = AnyGroup(2);
    if (!b) return false;
    const long t0 = AllocationCount();
    bc->CheckBubble(b, false);
    const long t1 = AllocationCount();
    for (int f = 0; f < kFramesAfter; ++f) Engine::StepFrame();
    if (inTap) *inTap += t1 - t0;
    if (after) *after += AllocationCount() - t1;
    return true;
  };
  // Warm the pools: taps and their aftermath until every kind of object has been made.
  for (int i = 0; i < 20; ++i) tapAndFollow(nullptr, nullptr);
  const int idBefore = NextInstanceId();
  long inTap = 0, after = 0;
  int taps = 0;
  for (int i = 0; i < 40; ++i)
    if (tapAndFollow(&inTap, &after)) ++taps;
  const int made = NextInstanceId() - idBefore - 1;
  const double perTap = taps ? static_cast<double>(inTap + after) / taps : 0;
  table.Add({"4. scene objects made per tap (pools warm)", Fixed(taps ? static_cast<double>(made) / taps : 0, 1), "0",
             made == 0, ""});
  table.Add({"4. heap allocations per tap (pools warm)", Fixed(perTap, 1), "0", perTap == 0,
             Fixed(taps ? static_cast<double>(inTap) / taps : 0, 1) + " in the tap itself, " +
                 Fixed(taps ? static_cast<double>(after) / taps : 0, 1) + " in the " + std::to_string(kFramesAfter) +
                 " frames after it; " + std::to_string(taps) + " taps on level " + std::to_string(FullestLevel())});
}

// ---- 6. start-up ----

std::string SelfDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// Wall seconds from fork to the child's exit; negative when it failed.
double RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  const double s = SecondsSince(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// Game seconds from the start to the end of the first frame of the "Game" scene, as the app
// runs it: the splash, the curtain, the held load.
double GameTimeOfFirstGameFrame() {
  StartLevel(1, false);
  Engine::ResetAll();
  Scenes::Load("Splash");
  for (int i = 0; i < 60 * 60 && Scenes::ActiveName() != "Game"; ++i) Engine::StepFrame();
  return Time::time;
}

void StartUp(FigureTable& table) {
  const std::string game = SelfDir() + "/fizzwhirl";
  const std::string self = SelfDir() + "/fizzwhirl_bench";
  if (access(game.c_str(), X_OK) != 0) {
    table.Add({"6. start-up to the first game frame / bare SDL and Box2D process", "n/a", "", std::nullopt,
               "no game binary beside the benchmarks"});
    return;
  }
  // The game stops when its clock reaches the first frame of the game scene (half a step early,
  // so that frame is the last).
  const double until = GameTimeOfFirstGameFrame() - 0.5 / 60.0;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", until);
  std::vector<double> games, bases, ratios;
  for (int run = 0; run < 9; ++run) {
    const double b = RunProcess({self, "--startup-baseline"});
    const double g = RunProcess({game, "--headless", "--seed", "1", "--seconds", seconds, "--data-dir", TempDir()});
    if (g < 0 || b < 0) continue;
    games.push_back(g);
    bases.push_back(b);
    ratios.push_back(g / b);
  }
  if (ratios.empty()) {
    table.Add({"6. start-up to the first game frame / bare SDL and Box2D process", "n/a", "", std::nullopt,
               "the processes failed"});
    return;
  }
  table.Add({"6. start-up to the first game frame / bare SDL and Box2D process", Fixed(Median(ratios)), "", std::nullopt,
             "fork to exit of `fizzwhirl --headless --seconds " + std::string(seconds) + "` (the splash, the curtain and " +
                 "the first frame of the game scene, fresh data directory) " + Fixed(Median(games) * 1e3, 1) +
                 " ms; `fizzwhirl_bench --startup-baseline` " + Fixed(Median(bases) * 1e3, 1) + " ms"});
}

const int kFigure3 = RegisterFigure(3, "play", PlaySpeed);
const int kFigure4 = RegisterFigure(4, "alloc", AllocationsPerTap);
const int kFigure6 = RegisterFigure(6, "startup", StartUp);

}  // namespace
}  // namespace fw::bench
