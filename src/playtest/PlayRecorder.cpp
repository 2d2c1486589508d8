/*
 * Samples the running play on each update into one summary for the whole process, which
 * WriteSummary later writes out as a line of JSON. StartRecorder creates the sampling component on
 * an object that survives scene loads, and the component asks its callback for the current game
 * manager each time. Once a play is finished its figures are frozen until another game manager
 * appears. A summary written earlier holds the latest sample, or the defaults if no play was seen.
 */
#include "playtest/PlayRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "obstacles/DropObject.h"
#include "platform/OutputFile.h"
#include "platform/Time.h"
#include "playtest/Playtest.h"
#include "pool/PoolingManager.h"

namespace fw {
using Json = nlohmann::json;

namespace {

// Kept outside the component so that the static functions can read it without finding the
// recorder's object.
PlaySummary recorded;

// Every goal of the play: the level goals, then each map's, bottom map first.
std::vector<const Goal*> AllGoals(const LevelData& level) {
  std::vector<const Goal*> out;
  for (const auto& g : level.GetGoals()) out.push_back(g.get());
  for (const LevelMapData& m : level.levelMaps)
    for (const auto& g : m.GetGoals()) out.push_back(g.get());
  return out;
}

}  // namespace

const PlaySummary& PlayRecorder::Summary() { return recorded; }

void PlayRecorder::Update() {
  GameManager* gm = scene();
  LevelManager* lm = gm ? gm->levelManager : nullptr;
  if (!gm || !lm || !lm->CurrentLevel() || !gm->inputManager) return;
  const std::vector<const Goal*> goals = AllGoals(*lm->CurrentLevel());
  // Object ids start at 1, so the initial 0 matches no manager and the first one seen counts as a
  // new play.
  if (gm->Object().Id() != playObject) {
    // A new play: its goals still hold their authored scores.
    playObject = gm->Object().Id();
    startTime = Time::time;
    targets.clear();
    for (const Goal* g : goals) targets.push_back(g->score);
    recorded = {};
  }
  // Later changes in the scene, such as counters moving behind the panel, must not alter the final
  // figures.
  if (recorded.finished) return;
  // With FIZZ_DEBUG_DROPS set, the position of each pooled drop goes to stderr on every 30th
  // frame.
  if (const PoolingManager* pool = gm->bubbleController ? gm->bubbleController->pool : nullptr;
      pool && std::getenv("FIZZ_DEBUG_DROPS"))
    for (const auto& d : pool->DropObjects())
      if (DropObject* o = d.Get(); o && (Time::frameCount % 30 == 0))
        std::fprintf(stderr, "t %.2f drop %d at %.2f %.2f\n", Time::time, o->Object().Id(),
                     o->Object().Position().x, o->Object().Position().y);
  double share = 0;
  for (size_t i = 0; i < goals.size() && i < targets.size(); ++i) {
    // A goal authored with 0 to count is met only once it has counted (it is then completed).
    const double target = targets[i];
    // Scores count down: a goal authored at 20 with 5 left gives (20 - 5) / 20 = 0.75. The clamp
    // keeps an overshoot from making up for another goal.
    share += target > 0 ? std::clamp((target - goals[i]->score) / target, 0.0, 1.0)
                        : (goals[i]->IsCompleted() ? 1 : 0);
  }
  // Shares of 0.75 and 1 average to 0.875; a level without goals counts as fully met.
  recorded.goalProgress = goals.empty() ? 1 : share / static_cast<double>(goals.size());
  recorded.movesLeft = gm->inputManager->GetMovesLeft();
  recorded.seconds = Time::time - startTime;
  recorded.reshuffles = SessionStats::Get().reshuffles;
  recorded.won = gm->isGameCompleted;
  recorded.finished = gm->IsFinished();
  recorded.stars = recorded.won && recorded.finished ? gm->starsEarned : 0;
}

void Playtest::StartRecorder(std::function<GameManager*()> scene) {
  SceneObject& obj = World::Get().Create("PlayRecorder");
  obj.Add<PlayRecorder>(std::move(scene));
  obj.KeepAcrossLoads();
}

Result<void> Playtest::WriteSummary(const std::string& path) {
  const PlaySummary& s = recorded;
  const Json j = {{"finished", s.finished},   {"won", s.won},
                  {"movesLeft", s.movesLeft}, {"goalProgress", s.goalProgress},
                  {"seconds", s.seconds},     {"reshuffles", s.reshuffles},
                  {"stars", s.stars}};
  return WriteOutputText(path, j.dump() + "\n");
}

}  // namespace fw
