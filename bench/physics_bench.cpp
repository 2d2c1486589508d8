// What the physics layer costs on top of Box2D: 150 bubbles in a box 10 wide, stepped by a bare
// b2World and by Physics::Step (node sync, write-back, event delivery) with the same bodies.
// The "ratio" counter is our time over the bare time, measured side by side in one loop.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {
namespace {

constexpr int kBubbles = 150;
constexpr float kRadius = 0.45f;
constexpr float kHalfWidth = 5;
constexpr float kWallHeight = 30;
constexpr float kThickness = 1;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kSettleSteps = 1800;
constexpr int kActiveSteps = 240;  // the first four seconds of the drop: everything awake

Vec2 BubbleStart(int i) {
  const int col = i % 10, row = i / 10;
  return {-4.4f + col * 0.98f + (row % 2) * 0.02f, 1.0f + row * 1.0f};
}

struct Wall {
  Vec2 center, size;
};
constexpr Wall kWalls[] = {
    {{0, -kThickness / 2}, {2 * kHalfWidth + 2 * kThickness, kThickness}},
    {{-kHalfWidth - kThickness / 2, kWallHeight / 2}, {kThickness, kWallHeight}},
    {{kHalfWidth + kThickness / 2, kWallHeight / 2}, {kThickness, kWallHeight}},
};

// The same scene straight on Box2D, with the settings our components default to.
std::unique_ptr<b2World> MakeRaw() {
  auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  b2BodyDef boxDef;
  b2Body* box = world->CreateBody(&boxDef);
  for (const Wall& w : kWalls) {
    b2PolygonShape shape;
    shape.SetAsBox(w.size.x / 2, w.size.y / 2, b2Vec2(w.center.x, w.center.y), 0);
    b2FixtureDef f;
    f.shape = &shape;
    f.friction = 0.2f;
    f.restitution = 0.05f;
    box->CreateFixture(&f);
  }
  for (int i = 0; i < kBubbles; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = b2Vec2(BubbleStart(i).x, BubbleStart(i).y);
    def.angularDamping = 0.05f;
    b2Body* b = world->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = kRadius;
    b2FixtureDef f;
    f.shape = &shape;
    f.density = 1;
    f.friction = 0.2f;
    f.restitution = 0.05f;
    b->CreateFixture(&f);
  }
  return world;
}

void MakeOurs() {
  World::Get().Reset();
  Physics::Reset();
  SceneObject& box = World::Get().Create("box");
  for (const Wall& w : kWalls) Collider::Box(box, w.size, w.center);
  SceneObject& heap = World::Get().Create("heap");
  for (int i = 0; i < kBubbles; ++i) {
    SceneObject& b = World::Get().Create("bubble", &heap);
    b.SetPosition(Vec3(BubbleStart(i)));
    b.Add<RigidBody>();
    Collider::Circle(b, kRadius);
  }
}

void StepRaw(b2World& w) { w.Step(kDt, 8, 3); }
void StepOurs() {
  Physics::Step(kDt);
  World::Get().FreeDestroyed();
}

int AwakeRaw(b2World& w) {
  int n = 0;
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody && b->IsAwake()) ++n;
  return n;
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, double raw, double ours, int64_t steps) {
  state.counters["raw_us"] = raw * 1e6 / static_cast<double>(steps);
  state.counters["ours_us"] = ours * 1e6 / static_cast<double>(steps);
  state.counters["ratio"] = ours / raw;
}

// A settled heap: mostly asleep, as between taps.
void BM_StepSettled(benchmark::State& state) {
  auto raw = MakeRaw();
  MakeOurs();
  for (int i = 0; i < kSettleSteps; ++i) {
    StepRaw(*raw);
    StepOurs();
  }
  state.counters["awake_raw"] = AwakeRaw(*raw);
  state.counters["awake_ours"] = Physics::AwakeBodyCount();
  double rawSeconds = 0, oursSeconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    StepRaw(*raw);
    const auto t1 = Clock::now();
    StepOurs();
    const auto t2 = Clock::now();
    rawSeconds += std::chrono::duration<double>(t1 - t0).count();
    oursSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++steps;
  }
  Report(state, rawSeconds, oursSeconds, steps);
}
BENCHMARK(BM_StepSettled);

// The drop: every bubble awake and in contact with its neighbours.
void BM_StepFalling(benchmark::State& state) {
  double rawSeconds = 0, oursSeconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto raw = MakeRaw();
    MakeOurs();
    state.ResumeTiming();
    for (int i = 0; i < kActiveSteps; ++i) {
      const auto t0 = Clock::now();
      StepRaw(*raw);
      const auto t1 = Clock::now();
      StepOurs();
      const auto t2 = Clock::now();
      rawSeconds += std::chrono::duration<double>(t1 - t0).count();
      oursSeconds += std::chrono::duration<double>(t2 - t1).count();
      ++steps;
    }
  }
  Report(state, rawSeconds, oursSeconds, steps);
}
BENCHMARK(BM_StepFalling)->Unit(benchmark::kMillisecond);

// Queries the game makes when a bubble is tapped.
void BM_OverlapCircle(benchmark::State& state) {
  MakeOurs();
  for (int i = 0; i < kSettleSteps; ++i) StepOurs();
  std::vector<Collider*> hits;
  for (auto _ : state) {
    Physics::OverlapCircle({0, 2}, 0.75f, ~LayerMask{0}, hits);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_OverlapCircle);

}  // namespace
}  // namespace fw
