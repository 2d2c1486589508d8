// Figures of one frame: a quiet frame against a bare Box2D step of the same bodies, the worst
// moment of play against a quiet frame, and drawing against simulating.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "BenchGame.h"
#include "Figures.h"
#include "RawWorld.h"
#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/PhysicsProbe.h"
#include "platform/Render.h"
#include "platform/SdlRenderer.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"

namespace fw::bench {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kVelocityIterations = 8, kPositionIterations = 3;  // what the game's layer uses

int AwakeBodies(b2World& w) {
  int n = 0;
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody && b->IsEnabled() && b->IsAwake()) ++n;
  return n;
}

// The fullest level, played past its start and left until its heap has come to rest.
void SettledFullestBoard(PlayRecording* recording = nullptr) {
  if (recording) recording->Start();
  StartLevel(FullestLevel());
  SettleBoard();
  for (int i = 0; i < 600; ++i) Engine::StepFrame();
  if (recording) recording->Stop();
}

// ---- 1. a quiet frame against a bare step ----

void FrameAgainstRawStep(FigureTable& table) {
  // A bare world that has been through what the game's world has: the same bodies made,
  // poured and settled by Box2D alone.
  PlayRecording recording;
  SettledFullestBoard(&recording);
  RawReplay replay(recording);
  while (replay.Step()) {}
  b2World& ours = *GameWorld();
  // A fresh copy of the bodies as they lie.
  auto copy = CopyWorld(ours);
  for (int i = 0; i < 600; ++i) copy->Step(kDt, kVelocityIterations, kPositionIterations);
  auto bare = [](b2World& w) { return [&w] { w.Step(kDt, kVelocityIterations, kPositionIterations); }; };
  auto frame = [] { Engine::StepFrame(); };
  // The game's own world stepped bare: the same bodies and contacts in the same memory. At
  // rest nothing moves, so the game does not notice the extra steps.
  const Paired own = Interleave(41, 60, frame, bare(ours));
  const Paired fresh = Interleave(41, 60, frame, bare(*copy));
  const Paired played = Interleave(41, 60, bare(replay.World()), bare(*copy));
  constexpr double kBudget = 1.05;  // what the layer and the game may add to a step Box2D must take
  const std::string board =
      "level " + std::to_string(FullestLevel()) + ", " + std::to_string(ours.GetBodyCount()) + " bodies (" +
      std::to_string(AwakeBodies(ours)) + " awake), " + std::to_string(ours.GetContactCount()) + " contacts";
  const std::string copied =
      std::to_string(copy->GetContactCount()) + " contacts, " + std::to_string(AwakeBodies(*copy)) + " awake";
  // At rest the layer leaves Box2D alone, so the figures above are mostly the game's own
  // frame. With every body kept awake the step cannot be left out, and the difference is what
  // the layer and the game add to a step Box2D must take.
  auto keepAwake = [](b2World& w, bool awake) {
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
      if (b->GetType() == b2_staticBody) continue;
      b->SetSleepingAllowed(!awake);
      b->SetAwake(true);
    }
  };
  keepAwake(ours, true);
  for (const Ref<Bubble>& ref : BuiltScene().pool->Bubbles())
    if (Bubble* b = ref.Get())
      b->bubbleRigidbody->WakeUp();  // tells the layer, which did not see the native calls
  // The baseline for a step Box2D must take is the world Box2D alone played through the same
  // level start: the same bodies and fixtures made and destroyed in the same order, its
  // contacts made and ended all through a pour as the game's were, so its memory is laid out
  // as a played world's is. A fresh copy lays its contacts out in the order Box2D walks them
  // and steps faster than any world that has been played in, the game's or Box2D's own. The
  // replayed bodies are put where the game's lie (where the replay, on the game's course, has
  // them already), kept awake as the game's are, and stepped once so that their contacts are
  // those of the poses they now have.
  b2World& replayed = replay.World();
  const int unmatched = replay.MatchGame(ours);
  replayed.Step(kDt, kVelocityIterations, kPositionIterations);
  const Paired awake = Interleave(41, 60, frame, bare(replayed));
  const int awakeBodies = AwakeBodies(ours), awakeCopy = AwakeBodies(replayed);
  const std::string awakeContacts = std::to_string(ours.GetContactCount()) + " contacts against " +
                                    std::to_string(replayed.GetContactCount());
  // The split of the row: Box2D's step of the game's own world against the played copy's (what
  // is left of the worlds' difference), and the frame against that step (the game's part).
  // Stepped bare last, as the game's nodes lag its bodies until the next frame.
  const Paired ownAwake = Interleave(Smoke() ? 3 : 21, 60, bare(ours), bare(replayed));
  keepAwake(ours, false);
  // The budget is on the awake row alone: at rest the layer leaves Box2D's step out, so the two
  // settled rows time mostly a step that is skipped, and are printed for what they show.
  table.Add({"1. frame / bare step of the game's own world (settled board)", Fixed(own.ratio), "",
             std::nullopt, board + "; frame " + Micros(own.a) + ", bare step " + Micros(own.b)});
  table.Add({"1. frame / step of a fresh copy of the bodies (settled board)", Fixed(fresh.ratio), "",
             std::nullopt,
             "frame " + Micros(fresh.a) + ", copy " + Micros(fresh.b) + " (" + copied +
                 "). A bare world replayed through the same " + "level start steps at " +
                 Fixed(played.ratio) + " times the copy (" + Micros(played.a) +
                 "): the contacts of a world that has been played in lie scattered in memory, a new copy's "
                 "in order"});
  table.Add(
      {"1. frame / step of the played copy, every body kept awake", Fixed(awake.ratio),
       "<= " + Fixed(kBudget), awake.ratio <= kBudget,
       std::to_string(awakeBodies) + " bodies awake, " + awakeContacts + "; frame " + Micros(awake.a) +
           ", the replayed world put where the game's bodies lie " + Micros(awake.b) +
           "; Box2D's step of the game's own world / the played copy's " + Fixed(ownAwake.ratio) + " (" +
           Micros(ownAwake.a) + " against " + Micros(ownAwake.b) + ")" +
           ". At rest the layer leaves Box2D's step out (nothing in it can move), which is why the frame " +
           "above costs less than a bare step"});
  // The replayed copy is the game's world: the same bodies, each matched, all of them awake on
  // both sides.
  const bool sameBodies = ours.GetBodyCount() == replayed.GetBodyCount() && unmatched == 0 &&
                          awakeBodies == awakeCopy && awakeBodies > 0;
  table.Add({"1. awake frame and played copy: the same bodies, all awake", sameBodies ? "yes" : "no", "yes",
             sameBodies,
             "bodies " + std::to_string(ours.GetBodyCount()) + " / " +
                 std::to_string(replayed.GetBodyCount()) + " (unmatched " + std::to_string(unmatched) +
                 "), awake " + std::to_string(awakeBodies) + " / " + std::to_string(awakeCopy),
             false, true});
}

