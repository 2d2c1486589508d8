// Figures of one frame: a quiet frame against a bare Box2D step of the same bodies, the worst
// moment of play against a quiet frame, and drawing against simulating.
#include <algorithm>
#include <cstdio>

#include "BenchGame.h"
#include "Figures.h"
#include "RawWorld.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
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
void SettledFullestBoard() {
  StartLevel(FullestLevel());
  SettleBoard();
  for (int i = 0; i < 600; ++i) Engine::StepFrame();
}

// ---- 1. a quiet frame against a bare step ----

void FrameAgainstRawStep(FigureTable& table) {
  SettledFullestBoard();
  b2World& ours = *GameWorld();
  auto raw = CopyWorld(ours);
  // A fresh copy has no contacts yet: let it find them and fall asleep as the game's did.
  for (int i = 0; i < 600; ++i) raw->Step(kDt, kVelocityIterations, kPositionIterations);
  const Paired p = Interleave(
      41, 60, [] { Engine::StepFrame(); }, [&] { raw->Step(kDt, kVelocityIterations, kPositionIterations); });
  constexpr double kBudget = 1.3;
  table.Add({"1. frame / raw physics step (settled board)", Fixed(p.ratio), "<= " + Fixed(kBudget, 1), p.ratio <= kBudget,
             "level " + std::to_string(FullestLevel()) + ", " + std::to_string(ours.GetBodyCount()) + " bodies (" +
                 std::to_string(AwakeBodies(ours)) + " awake; raw copy " + std::to_string(AwakeBodies(*raw)) +
                 " awake), " + std::to_string(ours.GetContactCount()) + " contacts; frame " + Micros(p.a) +
                 ", raw step " + Micros(p.b)});
}

// ---- 2. the worst moment against a quiet frame ----

struct Moment {
  std::vector<double> frames;  // seconds of each frame from the trigger on
  int blasts = 0, flights = 0, chainPieces = 0;
};

Bubble* NearestBubble(Vec2 to) {
  Bubble* best = nullptr;
  float bestD = 1e9f;
  for (const Ref<Bubble>& ref : PoolingManager::Instance->bubbles) {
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
  BubbleController* bc = GameManager::Instance->bubbleController;
  PoolingManager* pool = PoolingManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  // The heap's middle height.
  std::vector<float> ys;
  for (const Ref<Bubble>& ref : pool->bubbles)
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
  const int chainFrames = static_cast<int>((2 * BubbleController::kBlinkSeconds + ExplosiveBubble::kChainDelaySeconds) * 60);
  for (int i = 0; i < chainFrames - 1; ++i) Engine::StepFrame();

  Moment m;
  // The chain bursts.
  if (Map* map = lm->GetMap(lm->CurrentMapIndex()); map && !map->GetChains().empty()) {
    Chain* chain = map->GetChains().front();
    m.chainPieces = static_cast<int>(chain->pieces.size());
    chain->Unlock();
  }
  // Twenty bubbles set off to the goal the level counts.
  const LevelData* level = lm->currentLevel.get();
  const GoalType goal = level && !level->GetGoals().empty() ? level->GetGoals().front()->type : GoalType::Blue;
  std::vector<Bubble*> launch;
  for (const Ref<Bubble>& ref : pool->bubbles)
    if (Bubble* b = ref.Get(); b && b->bubbleCollider->Enabled() && launch.size() < 20) launch.push_back(b);
  for (Bubble* b : launch) {
    b->SetType(GameManager::GetBubbleTypeFromGoalType(goal));
    b->Pop(true);
    bc->CreateRandomBubble();
    ++m.flights;
  }
  const size_t explosivesBefore = pool->explosiveBubbles.size();
  // The frames of the moment: the seven blasts, the burst, the flights landing.
  for (int i = 0; i < 60; ++i) {
    const auto t0 = Clock::now();
    Engine::StepFrame();
    m.frames.push_back(SecondsSince(t0));
  }
  m.blasts = 1 + static_cast<int>(explosivesBefore - std::min(explosivesBefore, pool->explosiveBubbles.size()));
  return m;
}

void WorstMomentAgainstQuiet(FigureTable& table) {
  const int level = FullestLevelWithChain();
  // The moment is played several times from the same start; the quiet frames are the board's
  // just before it, in the same run.
  std::vector<double> ratios, worstFrames, quietMeans, momentMeans;
  Moment last;
  for (int run = 0; run < 5; ++run) {
    StartLevel(level);
    SettleBoard();
    for (int i = 0; i < 300; ++i) Engine::StepFrame();
    std::vector<double> quiet;
    for (int i = 0; i < 120; ++i) {
      const auto t0 = Clock::now();
      Engine::StepFrame();
      quiet.push_back(SecondsSince(t0));
    }
    last = WorstMoment();
    double sum = 0;
    for (double f : last.frames) sum += f;
    const double moment = sum / static_cast<double>(last.frames.size());
    const double q = Median(quiet);
    quietMeans.push_back(q);
    momentMeans.push_back(moment);
    worstFrames.push_back(*std::max_element(last.frames.begin(), last.frames.end()));
    ratios.push_back(moment / q);
  }
  const double ratio = Median(ratios);
  constexpr double kBudget = 2.0;
  table.Add({"2. worst moment / quiet frame", Fixed(ratio), "<= " + Fixed(kBudget, 1), ratio <= kBudget,
             "level " + std::to_string(level) + ": " + std::to_string(last.blasts) + " explosive bubbles go off (" +
                 std::to_string(last.blasts - 1) + " together, set off by the first), a chain of " +
                 std::to_string(last.chainPieces) + " pieces bursts, " + std::to_string(last.flights) +
                 " bubbles fly to their goal; the moment's first second " + Micros(Median(momentMeans)) +
                 " a frame (worst single frame " + Micros(Median(worstFrames)) + "), quiet frame " +
                 Micros(Median(quietMeans))});
}

// ---- 5. drawing ----

void DrawingAgainstFrame(FigureTable& table) {
  SettledFullestBoard();
  auto renderer = CreateOffscreenRenderer(540, 960, FIZZ_BUILD_ASSETS);
  if (!renderer) {
    table.Add({"5. software drawing of a 540x960 frame / frame", "n/a", "", std::nullopt, "no offscreen renderer"});
    return;
  }
  renderer->DrawFrame();  // fonts and sprite textures are made on first use
  const Paired p = Interleave(21, 5, [&] { renderer->DrawFrame(); }, [] { Engine::StepFrame(); });
  const std::string shot = TempDir() + "/shot.png";
  std::vector<double> shots;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = Clock::now();
    std::string error;
    renderer->Screenshot(shot, &error);
    shots.push_back(SecondsSince(t0));
  }
  table.Add({"5. software drawing of a 540x960 frame / frame", Fixed(p.ratio, 0), "", std::nullopt,
             "drawing " + Fixed(p.a * 1e3) + " ms, the settled frame of figure 1 " + Micros(p.b) +
                 " (the game draws only for a screenshot when headless)"});
  table.Add({"5. screenshot (draw and write the PNG)", Fixed(Median(shots) * 1e3, 1) + " ms", "", std::nullopt, ""});
}

const int kFigure1 = RegisterFigure(1, "frame", FrameAgainstRawStep);
const int kFigure2 = RegisterFigure(2, "worst", WorstMomentAgainstQuiet);
const int kFigure5 = RegisterFigure(5, "draw", DrawingAgainstFrame);

}  // namespace
}  // namespace fw::bench
