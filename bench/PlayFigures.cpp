// Figures of whole plays: headless play speed against bare Box2D stepping the same bodies
// through the same play, the heap allocations of a tap, and the process start-up.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Figures.h"
#include "RawWorld.h"
#include "app/AutoPlayer.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PhysicsProbe.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/AllocationCounter.h"
#include "support/WarmPlay.h"

namespace fw::bench {
namespace {

constexpr int kMaxPlayFrames = 60 * 60 * 20;  // a play that has not ended in 20 minutes never will

int gStepsTaken = 0;
void CountStep(b2World*, bool afterStep) { gStepsTaken += afterStep; }

// ---- 3. play speed ----

struct Play {
  int frames = 0;
  int steps = 0;  // Box2D steps in the timed frames, counted by CountStep when it observes
  double gameSeconds = 0, wallSeconds = 0;
  double physicsSeconds = 0;  // of the wall seconds, in the physics step (Box2D's and the layer's)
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
  // The level's set-up and its first frame are left out of the time, on both sides.
  if (recording) recording->Mark();
  gStepsTaken = 0;
  const auto t0 = Clock::now();
  while (SessionStats::Get().playsEnded < 1 && p.frames < kMaxPlayFrames) {
    Engine::StepFrame();
    p.physicsSeconds += Engine::Stats().physicsSeconds;
    ++p.frames;
  }
  p.wallSeconds = SecondsSince(t0);
  p.steps = gStepsTaken;
  p.gameSeconds = Time::time;
  if (recording) recording->Stop();
  return p;
}

void PlaySpeed(FigureTable& table) {
  const int level = FullestLevel();
  PlayRecording recording;
  const Play recorded = PlayLevel(level, &recording);
  // The same play both sides: the game's play takes the recorded frames and Box2D steps, and
  // the bare replay ends with every body where the game's ended.
  uint64_t poses = 0;
  const int offCourse = recording.FirstStepOffCourse(&poses);
  std::vector<double> ours, raw, ratios, physics, playWalls, replayWalls;
  int frames = 0, steps = 0;
  double gameSeconds = 0;
  // The two sides take turns going first, so that neither always finds the caches the other left.
  const int rounds = Smoke() ? 1 : 15;
  for (int run = 0; run < rounds; ++run) {
    double r = 0;
    if (run % 2) r = recording.Replay();
    PhysicsProbe::SetStepObserver(&CountStep);
    const Play p = PlayLevel(level);
    PhysicsProbe::SetStepObserver(nullptr);
    if (run % 2 == 0) r = recording.Replay();
    frames = p.frames;
    steps = p.steps;
    gameSeconds = p.gameSeconds;
    ours.push_back(p.gameSeconds / p.wallSeconds);
    raw.push_back(p.gameSeconds / r);
    ratios.push_back(r / p.wallSeconds);
    physics.push_back(r / p.physicsSeconds);
    playWalls.push_back(p.wallSeconds);
    replayWalls.push_back(r);
  }
  // The fastest round of each side is in the notes: other work on a shared machine only ever
  // adds time, and adds more of it to the side with more memory to keep in cache.
  const double fastest = *std::min_element(replayWalls.begin(), replayWalls.end()) /
                         *std::min_element(playWalls.begin(), playWalls.end());
  const double ratio = Median(ratios), speed = Median(ours);
  constexpr double kBudget = 0.95, kRealTime = 100;
  // The ratio is of the same play on both sides or of nothing: the same frames and Box2D
  // steps, and the bare replay on the game's course after every step to the last (the game's
  // calls to Box2D replayed in the game's order), with no change it could not place. Either
  // failing fails the run, a smoke run too.
  const bool sameSteps = frames == recorded.frames && steps == recording.StepsAfterMark();
  const bool onCourse = recording.Steps() > 0 && offCourse == 0 && recording.Unplaced() == 0 &&
                        poses == recording.FinalPoses();
  char hashes[80];
  std::snprintf(hashes, sizeof hashes, "%016llx / %016llx",
                static_cast<unsigned long long>(recording.FinalPoses()),
                static_cast<unsigned long long>(poses));
  table.Add(
      {"3. headless play speed / raw Box2D replay", Fixed(ratio), ">= " + Fixed(kBudget),
       sameSteps && onCourse && ratio >= kBudget,
       "level " + std::to_string(level) + " autoplayed: " + std::to_string(frames) + " frames, " +
           std::to_string(steps) + " Box2D steps (the others at rest), " + Fixed(gameSeconds, 1) +
           " game s; game " + Fixed(Median(ours), 0) + "x real time, raw replay " + Fixed(Median(raw), 0) +
           "x; median of " + std::to_string(rounds) + " rounds, the side that goes first alternating " +
           "(the fastest round of each side against the other's: " + Fixed(fastest) + "); " +
           "the raw replay against the game's physics step alone (Box2D's step and the layer's write-back) " +
           Fixed(Median(physics))});
  table.Add({"3. play and replay: the same frames and Box2D steps", sameSteps ? "the same" : "differ",
             "the same", sameSteps,
             "frames " + std::to_string(recorded.frames) + " recorded / " + std::to_string(frames) +
                 " timed; Box2D steps in them " + std::to_string(recording.StepsAfterMark()) +
                 " recorded / " + std::to_string(steps) + " timed (and " +
                 std::to_string(recording.Steps() - recording.StepsAfterMark()) +
                 " in the level's set-up, on neither clock)",
             false, true});
  const int followed = offCourse ? offCourse - 1 : recording.Steps();
  table.Add({"3. raw replay: steps on the game's course, bit for bit",
             std::to_string(followed) + " of " + std::to_string(recording.Steps()), "all", onCourse,
             "poses of every body compared after each step; after the last, game / replay " +
                 std::string(hashes) + "; " + std::to_string(recording.Unplaced()) +
                 " changes to Box2D that named nothing the recording saw made",
             false, true});
  table.Add({"3. headless play speed, game s per wall s", Fixed(speed, 0) + "x",
             ">= " + Fixed(kRealTime, 0) + "x", speed >= kRealTime, "", true});
}

// The replay's own check on a play that asks more of it: a level whose map hangs a chain (its
// joints made and torn, its pieces freed) and whose pour spreads.
void ReplayOfAChainLevel(FigureTable& table) {
  const int level = FullestLevelWithChain();
  PlayRecording recording;
  const Play played = PlayLevel(level, &recording);
  uint64_t poses = 0;
  const int offCourse = recording.FirstStepOffCourse(&poses);
  const bool onCourse = recording.Steps() > 0 && offCourse == 0 && recording.Unplaced() == 0 &&
                        poses == recording.FinalPoses();
  const int followed = offCourse ? offCourse - 1 : recording.Steps();
  table.Add({"3. raw replay of a level with a chain: steps on the game's course",
             std::to_string(followed) + " of " + std::to_string(recording.Steps()), "all", onCourse,
             "level " + std::to_string(level) + " autoplayed, " + std::to_string(played.frames) + " frames; " +
                 std::to_string(recording.Joints()) + " joints made; " + std::to_string(recording.Unplaced()) +
                 " changes to Box2D that named nothing the recording saw made",
             false, true});
}

// ---- 4. allocations per tap ----

void AllocationsPerTap(FigureTable& table) {
  StartLevel(FullestLevel());
  SettleBoard();
  // Warm the pools: tap until sixty taps in a row have made no new object. Then every one of
  // the sixty taps counted must make none and allocate nothing: the budget is on the total,
  // and the worst tap says how far off the rare one is.
  constexpr int kTaps = 60, kFramesAfter = 90;
  const TapCounts counts = CountWarmTaps(kTaps, kFramesAfter);
  ReportAllocationSites();
  // A run cut short (no tap left on the board) measures fewer taps than it says: it fails.
  const bool allTaps = static_cast<int>(counts.allocations.size()) == kTaps;
  const std::string span = std::to_string(counts.allocations.size()) + " of " + std::to_string(kTaps) +
                           " taps through the pointer on level " + std::to_string(FullestLevel()) +
                           " after " + std::to_string(counts.warming) + " to warm the pools";
  const auto totalAndWorst = [](const std::vector<long>& v) {
    long total = 0, worst = 0;
    for (long n : v) {
      total += n;
      worst = std::max(worst, n);
    }
    return std::pair{total, worst};
  };
  const auto [made, worstMade] = totalAndWorst(counts.objects);
  const auto [total, worst] = totalAndWorst(counts.allocations);
  // A pool may still grow by an object when a tap sets a new record of objects in flight; made
  // earlier, the object would change the seeded play. What is budgeted is that it costs no heap.
  table.Add({"4. scene objects made in 60 warm taps (total; worst tap)",
             std::to_string(made) + "; " + std::to_string(worstMade), "0 in total", allTaps && made == 0,
             span, false, true});
  table.Add({"4. heap allocations in 60 warm taps (total; worst tap)",
             std::to_string(total) + "; " + std::to_string(worst), "0 in total", allTaps && total == 0,
             std::to_string(counts.inTaps) + " in the taps' own frames, " + std::to_string(counts.after) +
                 " in the " + std::to_string(kFramesAfter) +
                 " frames after each; malloc, calloc and realloc of every library, " +
                 std::to_string(counts.box2dStack) + " of them by Box2D's step past its fixed stack; " + span,
             false, true});
}

// A whole level played warm: once to its game-over panel, then again from the scene load on.
void AllocationsPerLevel(FigureTable& table) {
  const int level = FullestLevel();
  StartLevel(level, false);
  const bool again = CountLevelToGameOver().reachedGameOver && PlayAgain(level);
  ForgetAllocationSites();  // a report names the counted play's alone
  const LevelCounts counts = again ? CountLevelToGameOver() : LevelCounts{};
  ReportAllocationSites();
  const bool whole = again && counts.reachedGameOver;
  // Counted as the taps are, Box2D's step included.
  table.Add(
      {"4. heap allocations in a warm level, PLAY to the game-over panel",
       whole ? std::to_string(counts.allocations) : "n/a", "0", whole && counts.allocations == 0,
       whole ? "level " + std::to_string(level) + " played a second time, " + std::to_string(counts.frames) +
                   " frames from the start panel's PLAY to two seconds into the game-over panel, " +
                   std::to_string(counts.untilDecided) + " of them before the frame that decides the play, " +
                   std::to_string(counts.box2dStack) + " by Box2D's step past its fixed stack"
             : "the play never reached its game-over panel",
       false, true});
}

// ---- 6. start-up ----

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
  for (int run = 0; run < (Smoke() ? 1 : 9); ++run) {
    const double b = RunProcess({self, "--startup-baseline"});
    const double g =
        RunProcess({game, "--headless", "--seed", "1", "--seconds", seconds, "--data-dir", TempDir()});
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
  table.Add({"6. start-up to the first game frame / bare SDL and Box2D process", Fixed(Median(ratios)), "",
             std::nullopt,
             "fork to exit of `fizzwhirl --headless --seconds " + std::string(seconds) +
                 "` (the splash, the curtain and " +
                 "the first frame of the game scene, fresh data directory) " + Fixed(Median(games) * 1e3, 1) +
                 " ms; `fizzwhirl_bench --startup-baseline` " + Fixed(Median(bases) * 1e3, 1) + " ms"});
}

// ---- 3. the app itself ----

// The game binary's own account of twenty autoplayed levels: `--stats` on standard error.
void AppStats(FigureTable& table) {
  const std::string game = SelfDir() + "/fizzwhirl";
  const std::string err = TempDir() + "/stats.txt";
  std::vector<double> speeds, p99s;
  std::string line;
  for (int run = 0; run < (Smoke() ? 1 : 3); ++run) {
    if (RunProcess({game, "--headless", "--autoplay", "--plays", "20", "--seed", "1", "--stats", "--data-dir",
                    TempDir()},
                   err) < 0)
      continue;
    FILE* f = std::fopen(err.c_str(), "r");
    if (!f) continue;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f))
      if (std::strncmp(buf, "stats:", 6) == 0) line = buf;
    std::fclose(f);
    double sim = 0, wall = 0, p99 = 0;
    if (const char* at = std::strstr(line.c_str(), "sim_s=")) sim = std::atof(at + 6);
    if (const char* at = std::strstr(line.c_str(), "wall_s=")) wall = std::atof(at + 7);
    if (const char* at = std::strstr(line.c_str(), "frame_ms_p99=")) p99 = std::atof(at + 13);
    if (wall > 0) speeds.push_back(sim / wall);
    p99s.push_back(p99);
  }
  if (speeds.empty()) {
    table.Add({"3. fizzwhirl --autoplay --plays 20: sim_s / wall_s", "n/a", ">= 100", false,
               "the game did not run"});
    return;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const double speed = Median(speeds), p99 = Median(p99s);
  table.Add({"3. fizzwhirl --autoplay --plays 20: sim_s / wall_s", Fixed(speed, 0), ">= 100", speed >= 100,
             "median of " + std::to_string(speeds.size()) + " runs; the last said `" + line + "`", true});
  table.Add({"3. fizzwhirl --autoplay --plays 20: frame_ms_p99", Fixed(p99, 3) + " ms", "< 4 ms", p99 < 4, "",
             true});
}

const int kFigure3 = RegisterFigure(3, "play", PlaySpeed);
const int kFigure3Chain = RegisterFigure(3, "play", ReplayOfAChainLevel);
const int kFigure3App = RegisterFigure(3, "app", AppStats);
const int kFigure4 = RegisterFigure(4, "alloc", AllocationsPerTap);
const int kFigure4Level = RegisterFigure(4, "alloc", AllocationsPerLevel);
const int kFigure6 = RegisterFigure(6, "startup", StartUp);

}  // namespace
}  // namespace fw::bench