// ---- 2. the worst moment against a quiet frame ----

// Box2D's own share of the frames: the time inside b2World::Step.
Clock::time_point gStepStart;
double gBox2dSeconds = 0;
void TimeBox2d(b2World*, bool afterStep) {
  if (!afterStep)
    gStepStart = Clock::now();
  else
    gBox2dSeconds += SecondsSince(gStepStart);
}

struct Moment {
  std::vector<double> frames;  // seconds of each frame from the trigger on
  double physics = 0;          // of which in the physics step
  double box2d = 0;            // of which inside Box2D's own step
  int blasts = 0, flights = 0, chainPieces = 0;
};

Bubble* NearestBubble(Vec2 to) {
  Bubble* best = nullptr;
  float bestD = 1e9f;
  for (const Ref<Bubble>& ref : BuiltScene().pool->Bubbles()) {
    Bubble* b = ref.Get();
    if (!b || !b->bubbleCollider->Enabled()) continue;
    const float d = Distance(b->Object().Position().xy(), to);
    if (d < bestD) {
      bestD = d;
      best = b;
    }
  }
  return best;
}

// Eight explosive bubbles in two rows across the heap, held still: the first one's blast
// reaches the seven others, which go off together a second later. At that moment a chain
// bursts and twenty bubbles set off towards their goal.
Moment WorstMoment() {
  BubbleController* bc = BuiltScene().game->bubbleController;
  PoolingManager* pool = BuiltScene().pool;
  LevelManager* lm = BuiltScene().levels;
  // The heap's middle height.
  std::vector<float> ys;
  for (const Ref<Bubble>& ref : pool->Bubbles())
    if (Bubble* b = ref.Get()) ys.push_back(b->Object().Position().y);
  std::sort(ys.begin(), ys.end());
  const float midY = ys.empty() ? 0.f : ys[ys.size() / 2];
  const float rows[2] = {midY + 0.65f, midY - 0.65f};
  const float cols[4] = {-1.95f, -0.65f, 0.65f, 1.95f};
  std::vector<ExplosiveBubble*> explosives;
  for (float y : rows)
    for (float x : cols) {
      const Vec2 at{x, y};
      if (Bubble* b = NearestBubble(at)) pool->AddBubbleIntoPool(b);
      bc->explosiveBubblePosiiton = at;
      ExplosiveBubble* e = pool->GetExplosiveBubbleFromPool(explosives.empty() ? 10 : 4);
      e->Object().SetParent(bc->bubblesParent, true);
      e->bubbleRigidbody->SetKinematic(true);
      explosives.push_back(e);
    }
  Engine::StepFrame();
  bc->CheckBubble(explosives.front(), false);
  // The first blast (after its blink), then the chain's delay.
  const int chainFrames =
      static_cast<int>((2 * BubbleController::kBlinkSeconds + ExplosiveBubble::kChainDelaySeconds) * 60);
  for (int i = 0; i < chainFrames - 1; ++i) Engine::StepFrame();

  Moment m;
  // The chain bursts.
  if (Map* map = lm->GetMap(lm->CurrentMapIndex()); map && !map->GetChains().empty()) {
    Chain* chain = map->GetChains().front();
    m.chainPieces = static_cast<int>(chain->pieces.size());
    chain->Unlock();
  }
  // Twenty bubbles set off to the goal the level counts.
  const LevelData* level = lm->CurrentLevel();
  const GoalType goal =
      level && !level->GetGoals().empty() ? level->GetGoals().front()->type : GoalType::Blue;
  std::vector<Bubble*> launch;
  for (const Ref<Bubble>& ref : pool->Bubbles())
    if (Bubble* b = ref.Get(); b && b->bubbleCollider->Enabled() && launch.size() < 20) launch.push_back(b);
  for (Bubble* b : launch) {
    b->SetType(GameManager::GetBubbleTypeFromGoalType(goal));
    b->Pop(true);
    bc->CreateRandomBubble();
    ++m.flights;
  }
  const size_t explosivesBefore = pool->ExplosiveBubbles().size();
  // The frames of the moment: the seven blasts, the burst, the flights landing.
  gBox2dSeconds = 0;
  for (int i = 0; i < 60; ++i) {
    const auto t0 = Clock::now();
    Engine::StepFrame();
    m.frames.push_back(SecondsSince(t0));
    m.physics += Engine::Stats().physicsSeconds;
  }
  m.box2d = gBox2dSeconds;
  m.blasts =
      1 + static_cast<int>(explosivesBefore - std::min(explosivesBefore, pool->ExplosiveBubbles().size()));
  return m;
}

