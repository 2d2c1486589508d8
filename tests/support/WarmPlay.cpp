/*
 * Plays the built scene by itself and counts the heap allocations the game makes, leaving out
 * those spent on choosing a tap. CountWarmTaps first taps until the game stops making scene
 * objects and then measures single taps, while CountLevelToGameOver measures one level from the
 * PLAY click to its end panel. Both pick bubbles with NextTap and switch the process-wide watching
 * and tracing off when done. PlayAgain loads a level anew for another run. The scene must be built
 * before any of this is called.
 */
#include "support/WarmPlay.h"

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/Goal.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "progress/LevelChoice.h"
#include "support/AllocationCounter.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

// The next object id: every scene object made takes one.
int NextId() {
  // The probe takes an id as well, so two calls with nothing made in between differ by exactly
  // one.
  SceneObject& probe = World::Get().Create("probe");
  const int id = probe.Id();
  World::Get().Destroy(probe);
  return id;
}

// NextTap, with what it allocated added to `driver` instead of the count (and to no trace).
Bubble* NextTapApart(long& driver, bool tracing) {
  TraceAllocations(false);
  const long before = AllocationCount();
  Bubble* b = NextTap();
  driver += AllocationCount() - before;
  TraceAllocations(tracing);
  return b;
}

void QueueTapOn(const Bubble& b) {
  Pointer::QueueTap(Camera::Main()->WorldToScreen(b.Object().Position().xy()));
}

}  // namespace

// An explosive goes before any group. Otherwise the largest group of two or more wins, the first
// one on a tie: of sizes 3, 5 and 5 it takes the second. Null means there is nothing to tap.
Bubble* NextTap() {
  std::vector<BubbleController::Group> groups;
  std::vector<Bubble*> explosives;
  BuiltScene().game->bubbleController->FindGroups(groups, &explosives);
  if (!explosives.empty()) return explosives.front();
  const BubbleController::Group* best = nullptr;
  for (const auto& g : groups)
    if (g.size >= 2 && (!best || g.size > best->size)) best = &g;
  return best ? best->tapped : nullptr;
}

TapCounts CountWarmTaps(int taps, int framesAfter) {
  // Warming alone may take 800 taps, so moves and goals are set far higher to keep the level from
  // ending during the count.
  BuiltScene().game->play.movesLeft = 100000;
  for (const auto& goal : BuiltScene().levels->CurrentLevel()->GetGoals()) goal->score = 100000;
  TapCounts counts;
  // A tap as a player makes it: through the pointer, the press read in the next frame.
  auto tapAndFollow = [&](long* inTap, long* after) {
    long driver = 0;
    Bubble* b = NextTapApart(driver, false);
    if (!b) return false;
    QueueTapOn(*b);
    TraceAllocations(inTap != nullptr);
    // Read after the tap is chosen and queued, so neither counts. The reading t1 then parts the
    // frame that handles the tap from the frames that follow it.
    const long t0 = AllocationCount();
    Engine::StepFrame();
    const long t1 = AllocationCount();
    for (int f = 0; f < framesAfter; ++f) Engine::StepFrame();
    TraceAllocations(false);
    if (inTap) *inTap += t1 - t0;
    if (after) *after += AllocationCount() - t1;
    return true;
  };
  // Counts taps in a row that made no object; one that makes any starts it over. With taps = 3 and
  // 0, 0, 2, 0, 0, 0 objects made, quiet runs 1, 2, 0, 1, 2, 3 and warming ends at 6. At 800 taps
  // the measuring starts regardless.
  int quiet = 0;
  for (; quiet < taps && counts.warming < 800; ++counts.warming) {
    const int before = NextId();
    if (!tapAndFollow(nullptr, nullptr)) break;
    quiet = NextId() == before + 1 ? quiet + 1 : 0;
  }
  // Box2DStackAllocationCount only grows while watching is on, hence the difference from a reading
  // taken here.
  WatchAllocations(true);
  const long box2dBefore = Box2DStackAllocationCount();
  for (int i = 0; i < taps; ++i) {
    const int before = NextId();
    long tap = 0, rest = 0;
    if (!tapAndFollow(&tap, &rest)) break;
    counts.inTaps += tap;
    counts.after += rest;
    counts.allocations.push_back(tap + rest);
    // Less one for the closing probe: ids 200 before and 203 after mean two objects.
    counts.objects.push_back(NextId() - before - 1);
  }
  counts.box2dStack = Box2DStackAllocationCount() - box2dBefore;
  WatchAllocations(false);
  return counts;
}

LevelCounts CountLevelToGameOver(int panelFrames, int maxFrames) {
  constexpr float kMaxWait = 3.0f;  // taps even if the heap never quite settles
  LevelCounts counts;
  long driver = 0;
  TraceAllocations(true);
  WatchAllocations(true);
  const long start = AllocationCount(), box2dBefore = Box2DStackAllocationCount();
  GameManager* gm = BuiltScene().game;
  GameUIController* hud = gm->gameUIController;
  hud->playButton->Click();
  float waited = 0;
  // Stays -1 until the panel shows, then counts from 0. With panelFrames = 2, three frames are
  // stepped from the moment it is seen.
  int panel = -1;
  bool decided = false;
  long beforeFrame = 0;  // the count as the last frame began
  for (; counts.frames < maxFrames && panel < panelFrames; ++counts.frames) {
    if (!decided && gm->IsFinished()) {
      decided = true;
      // The end is noticed one pass after the frame that brought it, so the count from before that
      // frame is taken and the deciding frame is left out.
      counts.untilDecided = beforeFrame;
    }
    if (panel >= 0) {
      ++panel;
    } else if (hud->IsGameOverShown()) {
      counts.reachedGameOver = true;
      panel = 0;
    } else if (!gm->isGameCompleted && gm->inputManager->IsActive() &&
               (gm->bubbleController->IsSettled() || waited >= kMaxWait)) {
      if (Bubble* b = NextTapApart(driver, true)) QueueTapOn(*b);
      // Reset even when no bubble was found, so on an unsettled board the next try waits the full
      // time again.
      waited = 0;
    }
    beforeFrame = AllocationCount() - start - driver;
    Engine::StepFrame();
    waited += Time::deltaTime;
  }
  counts.allocations = AllocationCount() - start - driver;
  counts.box2dStack = Box2DStackAllocationCount() - box2dBefore;
  WatchAllocations(false);
  TraceAllocations(false);
  return counts;
}

bool PlayAgain(int level, int maxFrames) {
  // By the id of its object: a new manager may well take the memory of the old one.
  const int before = BuiltScene().game->Object().Id();
  // The pointer is tested first, since there may be no game while the scene is being replaced.
  auto reloaded = [before] { return BuiltScene().game && BuiltScene().game->Object().Id() != before; };
  // The choice has to be in place before the click that starts the reload.
  LevelChoice::Choose(level);
  BuiltScene().game->gameUIController->playButton->Click();
  for (int i = 0; i < maxFrames && !reloaded(); ++i) Engine::StepFrame();
  // False when maxFrames passed without a new manager; otherwise one more frame runs on the new
  // scene.
  if (!reloaded()) return false;
  Engine::StepFrame();
  return true;
}

}  // namespace fw