void WorstMomentAgainstQuiet(FigureTable& table) {
  const int level = FullestLevelWithChain();
  constexpr int kQuietFrames = 120;
  // The moment is played several times from the same start; the quiet frames are the board's
  // just before it, in the same run. Box2D's own step is timed apart, to tell what the game
  // adds from what the physics of the moment costs by itself.
  std::vector<double> ratios, worstFrames, quietMeans, momentMeans, box2dRatios, gameRatios;
  Moment last;
  PhysicsProbe::SetStepObserver(&TimeBox2d);
  for (int run = 0; run < (Smoke() ? 1 : 5); ++run) {
    StartLevel(level);
    SettleBoard();
    for (int i = 0; i < 300; ++i) Engine::StepFrame();
    std::vector<double> quiet;
    gBox2dSeconds = 0;
    for (int i = 0; i < kQuietFrames; ++i) {
      const auto t0 = Clock::now();
      Engine::StepFrame();
      quiet.push_back(SecondsSince(t0));
    }
    const double quietBox2d = gBox2dSeconds / kQuietFrames;
    const double quietMean = std::accumulate(quiet.begin(), quiet.end(), 0.0) / kQuietFrames;
    last = WorstMoment();
    const double n = static_cast<double>(last.frames.size());
    const double moment = std::accumulate(last.frames.begin(), last.frames.end(), 0.0) / n;
    const double q = Median(quiet);
    quietMeans.push_back(q);
    momentMeans.push_back(moment);
    worstFrames.push_back(*std::max_element(last.frames.begin(), last.frames.end()));
    ratios.push_back(moment / q);
    box2dRatios.push_back(last.box2d / n / quietBox2d);
    gameRatios.push_back((moment - last.box2d / n) / (quietMean - quietBox2d));
  }
  PhysicsProbe::SetStepObserver(nullptr);
  const double ratio = Median(ratios);
  constexpr double kBudget = 2.0;
  table.Add(
      {"2. worst moment / quiet frame", Fixed(ratio), "<= " + Fixed(kBudget), ratio <= kBudget,
       "level " + std::to_string(level) + ": " + std::to_string(last.blasts) + " explosive bubbles go off (" +
           std::to_string(last.blasts - 1) + " together, set off by the first), a chain of " +
           std::to_string(last.chainPieces) + " pieces bursts, " + std::to_string(last.flights) +
           " bubbles fly to their goal; the moment's first second " + Micros(Median(momentMeans)) +
           " a frame (worst single frame " + Micros(Median(worstFrames)) + "), quiet frame " +
           Micros(Median(quietMeans)) + ". Box2D's own step, moment / quiet: " + Fixed(Median(box2dRatios)) +
           "; the rest of the frame (the game and the physics layer), moment / quiet: " +
           Fixed(Median(gameRatios))});
}

// ---- 5. drawing ----

void DrawingAgainstFrame(FigureTable& table) {
  SettledFullestBoard();
  auto renderer = CreateOffscreenRenderer(540, 960, FIZZ_BUILD_ASSETS);
  if (!renderer) {
    table.Add(
        {"5. software drawing of a 540x960 frame / frame", "n/a", "", std::nullopt, "no offscreen renderer"});
    return;
  }
  renderer->DrawFrame();  // fonts and sprite textures are made on first use
  const Paired p = Interleave(
      21, 5, [&] { renderer->DrawFrame(); }, [] { Engine::StepFrame(); });
  const std::string shot = TempDir() + "/shot.png";
  std::vector<double> shots;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = Clock::now();
    (void)renderer->Screenshot(shot);
    shots.push_back(SecondsSince(t0));
  }
  table.Add({"5. software drawing of a 540x960 frame / frame", Fixed(p.ratio, 0), "", std::nullopt,
             "drawing " + Fixed(p.a * 1e3) + " ms, the settled frame of figure 1 " + Micros(p.b) +
                 " (taken right after a drawing, so with its caches cold; the game draws only for a " +
                 "screenshot when headless)"});
  table.Add({"5. screenshot (draw and write the PNG)", Fixed(Median(shots) * 1e3, 1) + " ms", "",
             std::nullopt, ""});
}

const int kFigure1 = RegisterFigure(1, "frame", FrameAgainstRawStep);
const int kFigure2 = RegisterFigure(2, "worst", WorstMomentAgainstQuiet);
const int kFigure5 = RegisterFigure(5, "draw", DrawingAgainstFrame);

}  // namespace
}  // namespace fw::bench
