// The physics layer with the real scene objects and Box2D: resting, layers and queries, events
// after the step, nodes and bodies following each other, resizing, joints, bad shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace fw {
namespace {

// Drives the physics layer through World, SceneObject and the components, and judges it by node
// positions, by queries and by the events a Recorder collects. The fixture starts each test with
// an empty world and three named layers; Ball and Block build the objects and Steps lets time
// pass. World and Physics are global state, so tests that loop over a table of cases reset both
// between rows. A change is followed either by a query at once, to see that it shows without a
// step, or by Steps, to see the motion it leads to.
constexpr float kDt = 1.0f / 60.0f;

// Advances n ticks of 1/60 second, so Steps(120) is two simulated seconds. FreeDestroyed runs
// between the steps and not inside one, after the step has handed out its events.
void Steps(int n) {
  for (int i = 0; i < n; ++i) {
    Physics::Step(kDt);
    World::Get().FreeDestroyed();
  }
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test in the same process may have left. The layers can be defined
    // again after it each time, since defining a known name gives back the same layer.
    Reset();
    Physics::DefineLayer("Bubble");
    Physics::DefineLayer("MergingBubble");
    Physics::DefineLayer("Ground");
  }
  void TearDown() override { Reset(); }
  // Empties the world and then the physics behind it. Tests also call it between table rows, so
  // that no body of one row can touch the next; the defined layers survive it.
  static void Reset() {
    World::Get().Reset();
    Physics::Reset();
  }

  // Makes a falling ball, with the position set before the body and the collider are added. The
  // default radius of 0.45 is built into many expected heights: on a floor whose top is at 0.5 the
  // centre of a resting ball is at 0.95.
  static SceneObject& Ball(Vec2 at, float radius = 0.45f, SceneObject* parent = nullptr) {
    SceneObject& o = World::Get().Create("ball", parent);
    o.SetPosition(Vec3(at));
    o.Add<RigidBody>();
    Collider::Circle(o, radius);
    return o;
  }

  // Adds a collider but no RigidBody, which makes a fixed obstacle: a collider stays static until
  // its object gets a body. Block({0, 0}, {10, 1}) is the usual floor, from x -5 to 5 with its top
  // at y 0.5.
  static SceneObject& Block(Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = World::Get().Create("block", parent);
    o.SetPosition(Vec3(at));
    Collider::Box(o, size);
    return o;
  }
};

// Records what physics tells the object's components, and may act on it.
struct Recorder : Component {
  // Holds raw pointers, which may be followed only while the colliders live. The test that
  // destroys objects from its handlers therefore goes by counts and a handle instead of these
  // records.
  struct Event {
    Collider* self;
    Collider* other;
  };
  std::vector<Event> begins, stays;
  std::function<void(Collider&, Collider&)> onBegin;
  void OnCollisionBegin(Collider& self, Collider& other) override {
    begins.push_back({&self, &other});
    // Comes last: the handler may destroy the other object or make new ones, and nothing of this
    // Recorder is touched once it returns.
    if (onBegin) onBegin(self, other);
  }
  void OnTriggerStay(Collider& self, Collider& other) override { stays.push_back({&self, &other}); }
};

// Three ways of building a ground with its top at y 0.5 must give the same rest. The ball starts
// at 3 and has 240 steps, four seconds, to land, settle and fall asleep.
TEST_F(PhysicsTest, DroppedBallComesToRestOnGround) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> makeGround;
  };
  const Case cases[] = {
      {"box",
       [](SceneObject& g) {
         Collider::Box(g, {10, 1});
       }},
      {"edges",
       [](SceneObject& g) {
         // An open trough: its flat part lies at 0.5, level with the top of the box in the first
         // row, and its two ends go up to 3 far from the ball.
         Collider::Edges(g, {{-5, 3}, {-5, 0.5f}, {5, 0.5f}, {5, 3}});
       }},
      {"polygon",
       [](SceneObject& g) {
         Collider::Polygon(g, {{-5, -0.5f}, {5, -0.5f}, {5, 0.5f}, {-5, 0.5f}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SceneObject& ground = World::Get().Create("ground");
    c.makeGround(ground);
    SceneObject& ball = Ball({0, 3});
    Steps(240);
    EXPECT_NEAR(ball.Position().y, 0.5f + 0.45f, 0.03f);
    EXPECT_NEAR(ball.Position().x, 0, 0.01f);
    EXPECT_LT(ball.Get<RigidBody>()->Velocity().Length(), 0.05f);
    EXPECT_FALSE(ball.Get<RigidBody>()->IsAwake()) << "a settled ball falls asleep";
    EXPECT_EQ(Physics::AwakeBodyCount(), 0);
  }
}

// Puts each mask to all three queries. The overlap queries must list colliders in the order they
// were made, whatever order the mask was put together in: the bubble and ground row names Ground
// first and still expects the disc first. PointPick must give the first of that same list, or null
// when the list is empty.
TEST_F(PhysicsTest, QueriesSeeOnlyTheLayersOfTheirMask) {
  const PhysicsLayer bubble = Physics::Layer("Bubble");
  const PhysicsLayer ground = Physics::Layer("Ground");

  // Three overlapping colliders at the origin, one per layer, made in this order.
  SceneObject& onDefault = Block({0, 0}, {1, 1});
  SceneObject& onBubble = World::Get().Create("disc");
  Collider::Circle(onBubble, 0.45f);
  onBubble.SetLayer(bubble);
  SceneObject& onGround = Block({0, 0}, {1, 1});
  onGround.SetLayer(ground);
  onGround.Get<Collider>()->SetTrigger(true);  // triggers are found too
  Steps(1);

  struct Case {
    const char* name;
    LayerMask mask;
    std::vector<SceneObject*> expected;
  };
  const Case cases[] = {
      {"nothing", 0, {}},
      {"bubble", Physics::MaskOf({"Bubble"}), {&onBubble}},
      {"bubble and ground", Physics::MaskOf({"Ground", "Bubble"}), {&onBubble, &onGround}},
      {"default", Physics::MaskOf({"Default"}), {&onDefault}},
      {"all", ~LayerMask{0}, {&onDefault, &onBubble, &onGround}},
  };
  std::vector<Collider*> hits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SceneObject*> circle, box;
    // hits goes from one query to the next without being cleared here, so each query has to
    // replace the old content and not add to it.
    Physics::OverlapCircle({0.2f, 0.1f}, 0.3f, c.mask, hits);
    for (Collider* h : hits) circle.push_back(&h->Object());
    Physics::OverlapBox({-0.2f, 0}, {0.4f, 0.4f}, c.mask, hits);
    for (Collider* h : hits) box.push_back(&h->Object());
    EXPECT_EQ(circle, c.expected) << "in creation order";
    EXPECT_EQ(box, c.expected);
    Collider* picked = Physics::PointPick({0.1f, 0.1f}, c.mask);
    EXPECT_EQ(picked ? &picked->Object() : nullptr, c.expected.empty() ? nullptr : c.expected.front());
  }
  // Just outside every shape: the fattened boxes Box2D keeps are not mistaken for hits.
  Physics::OverlapCircle({1.1f, 0}, 0.05f, ~LayerMask{0}, hits);
  // The widest shapes end at x 0.5, while the asking circle reaches back only to 1.1 - 0.05 =
  // 1.05.
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(Physics::PointPick({0.6f, 0.6f}, ~LayerMask{0}), nullptr);
}

// The question a reader asks of one collider it knows is answered as the whole query would
// answer it, over every kind of shape and state a query tells apart, on and near the edges.
TEST_F(PhysicsTest, CircleReachesAnswersAsTheOverlapQueryWould) {
  const LayerMask bubbleOnly = Physics::MaskOf({"Bubble"});
  std::vector<Collider*> colliders;
  // Keeps one collider per object, the one Get gives. The comparison further down goes by object,
  // so a hit on another collider of the same object counts as well.
  auto add = [&](SceneObject& o) { colliders.push_back(o.Get<Collider>()); };
  add(Ball({0, 0}, 0.45f));
  add(Ball({0.9f, 0}, 0.45f));    // touching the first
  add(Ball({2.2f, 0.3f}, 0.2f));  // smaller
  add(Block({-2, 0}, {1, 0.5f}));
  SceneObject& edges = World::Get().Create("edges");
  Collider::Edges(edges, {{-3, -2}, {0, -1.5f}, {3, -2}});
  add(edges);
  SceneObject& concave = World::Get().Create("concave");
  concave.SetPosition({0, 2, 0});
  // A U with a base 0.2 high and arms 0.2 wide. Points in its notch lie inside the bounding box
  // but outside the shape, where an answer taken from the box alone would be wrong.
  Collider::Polygon(concave, {{-1, 0}, {1, 0}, {1, 1}, {0.8f, 1}, {0.8f, 0.2f}, {-0.8f, 0.2f}, {-0.8f, 1}, {-1, 1}});
  add(concave);
  SceneObject& trigger = Ball({-0.9f, 0.5f}, 0.3f);
  trigger.Get<Collider>()->SetTrigger(true);
  add(trigger);
  SceneObject& onBubble = Ball({1.5f, 1.2f}, 0.45f);
  onBubble.SetLayer(Physics::Layer("Bubble"));
  add(onBubble);
  SceneObject& off = Ball({-1.5f, 1.2f}, 0.45f);
  off.Get<Collider>()->SetEnabled(false);
  add(off);
  SceneObject& asleep = Ball({3, 1.5f}, 0.45f);
  asleep.SetActive(false);
  add(asleep);
  SceneObject& twice = Block({2.5f, -1}, {0.4f, 0.4f});  // its box off, its circle on
  Collider::Circle(twice, 0.2f, {0.5f, 0});
  // Switches off the box that Get finds first. The object must still be reached through the
  // circle, so an answer that looked at this one collider would miss it.
  twice.Get<Collider>()->SetEnabled(false);
  add(twice);
  SceneObject& parent = World::Get().Create("parent");
  parent.SetPosition({-3, 3, 0});
  parent.SetLocalScale({1.5f, 1.5f, 1});
  // The parent's scale of 1.5 counts for the radius too: 0.3 becomes 0.45 in the world.
  add(Ball({0.4f, 0}, 0.3f, &parent));
  for (SceneObject* o : {&edges, &concave})
    if (RigidBody* rb = o->Get<RigidBody>()) rb->SetGravityScale(0);
  Steps(3);
  // Moved by code since the step: both must see it where it now is, asked first.
  colliders[1]->Object().SetPosition({0.95f, -0.6f, 0});
  // No overlap query comes between the move and this call, so CircleReaches cannot lean on another
  // query having brought the body up to date.
  EXPECT_TRUE(Physics::CircleReaches({0.95f, -0.6f}, 0.01f, ~LayerMask{0}, colliders[1]->Object()));

  int reached = 0, missed = 0;
  std::vector<Collider*> hits;
  // Roughly 160 by 60 points, three radii and two masks are put to 12 objects, close to 700,000
  // comparisons. The ASSERT inside stops at the first disagreement, which keeps one fault from
  // printing thousands of lines.
  for (float x = -4; x <= 4; x += 0.05f)
    for (float y = -2.5f; y <= 3.5f; y += 0.1f)
      for (const float radius : {0.01f, 0.3f, 0.75f})
        for (const LayerMask mask : {~LayerMask{0}, bubbleOnly}) {
          Physics::OverlapCircle({x, y}, radius, mask, hits);
          for (Collider* c : colliders) {
            const bool inQuery = std::any_of(hits.begin(), hits.end(),
                                             [&](Collider* h) { return &h->Object() == &c->Object(); });
            ASSERT_EQ(Physics::CircleReaches({x, y}, radius, mask, c->Object()), inQuery)
                << c->Object().Name() << " at " << c->Object().Position().x << ", "
                << c->Object().Position().y << " from " << x << ", " << y << " r " << radius;
            ++(inQuery ? reached : missed);
          }
        }
  EXPECT_GT(reached, 1000) << "the table must reach colliders as well as miss them";
  EXPECT_GT(missed, reached);
}

// Disabling a collider or switching off its object takes it out of the queries without a step in
// between, and undoing it brings back the same collider.
TEST_F(PhysicsTest, DisabledColliderAndInactiveObjectAreInvisibleToQueries) {
  SceneObject& ball = Ball({0, 0}, 0.5f);
  ball.Get<RigidBody>()->SetGravityScale(0);
  Collider& c = *ball.Get<Collider>();
  std::vector<Collider*> hits;
  const LayerMask all = ~LayerMask{0};

  c.SetEnabled(false);
  Physics::OverlapCircle({0, 0}, 1, all, hits);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(Physics::PointPick({0, 0}, all), nullptr);
  EXPECT_NEAR(c.Bounds().Size().x, 1.0f, 1e-4f) << "bounds come from the node, even while disabled";

  c.SetEnabled(true);
  EXPECT_EQ(Physics::PointPick({0, 0}, all), &c);

  ball.SetActive(false);
  EXPECT_EQ(Physics::PointPick({0, 0}, all), nullptr);
  Steps(30);
  EXPECT_EQ(ball.Position().y, 0) << "an inactive body does not move";
  ball.SetActive(true);
  EXPECT_EQ(Physics::PointPick({0, 0}, all), &c);
}

// A stay is due on each of 50 steps to the zone and the ball alike. Box2D lets resting bodies
// sleep, so the reports must not depend on the ball being awake.
TEST_F(PhysicsTest, TriggerStayReachesBothObjectsOnEveryStepOfTheOverlap) {
  SceneObject& zone = Block({0, 0}, {2, 2});
  Collider& zoneCollider = *zone.Get<Collider>();
  zoneCollider.SetTrigger(true);
  Recorder& zoneEvents = zone.Add<Recorder>();
  SceneObject& ball = Ball({5, 0});
  ball.Get<RigidBody>()->SetGravityScale(0);
  Recorder& ballEvents = ball.Add<Recorder>();

  // The ball waits at x 5 and the zone ends at x 1, so these steps must stay silent.
  Steps(3);
  EXPECT_TRUE(ballEvents.stays.empty());

  // The ball is put straight into the zone, and the first stay is due on the very next step: the
  // loop expects one record after step 1.
  ball.SetPosition({0.5f, 0, 0});
  for (int step = 1; step <= 50; ++step) {  // long enough for the ball to fall asleep inside
    Steps(1);
    ASSERT_EQ(ballEvents.stays.size(), static_cast<size_t>(step)) << "once per step";
    ASSERT_EQ(zoneEvents.stays.size(), static_cast<size_t>(step));
  }
  EXPECT_EQ(ballEvents.stays.back().self, ball.Get<Collider>());
  EXPECT_EQ(ballEvents.stays.back().other, &zoneCollider);
  EXPECT_EQ(zoneEvents.stays.back().self, &zoneCollider);
  EXPECT_TRUE(ballEvents.begins.empty()) << "a trigger gives no collision-begin";

  ball.SetPosition({5, 0, 0});
  // The counts must stand still at 50, so the step in which the overlap is found to be over gives
  // no stay of its own.
  Steps(5);
  EXPECT_EQ(ballEvents.stays.size(), 50u);
  EXPECT_EQ(zoneEvents.stays.size(), 50u);
}

// One landing gives one begin to each of the two objects, with self and other swapped. Restitution
// is 0 on both sides because a bounce would part the contact, and the next landing would count as
// a second begin.
TEST_F(PhysicsTest, CollisionBeginIsDeliveredOncePerContactAfterTheStep) {
  SceneObject& ground = Block({0, 0}, {10, 1});
  ground.Get<Collider>()->SetRestitution(0);
  Recorder& groundEvents = ground.Add<Recorder>();
  SceneObject& ball = Ball({0, 2});
  ball.Get<Collider>()->SetRestitution(0);
  Recorder& ballEvents = ball.Add<Recorder>();
  std::vector<Collider*> seen;
  ballEvents.onBegin = [&](Collider&, Collider&) {
    // After the step: the node already shows where the body is, and queries work.
    const Vec2 body = ball.Get<RigidBody>()->BodyPosition();
    // Compared exactly and not within a tolerance: when the handler runs, the node must already
    // hold the very numbers of the body.
    EXPECT_EQ(ball.Position().x, body.x);
    EXPECT_EQ(ball.Position().y, body.y);
    Physics::OverlapCircle(ball.Position().xy(), 0.5f, ~LayerMask{0}, seen);
  };
  Steps(120);
  ASSERT_EQ(ballEvents.begins.size(), 1u);
  ASSERT_EQ(groundEvents.begins.size(), 1u);
  EXPECT_EQ(ballEvents.begins[0].self, ball.Get<Collider>());
  EXPECT_EQ(ballEvents.begins[0].other, ground.Get<Collider>());
  EXPECT_EQ(groundEvents.begins[0].self, ground.Get<Collider>());
  EXPECT_EQ(groundEvents.begins[0].other, ball.Get<Collider>());
  // Ball and ground: at the touch the ground's top is about 0.45 below the ball's centre, within
  // the query's radius of 0.5.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PhysicsTest, HundredsOfTriggerPairsStayOnlyWhileTheyOverlap) {
  // Enough pairs at once for the table of touching pairs to grow, and pairs parting while
  // others go on: a pair lost from the table would stay on after parting, or not again later.
  Physics::SetGravity({0, 0});
  constexpr int kPairs = 300;
  constexpr int kTimes = 3;
  // Even balls go in before step 1 of a round and come out before step 3; odd balls go in before
  // step 2 and come out before step 4. Each is inside for two steps, which over three rounds makes
  // 6 stays.
  constexpr int kStepsInside = 2;
  std::vector<SceneObject*> balls;
  std::vector<Recorder*> heard;
  // A grid of 20 pairs per row, 3 units apart: pair 21 is at (3, 3). A ball parked 5 above its
  // zone is 1 below the zone two rows up, and 0.45 of ball plus 0.5 of zone leave a gap of only
  // 0.05. Changing the spacing, the sizes or the parking height can make balls meet foreign zones
  // and spoil the counts.
  auto home = [](int i) { return Vec2{static_cast<float>(i % 20) * 3, static_cast<float>(i / 20) * 3}; };
  for (int i = 0; i < kPairs; ++i) {
    Block(home(i), {1, 1}).Get<Collider>()->SetTrigger(true);
    SceneObject& ball = Ball(home(i) + Vec2{0, 5});
    heard.push_back(&ball.Add<Recorder>());
    balls.push_back(&ball);
  }
  Steps(1);
  for (int time = 0; time < kTimes; ++time) {
    // Every other ball goes in first and comes out first, so pairs part while others stay.
    for (int half = 0; half < 2; ++half) {
      for (int i = half; i < kPairs; i += 2) balls[static_cast<size_t>(i)]->SetPosition(Vec3(home(i)));
      Steps(1);
    }
    for (int half = 0; half < 2; ++half) {
      for (int i = half; i < kPairs; i += 2)
        balls[static_cast<size_t>(i)]->SetPosition(Vec3(home(i) + Vec2{0, 5}));
      Steps(1);
    }
  }
  for (int i = 0; i < kPairs; ++i)
    EXPECT_EQ(heard[static_cast<size_t>(i)]->stays.size(), static_cast<size_t>(kTimes * kStepsInside)) << i;
  Physics::SetGravity({0, -9.81f});
}

TEST_F(PhysicsTest, DestroyingAndMakingObjectsWhileEventsAreDeliveredIsSafe) {
  // Three balls land on the ground in the same step. The ground destroys each ball it meets; a
  // ball that is told first destroys the ground and drops a new ball far away instead. Whoever
  // goes first, nobody hears from a destroyed object and every body left has a living object.
  SceneObject& ground = Block({0, 0}, {10, 1});
  // A handle can still be asked after the ground is destroyed, and then tests false; the reference
  // must not be used by then.
  const ObjRef groundRef = ground.Handle();
  int groundCalls = 0, ballCalls = 0;
  ground.Add<Recorder>().onBegin = [&](Collider& self, Collider& other) {
    EXPECT_TRUE(self.Object().IsAlive() && other.Object().IsAlive());
    ++groundCalls;
    World::Get().Destroy(other.Object());
  };
  for (float x : {-2.f, 0.f, 2.f}) {
    Ball({x, 2}).Add<Recorder>().onBegin = [&](Collider& self, Collider& other) {
      EXPECT_TRUE(self.Object().IsAlive() && other.Object().IsAlive());
      ++ballCalls;
      World::Get().Destroy(other.Object());
      // Makes a body while events are still being handed out. At x 30 it is far past the end of
      // the ground at x 5, so it adds no contact to the count.
      Ball({30, 0});
    };
  }
  Steps(120);
  // A ground that still stands was told of all three balls, which makes 3 calls. If it is gone,
  // the first ball told destroyed it and the contacts of the other two were dropped, which makes
  // 1.
  EXPECT_EQ(groundCalls + ballCalls, groundRef ? 3 : 1);
  // Each object in this test has one body, so equal counts mean that no destroyed object left its
  // body behind and that the new balls got theirs.
  EXPECT_EQ(Physics::BodyCount(), static_cast<int>(World::Get().LiveCount()));
}

TEST_F(PhysicsTest, LayersSetNotToCollidePassThroughEachOther) {
  const PhysicsLayer bubble = Physics::Layer("Bubble");
  const PhysicsLayer merging = Physics::Layer("MergingBubble");
  Physics::SetLayersCollide(bubble, merging, false);
  // Set as bubble with merging and asked as merging with bubble: the rule holds in both
  // directions.
  EXPECT_FALSE(Physics::LayersCollide(merging, bubble));
  EXPECT_TRUE(Physics::LayersCollide(bubble, bubble));

  SceneObject& floor = Block({0, 0}, {10, 1});
  floor.SetLayer(bubble);
  SceneObject& ghost = Ball({-2, 2});
  ghost.SetLayer(merging);
  SceneObject& solid = Ball({2, 2});
  solid.SetLayer(bubble);
  // In 1.5 seconds free fall covers about 0.5 * 9.81 * 1.5 * 1.5 = 11 units, so a ball that passed
  // through the floor is far below -1 by now.
  Steps(90);
  EXPECT_LT(ghost.Position().y, -1.f) << "fell through";
  EXPECT_NEAR(solid.Position().y, 0.95f, 0.03f) << "rests";

  // Changing the layer of a resting body refilters its contacts at once.
  solid.SetLayer(merging);
  Steps(60);
  EXPECT_LT(solid.Position().y, -1.f);

  // And turning the pair back on stops the next one.
  Physics::SetLayersCollide(bubble, merging, true);
  SceneObject& late = Ball({0, 2});
  late.SetLayer(merging);
  Steps(90);
  EXPECT_NEAR(late.Position().y, 0.95f, 0.03f);
}

// Once every body sleeps, steps leave Box2D alone; whatever is done to the world after that,
// through any public call, must be answered on the next step exactly as in a world that never
// rests. Each change is made twice: in a world at rest, and in the same world with a body far
// away that is kept moving (so every step runs); the ball must end up in the same place, and
// where a change shows, where the change puts it.
TEST_F(PhysicsTest, AWorldAtRestAnswersEveryChange) {
  using Prepare = std::function<void(SceneObject & floor, SceneObject & ball)>;
  using Change = std::function<void(SceneObject & floor, SceneObject & ball)>;
  using Answered = std::function<bool(const SceneObject& ball)>;
  // prepare is called on the freshly built floor and ball, change on the same two once the world
  // has settled, and answered looks at the ball 120 steps later.
  struct Case {
    const char* name;
    Change change;
    Answered answered;          // nullptr: the change moves nothing, the two worlds only agree
    Prepare prepare = nullptr;  // before the world settles
  };
  const PhysicsLayer bubble = Physics::Layer("Bubble");
  const PhysicsLayer merging = Physics::Layer("MergingBubble");
  auto near = [](Vec2 at) {
    return [at](const SceneObject& b) { return Distance(b.Position().xy(), at) < 0.05f; };
  };
  // The floor reaches down to -0.5, so a centre below -1 means the ball is past it and not merely
  // sunk in a little.
  auto fell = [](const SceneObject& b) { return b.Position().y < -1.f; };
  auto pushedRight = [](const SceneObject& b) { return b.Position().x > 1.f; };
  // Gives the floor a polygon of the same size as its box, so the ball settles at the same height
  // but stands on corners that can be changed later. The box stays on the object, only disabled.
  auto polygonFloor = [](SceneObject& f, SceneObject&) {
    f.Get<Collider>()->SetEnabled(false);
    Collider::Polygon(f, {{-5, -0.5f}, {5, -0.5f}, {5, 0.5f}, {-5, 0.5f}});
  };
  // Takes the last collider because Get would give the disabled box, and a change to that one
  // would move nothing.
  auto secondCollider = [](SceneObject& f) {
    std::vector<Collider*> all;
    f.GetAll(all);
    return all.back();
  };
  // A static hook above the ball, for the joints; with a shape, so that it has mass when made
  // dynamic.
  auto hook = [] {
    SceneObject& h = World::Get().Create("hook");
    h.SetPosition({0, 5, 0});
    RigidBody& body = h.Add<RigidBody>(BodyType::Static);
    Collider::Box(h, {0.2f, 0.2f});
    return &body;
  };
  // Looks the hook up by name, since the change runs long after prepare made it and has no
  // reference to it.
  auto hookOf = [] { return World::Get().Find("hook")->Get<RigidBody>(); };
  // The hook is at y 5 and the rope is 1 long, so the ball is held at 4, well clear of the floor.
  auto hangingRope = [=](SceneObject&, SceneObject& b) {
    DistanceJointDef rope;
    rope.distance = 1;
    b.Add<DistanceJoint>(rope).SetConnectedBody(hook());
  };
  // Pins the ball's centre to the point 1 below the hook, which is (0, 4), the same place the rope
  // gives.
  auto hangingPin = [=](SceneObject&, SceneObject& b) {
    HingeJointDef pin;
    pin.connectedAnchor = {0, -1};
    b.Add<HingeJoint>(pin).SetConnectedBody(hook());
  };
  const Case cases[] = {
      // The world.
      {"gravity turned upwards",
       [](SceneObject&, SceneObject&) {
         // Nothing in the row undoes this. The Reset at the start of the next run has to bring the
         // old gravity back, and likewise the layer rules that other rows change.
         Physics::SetGravity({0, 9.81f});
       },
       [](const SceneObject& b) { return b.Position().y > 3.f; }},
      {"the layers stop colliding",
       [=](SceneObject&, SceneObject&) { Physics::SetLayersCollide(bubble, bubble, false); }, fell},
      // Scene objects.
      {"floor destroyed", [](SceneObject& f, SceneObject&) { World::Get().Destroy(f); }, fell},
      {"floor switched off", [](SceneObject& f, SceneObject&) { f.SetActive(false); }, fell},
      {"ball switched on", [](SceneObject&, SceneObject& b) { b.SetActive(true); }, near({0, 0.95f}),
       [](SceneObject&, SceneObject& b) { b.SetActive(false); }},
      {"floor moved down",
       [](SceneObject& f, SceneObject&) {
         // The floor's top goes from 0.5 to -2.5, so the ball must come to rest at -2.05. A ball
         // left asleep would hang in the air at 0.95.
         f.SetPosition({0, -3, 0});
       },
       near({0, -3 + 0.95f})},
      {"floor moved by its local position",
       [](SceneObject& f, SceneObject&) {
         f.SetLocalPosition({0, -3, 0});
       },
       near({0, -3 + 0.95f})},
      {"floor tilted", [](SceneObject& f, SceneObject&) { f.SetRotation(30); },
       [](const SceneObject& b) { return b.Position().x < -1.f; }},
      {"floor tilted by its local rotation", [](SceneObject& f, SceneObject&) { f.SetLocalRotation(-30); },
       [](const SceneObject& b) { return b.Position().x > 1.f; }},
      {"floor's parent moved",
       [](SceneObject& f, SceneObject&) {
         f.Parent()->SetPosition({0, -3, 0});
       },
       near({0, -3 + 0.95f}), [](SceneObject& f, SceneObject&) { f.SetParent(&World::Get().Create("map")); }},
      {"floor's parent shrunk",
       [](SceneObject& f, SceneObject&) {
         // The scale makes the floor 1 wide and 0.1 thick. Its top sinks to 0.05, still under the
         // ball at x 0, whose centre comes down to 0.5.
         f.Parent()->SetLocalScale({0.1f, 0.1f, 1});
       },
       near({0, 0.05f + 0.45f}),
       [](SceneObject& f, SceneObject&) { f.SetParent(&World::Get().Create("map")); }},
      {"ball put on a layer the floor ignores",
       [=](SceneObject&, SceneObject& b) {
         // Both calls are needed: the rule means nothing to a ball on the floor's own layer, and
         // the new layer alone would still collide with the floor.
         Physics::SetLayersCollide(bubble, merging, false);
         b.SetLayer(merging);
       },
       fell},
      {"ball shrunk",
       [](SceneObject&, SceneObject& b) {
         // Half the scale halves the radius to 0.225, so the centre sinks from 0.95 to 0.725.
         b.SetLocalScale({0.5f, 0.5f, 1});
       },
       near({0, 0.5f + 0.225f})},
      {"ball teleported",
       [](SceneObject&, SceneObject& b) {
         b.SetPosition({2, 3, 0});
       },
       near({2, 0.95f})},
      {"ball moved by its local position",
       [](SceneObject&, SceneObject& b) {
         b.SetLocalPosition({2, 3, 0});
       },
       near({2, 0.95f})},
      {"ball turned", [](SceneObject&, SceneObject& b) { b.SetRotation(90); }, near({0, 0.95f})},
      {"ball put under a parent below the floor",
       [](SceneObject&, SceneObject& b) {
         SceneObject& low = World::Get().Create("low");
         low.SetPosition({0, -3, 0});
         // With false the ball keeps its local numbers and not its place in the world: 0.95 under
         // a parent at -3 is -2.05, already below the floor, so nothing holds it.
         b.SetParent(&low, false);
       },
       fell},
      {"a ball dropped on it",
       [](SceneObject&, SceneObject&) {
         // The new ball lies almost on top of the resting one, only 0.1 to the side, so the two
         // overlap and have to push each other apart.
         Ball({0.1f, 0.95f});
       },
       [](const SceneObject& b) { return std::fabs(b.Position().x) > 0.2f; }},
      {"a second collider added under the ball",
       [](SceneObject&, SceneObject& b) {
         // The added circle reaches 0.6 + 0.45 = 1.05 below the centre, which lifts the ball from
         // 0.95 to about 1.55 while it stands upright.
         Collider::Circle(b, 0.45f, {0, -0.6f});
       },
       [](const SceneObject& b) { return b.Position().y > 1.3f; }},
      // Bodies.
      {"floor made dynamic",
       [](SceneObject& f, SceneObject&) { f.Get<RigidBody>()->SetType(BodyType::Dynamic); }, fell},
      {"ball made kinematic", [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetKinematic(true); },
       nullptr},
      {"ball's gravity reversed",
       [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetGravityScale(-1); },
       [](const SceneObject& b) { return b.Position().y > 3.f; }},
      {"ball's linear damping", [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetLinearDamping(5); },
       nullptr},
      {"ball's angular damping",
       [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetAngularDamping(5); }, nullptr},
      {"ball's rotation fixed",
       [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetFixedRotation(true); }, nullptr},
      {"ball made a bullet", [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetBullet(true); },
       nullptr},
      {"velocity set",
       [](SceneObject&, SceneObject& b) {
         b.Get<RigidBody>()->SetVelocity({4, 0});
       },
       pushedRight},
      {"ball spun", [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->SetAngularVelocity(-720); },
       pushedRight},
      {"impulse",
       [](SceneObject&, SceneObject& b) {
         b.Get<RigidBody>()->ApplyImpulse({3, 0});
       },
       pushedRight},
      {"ball woken", [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->WakeUp(); }, near({0, 0.95f})},
      {"ball put to sleep", [](SceneObject&, SceneObject& b) { b.Get<RigidBody>()->Sleep(); },
       near({0, 0.95f})},
      // Colliders.
      {"floor collider disabled", [](SceneObject& f, SceneObject&) { f.Get<Collider>()->SetEnabled(false); },
       fell},
      {"floor made a trigger", [](SceneObject& f, SceneObject&) { f.Get<Collider>()->SetTrigger(true); },
       fell},
      {"floor made thinner",
       [](SceneObject& f, SceneObject&) {
         f.Get<Collider>()->SetSize({10, 0.2f});
       },
       near({0, 0.1f + 0.45f})},
      {"floor's shape lowered",
       [](SceneObject& f, SceneObject&) {
         // The node stays where it is and only the shape goes down, so this must wake the ball
         // without any news from the scene side.
         f.Get<Collider>()->SetOffset({0, -3});
       },
       near({0, -3 + 0.95f})},
      {"floor's corners lowered",
       [=](SceneObject& f, SceneObject&) {
         // The top edge goes from 0.5 to -2.5, which brings the ball to rest at -2.05.
         secondCollider(f)->SetPoints({{-5, -3.5f}, {5, -3.5f}, {5, -2.5f}, {-5, -2.5f}});
       },
       near({0, -2.5f + 0.45f}), polygonFloor},
      {"ball grown", [](SceneObject&, SceneObject& b) { b.Get<Collider>()->SetRadius(0.9f); },
       near({0, 0.5f + 0.9f})},
      {"ball's friction", [](SceneObject&, SceneObject& b) { b.Get<Collider>()->SetFriction(0); }, nullptr},
      {"ball's restitution", [](SceneObject&, SceneObject& b) { b.Get<Collider>()->SetRestitution(1); },
       nullptr},
      {"ball's density", [](SceneObject&, SceneObject& b) { b.Get<Collider>()->SetDensity(10); }, nullptr},
      // Joints.
      {"ball hung from a hook",
       [=](SceneObject&, SceneObject& b) {
         DistanceJointDef rope;
         rope.distance = 1;
         // The resting ball is 4.05 below the hook, and a rope that allows only 1 has to pull it
         // up to 4.
         b.Add<DistanceJoint>(rope).SetConnectedBody(hook());
       },
       near({0, 4})},
      {"ball's rope shortened",
       [=](SceneObject&, SceneObject& b) {
         DistanceJointDef rope;
         rope.distance = 1;
         // Until this call the ball hangs at 2: the default joint took the 3 units between the
         // hook at 5 and the ball at 2 as its length when it was connected. The shorter rope then
         // draws it up to 4.
         b.Get<DistanceJoint>()->SetDef(rope);
       },
       near({0, 4}), [=](SceneObject&, SceneObject& b) { b.Add<DistanceJoint>().SetConnectedBody(hook()); }},
      {"ball's rope let go", [](SceneObject&, SceneObject& b) { b.Get<DistanceJoint>()->SetEnabled(false); },
       near({0, 0.95f}), hangingRope},
      {"ball's rope cut",
       [](SceneObject&, SceneObject& b) { b.Get<DistanceJoint>()->SetConnectedBody(nullptr); },
       near({0, 0.95f}), hangingRope},
      {"ball pinned to a hook",
       [=](SceneObject&, SceneObject& b) {
         HingeJointDef pin;
         pin.connectedAnchor = {0, -1};
         b.Add<HingeJoint>(pin).SetConnectedBody(hook());
       },
       near({0, 4})},
      {"ball's pin moved",
       [=](SceneObject&, SceneObject& b) {
         // The pin point moves from 4.05 below the hook to 1 below it, and the ball has to follow
         // from 0.95 up to 4.
         b.Get<HingeJoint>()->SetAnchors({0, 0}, {0, -1});
       },
       near({0, 4}),
       [=](SceneObject&, SceneObject& b) {
         HingeJointDef pin;
         // Counted from the hook at y 5, this is the height 0.95 at which the ball rests on the
         // floor, so the pin and the floor agree while the world settles.
         pin.connectedAnchor = {0, -5 + 0.95f};
         b.Add<HingeJoint>(pin).SetConnectedBody(hook());
       }},
      {"ball's pin let go", [](SceneObject&, SceneObject& b) { b.Get<HingeJoint>()->SetEnabled(false); },
       near({0, 0.95f}), hangingPin},
      {"ball's pin taken off",
       [=](SceneObject&, SceneObject& b) { b.Get<HingeJoint>()->SetConnectedBody(nullptr); },
       near({0, 0.95f}), hangingPin},
      {"ball's hook made dynamic", [=](SceneObject&, SceneObject&) { hookOf()->SetType(BodyType::Dynamic); },
       fell,
       [=](SceneObject& f, SceneObject& b) {
         hangingRope(f, b);
         // With the floor out of the way the ball hangs from the hook alone, so both fall once the
         // hook turns dynamic.
         f.SetActive(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Indexed by keptMoving: 0 for the world at rest, 1 for the one beside a moving body.
    Vec2 ends[2];
    for (const bool keptMoving : {false, true}) {
      SCOPED_TRACE(keptMoving ? "beside a moving body" : "at rest");
      Reset();
      SceneObject& floor = Block({0, 0}, {10, 1});
      // Block gives no RigidBody, and the row that makes the floor dynamic needs one to call
      // SetType on.
      floor.Add<RigidBody>(BodyType::Static);
      floor.SetLayer(bubble);
      SceneObject& ball = Ball({0, 2});
      ball.SetLayer(bubble);
      if (c.prepare) c.prepare(floor, ball);
      if (keptMoving) {
        SceneObject& far = World::Get().Create("far");
        far.SetPosition({1000, 0, 0});
        // A kinematic body keeps its velocity, as neither gravity nor contacts act on it, so it
        // stays awake for the whole run. At x 1000 it is too far away to touch anything.
        far.Add<RigidBody>(BodyType::Kinematic).SetVelocity({0, 1});
      }
      Steps(270);
      // The premise of the row: with the ball still moving, the change would prove nothing about
      // waking a world at rest.
      ASSERT_EQ(Physics::AwakeBodyCount(), keptMoving ? 1 : 0);
      // Asked of the resting world only; beside the moving body the answer is left open.
      ASSERT_FALSE(Physics::AnyBodyMayBeAwake() && !keptMoving);
      c.change(floor, ball);
      Steps(120);

      ends[keptMoving] = ball.Position().xy();
      if (c.answered) {
        EXPECT_TRUE(c.answered(ball)) << "ball at (" << ball.Position().x << ", " << ball.Position().y << ")";
      }
    }
    // This also tests the rows whose answered is nullptr: their ball may end up anywhere, as long
    // as both worlds agree to within 0.001.
    EXPECT_LT(Distance(ends[0], ends[1]), 1e-3f)
        << "at rest (" << ends[0].x << ", " << ends[0].y << "), never resting (" << ends[1].x << ", "
        << ends[1].y << ")";
  }
}

TEST_F(PhysicsTest, MovingNodesByCodeMovesTheirBodies) {
  const LayerMask all = ~LayerMask{0};
  struct Case {
    const char* name;
    std::function<void(SceneObject& parent, SceneObject& child)> move;
    Vec2 expected;  // where the child's collider is afterwards
  };
  const Case cases[] = {
      {"child itself",
       [](SceneObject&, SceneObject& c) {
         c.SetPosition({3, 0, 0});
       },
       {3, 0}},
      {"parent moved",
       [](SceneObject& p, SceneObject&) {
         p.SetPosition({0, 4, 0});
       },
       {1, 4}},
      {"parent rotated", [](SceneObject& p, SceneObject&) { p.SetRotation(90); }, {0, 1}},
      {"re-parented to the root",
       [](SceneObject& p, SceneObject& c) {
         p.SetPosition({0, -3, 0});
         // Without a second argument SetParent keeps the place in the world: the parent has
         // carried the wall to (1, -3), and there it stays.
         c.SetParent(nullptr);
       },
       {1, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SceneObject& map = World::Get().Create("map");
    SceneObject& wall = Block({1, 0}, {0.2f, 0.2f}, &map);
    Collider* wallCollider = wall.Get<Collider>();
    // Makes sure the physics has already taken in the old place, so that the move afterwards has
    // to be noticed as a change and not as a first look.
    ASSERT_EQ(Physics::PointPick({1, 0}, all), wallCollider);
    c.move(map, wall);
    EXPECT_EQ(Physics::PointPick(c.expected, all), wallCollider) << "queries see the move at once";
    Steps(1);
    EXPECT_EQ(Physics::PointPick(c.expected, all), wallCollider);
    // A row that left the wall at (1, 0) could not ask for that spot to be empty.
    if (!(c.expected == Vec2{1, 0})) {
      EXPECT_EQ(Physics::PointPick({1, 0}, all), nullptr);
    }
  }

  // A dynamic body picked up by code goes where it was put and falls from there.
  Reset();
  SceneObject& ball = Ball({0, 0});
  Steps(10);
  ball.SetPosition({5, 20, 0});
  Steps(1);
  EXPECT_NEAR(ball.Position().x, 5, 1e-4f);
  // Even if the speed of the first ten steps were kept, one more step falls only about 9.81 * 11 /
  // 3600 = 0.03, so the ball must be just under 20.
  EXPECT_GT(ball.Position().y, 19.9f);
  EXPECT_LT(ball.Position().y, 20.f);
}

// A body that physics moves carries the bodies of the nodes under it: the write-back of its
// pose is news to them, where a body alone hears nothing from its own.
TEST_F(PhysicsTest, ABodyMovedByPhysicsCarriesTheBodiesOfItsChildren) {
  const LayerMask all = ~LayerMask{0};
  SceneObject& ball = Ball({0, 5});
  // The child has a collider but no RigidBody, so it does not fall by itself. It can get down only
  // by following the node of its parent.
  SceneObject& mark = Block({0, 0}, {0.2f, 0.2f}, &ball);
  mark.SetLocalPosition({1, 0, 0});
  mark.Get<Collider>()->SetTrigger(true);
  SceneObject& alone = Ball({-4, 5});
  Steps(30);
  const Vec2 at = ball.Position().xy();
  ASSERT_LT(at.y, 4.5f) << "the ball fell";
  // Both balls fell freely from the same height through the same steps, so their numbers must be
  // equal to the last bit.
  EXPECT_EQ(alone.Position().y, at.y) << "a body without children is written back alike";
  EXPECT_EQ(Physics::PointPick(at + Vec2{1, 0}, all), mark.Get<Collider>());
  EXPECT_EQ(Physics::PointPick({1, 5}, all), nullptr);
}

TEST_F(PhysicsTest, DestroyedObjectLeavesQueriesAndTheWorld) {
  SceneObject& ball = Ball({0, 0});
  Block({3, 0}, {1, 1});
  ASSERT_EQ(Physics::BodyCount(), 2);
  ASSERT_NE(Physics::PointPick({0, 0}, ~LayerMask{0}), nullptr);
  World::Get().Destroy(ball);
  // Asked before any step has called FreeDestroyed: the collider must leave the queries, and the
  // body the count, at the moment of Destroy.
  EXPECT_EQ(Physics::PointPick({0, 0}, ~LayerMask{0}), nullptr);
  EXPECT_EQ(Physics::BodyCount(), 1);
  Steps(2);
  World::Get().Reset();
  EXPECT_EQ(Physics::BodyCount(), 0);
}

TEST_F(PhysicsTest, ScaleChangeResizesTheCollider) {
  SceneObject& holder = World::Get().Create("holder");
  SceneObject& ball = Ball({0, 0}, 0.5f, &holder);
  ball.Get<RigidBody>()->SetGravityScale(0);
  Collider& c = *ball.Get<Collider>();
  std::vector<Collider*> hits;
  // Feels for the ball's edge with a circle of 0.01. A radius of 0.5 is reached from 0.45 but not
  // from 0.8, and at twice the scale the edge must lie between 0.95 and 1.1.
  auto reaches = [&](float x) {
    Physics::OverlapCircle({x, 0}, 0.01f, ~LayerMask{0}, hits);
    return !hits.empty();
  };
  EXPECT_TRUE(reaches(0.45f));
  EXPECT_FALSE(reaches(0.8f));

  ball.SetLocalScale({2, 2, 1});
  EXPECT_TRUE(reaches(0.95f));
  EXPECT_FALSE(reaches(1.1f));
  EXPECT_NEAR(c.Bounds().Size().x, 2.0f, 1e-4f);

  // Half of the parent times two of the ball gives 1, so the radius is back at 0.5.
  holder.SetLocalScale({0.5f, 0.5f, 1});  // the parent's scale counts too
  Steps(1);
  EXPECT_TRUE(reaches(0.45f));
  EXPECT_FALSE(reaches(0.6f));

  ball.SetLocalScale({0, 0, 1});  // a pop animation ends at nothing: no abort, a speck remains
  Steps(1);
  EXPECT_FALSE(reaches(0.1f));
  EXPECT_GT(c.Bounds().Size().x, 0);
}

TEST_F(PhysicsTest, GrowingBubbleKeepsItsContacts) {
  SceneObject& ground = Block({0, 0}, {10, 1});
  Recorder& events = ground.Add<Recorder>();
  SceneObject& ball = Ball({0, 1.5f});
  Steps(120);
  ASSERT_EQ(events.begins.size(), 1u);
  for (int i = 0; i < 30; ++i) {
    // Grows by 0.01 of the first size each step. The last round, i = 29, leaves a scale of 1.29,
    // and from that the final height is worked out: 0.5 + 0.45 * 1.29 = 1.08.
    ball.SetLocalScale({1 + i * 0.01f, 1 + i * 0.01f, 1});
    Steps(1);
  }
  EXPECT_EQ(events.begins.size(), 1u) << "resizing is not a new collision";
  Steps(30);
  EXPECT_NEAR(ball.Position().y, 0.5f + 0.45f * 1.29f, 0.03f);
}

TEST_F(PhysicsTest, HingeKeepsTwoBodiesTogether) {
  SceneObject& anchor = World::Get().Create("anchor");
  anchor.SetPosition({0, 5, 0});
  RigidBody& anchorBody = anchor.Add<RigidBody>(BodyType::Static);
  SceneObject& piece = World::Get().Create("piece");
  piece.SetPosition({1, 5, 0});
  piece.Add<RigidBody>();
  Collider::Box(piece, {1, 0.2f});
  HingeJointDef pin;
  pin.anchor = {-1, 0};  // at the anchor's centre
  HingeJoint& hinge = piece.Add<HingeJoint>(pin);
  hinge.SetConnectedBody(&anchorBody);

  float worst = 0;
  for (int i = 0; i < 180; ++i) {
    Steps(1);
    // Works out where the pinned end of the piece is from its centre and its turn. It is measured
    // after each step, because a joint that gave way in mid-swing could be together again at the
    // end.
    const Vec2 pin = piece.Position().xy() + Rotate({-1, 0}, piece.Rotation());
    worst = std::max(worst, Distance(pin, {0, 5}));
  }
  EXPECT_LT(worst, 0.02f);
  EXPECT_LT(piece.Position().y, 4.5f) << "it swung down";

  hinge.SetConnectedBody(nullptr);
  Steps(60);
  EXPECT_LT(piece.Position().y, 0.f) << "let go, it falls";
}

TEST_F(PhysicsTest, DistanceJointHoldsAtMostItsLengthAndGoesWithItsBody) {
  SceneObject& top = World::Get().Create("top");
  top.SetPosition({0, 5, 0});
  RigidBody& topBody = top.Add<RigidBody>(BodyType::Kinematic);
  SceneObject& ball = Ball({0, 3});
  DistanceJoint& rope = ball.Add<DistanceJoint>();
  rope.SetConnectedBody(&topBody);  // distance below 0: the 2 units apart right now
  Steps(120);
  EXPECT_NEAR(Distance(ball.Position().xy(), {0, 5}), 2.0f, 0.02f);

  // This spot is about 0.71 from the body at (0, 5). A stiff rod of length 2 would push the ball
  // outwards, beyond the 1.0 allowed after the step.
  ball.SetPosition({0.5f, 4.5f, 0});  // slack: the rope does not push
  Steps(1);
  EXPECT_LT(Distance(ball.Position().xy(), {0, 5}), 1.0f);

  World::Get().Destroy(top);  // the joint goes with the body it hung from
  Steps(60);
  EXPECT_LT(ball.Position().y, 0.f);
  // The joint component belongs to the ball and outlives the body it was tied to, so it must
  // answer null and not a pointer to something gone.
  EXPECT_EQ(rope.ConnectedBody(), nullptr);
}

TEST_F(PhysicsTest, SettersAfterCreationAndLateBodiesTakeEffect) {
  SceneObject& floor = Block({0, 0}, {10, 1});
  // The collider comes before its body: the body takes the collider over.
  SceneObject& late = World::Get().Create("late");
  late.SetPosition({-2, 2, 0});
  Collider::Circle(late, 0.45f);
  Steps(5);
  EXPECT_EQ(late.Position().y, 2) << "static until it has a body";
  late.Add<RigidBody>();
  // A collider made a trigger after it was built no longer holds anything up.
  SceneObject& ghost = Ball({2, 2});
  ghost.Get<Collider>()->SetTrigger(true);
  Steps(90);
  EXPECT_NEAR(late.Position().y, 0.95f, 0.03f);
  EXPECT_LT(ghost.Position().y, -1.f);
  // One body each for floor, late and ghost. The collider that existed before its RigidBody must
  // not end up counted twice.
  EXPECT_EQ(Physics::BodyCount(), 3);
  (void)floor;
}

// A shape changed on a body at rest is what the very next query sees, before any step.
TEST_F(PhysicsTest, AShapeSetOnARestingBodyIsSeenByTheNextQuery) {
  struct Case {
    const char* name;
    std::function<SceneObject&()> make;
    std::function<void(Collider&)> change;
    std::optional<Vec2> comesIn;  // outside the shape before the change, inside after it
    std::optional<Vec2> goesOut;  // inside before, outside after
  };
  const Case cases[] = {
      {"circle radius",
       []() -> SceneObject& {
         return Ball({0, 2});
       },
       [](Collider& c) { c.SetRadius(0.9f); }, Vec2{0.8f, 0.95f}, std::nullopt},
      {"circle offset",
       []() -> SceneObject& {
         return Ball({0, 2});
       },
       [](Collider& c) {
         // The node rests at (0, 0.95) and the circle moves 2 to the right of it, so the old
         // centre becomes empty while the new one is filled.
         c.SetOffset({2, 0});
       },
       Vec2{2, 0.95f}, Vec2{0, 0.95f}},
      {"box size",
       []() -> SceneObject& {
         return Block({0, 3}, {1, 1});
       },
       [](Collider& c) {
         // The half width grows from 0.5 to 1.5 and takes in x 1.2. The half height shrinks from
         // 0.5 to 0.25, so the top comes down to 3.25 and y 3.4 is left outside.
         c.SetSize({3, 0.5f});
       },
       Vec2{1.2f, 3}, Vec2{0, 3.4f}},
      {"disabled",
       []() -> SceneObject& {
         return Block({0, 3}, {1, 1});
       },
       [](Collider& c) { c.SetEnabled(false); }, std::nullopt, Vec2{0, 3}},
  };
  const LayerMask all = ~LayerMask{0};
  std::vector<Collider*> hits;
  auto sees = [&](Vec2 at, const Collider& c) {
    // The overlap may list other colliders too, so the answer is whether this very one is among
    // them.
    Physics::OverlapCircle(at, 0.01f, all, hits);
    return std::find(hits.begin(), hits.end(), &c) != hits.end();
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    Block({0, 0}, {10, 1});
    Collider& c = *k.make().Get<Collider>();
    Steps(240);
    ASSERT_EQ(Physics::AwakeBodyCount(), 0);
    if (k.comesIn) {
      // A point that was inside from the start would pass the later check without any change
      // taking effect. The query also makes the physics look at the old shape first.
      ASSERT_FALSE(sees(*k.comesIn, c));
    }
    if (k.goesOut) {
      ASSERT_TRUE(sees(*k.goesOut, c));
    }
    k.change(c);
    if (k.comesIn) {
      EXPECT_TRUE(sees(*k.comesIn, c)) << "the overlap query right after the change";
      EXPECT_EQ(Physics::PointPick(*k.comesIn, all), &c);
    }
    if (k.goesOut) {
      EXPECT_FALSE(sees(*k.goesOut, c));
    }
  }
}

TEST_F(PhysicsTest, DefinitionsMakeWholeObjects) {
  // A body that gravity leaves alone, and colliders as defined, from their first step.
  SceneObject& floor = World::Get().Create("floor");
  ColliderDef ground = ColliderDef::Box({10, 1});
  ground.friction = 0;
  floor.Add<Collider>(ground);

  SceneObject& floating = World::Get().Create("floating");
  floating.SetPosition({-3, 3, 0});
  // Given in the definition, so there is no moment at which the body exists with ordinary gravity.
  BodyDef still;
  still.gravityScale = 0;
  floating.Add<RigidBody>(still);
  floating.Add<Collider>(ColliderDef::Circle(0.45f));

  SceneObject& ghost = World::Get().Create("ghost");
  ghost.SetPosition({0, 2, 0});
  ghost.Add<RigidBody>();
  ColliderDef sensor = ColliderDef::Circle(0.45f);
  sensor.isTrigger = true;
  ghost.Add<Collider>(sensor);

  SceneObject& hidden = World::Get().Create("hidden");
  hidden.SetPosition({3, 3, 0});
  ColliderDef off = ColliderDef::Box({1, 1});
  off.enabled = false;
  Collider& offCollider = hidden.Add<Collider>(off);

  const LayerMask all = ~LayerMask{0};
  EXPECT_EQ(Physics::PointPick({3, 3}, all), nullptr) << "made disabled";
  EXPECT_NEAR(offCollider.Bounds().Size().x, 1, 1e-4f);
  Steps(90);
  // Exact on purpose of the check: a single step under gravity would already have moved the body
  // off 3.
  EXPECT_EQ(floating.Position().y, 3) << "made without gravity";
  EXPECT_LT(ghost.Position().y, -1.f) << "made a trigger";
  EXPECT_EQ(floating.Get<RigidBody>()->Def().gravityScale, 0);
}

TEST_F(PhysicsTest, LayersAreDefinedOnceAndLookedUpByName) {
  const PhysicsLayer bubble = Physics::Layer("Bubble");
  EXPECT_EQ(Physics::Layer("Default").index, 0);
  EXPECT_NE(bubble, Physics::Layer("Ground"));
  EXPECT_EQ(Physics::DefineLayer("Bubble"), bubble) << "defining again gives the same layer";
  Physics::Reset();
  EXPECT_EQ(Physics::Layer("Bubble"), bubble) << "a fresh world keeps the defined layers";
  // Default has index 0, so its mask is the lowest bit, the 1u here.
  EXPECT_EQ(Physics::MaskOf({"Bubble", "Default"}), bubble.Mask() | 1u);
  EXPECT_TRUE(Physics::IsLayerDefined("Ground"));
  // Asking whether a name is defined is allowed for an unknown name, where Layer and MaskOf stop
  // the program.
  EXPECT_FALSE(Physics::IsLayerDefined("Bubbel"));
}

TEST(PhysicsDeathTest, AnUndefinedLayerNameStopsTheProgram) {
  // In this style gtest starts the test program afresh for the dying child instead of going on
  // from a bare fork, which does not depend on what other threads were doing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Physics::Layer("Bubbel"), "layer 'Bubbel' was never defined");
  // The first name is a defined one, so the message has to pick out the name that is at fault and
  // not just the first of the list.
  EXPECT_DEATH(Physics::MaskOf({"Default", "Grund"}), "layer 'Grund' was never defined");
}

TEST_F(PhysicsTest, ObjectsDestroyedBeforeTheirComponentsWakeLeaveNoBody) {
  // Destroys its own object from Awake, while EndBuild is still going through the components that
  // wait to be woken.
  struct Killer : Component {
    void Awake() override { World::Get().Destroy(Object()); }
  };
  World& w = World::Get();
  // A velocity given inside a build makes the body before the RigidBody's Awake.
  w.BeginBuild();
  SceneObject& early = w.Create("early");
  early.Add<RigidBody>().SetVelocity({1, 0});
  w.Destroy(early);
  w.EndBuild();
  // The collider wakes and makes the body, then the object dies before its RigidBody wakes.
  w.BeginBuild();
  SceneObject& late = w.Create("late");
  Collider::Circle(late, 0.5f);
  // Has to stay between the collider and the RigidBody, as the case depends on the collider having
  // woken and the RigidBody not yet when the object dies.
  late.Add<Killer>();
  late.Add<RigidBody>();
  w.EndBuild();
  Steps(3);
  EXPECT_EQ(w.LiveCount(), 0u);
  EXPECT_EQ(Physics::BodyCount(), 0);
}

TEST_F(PhysicsTest, BadShapesNeverAbortAndStillCollide) {
  std::vector<std::string> warnings;
  Log::SetDiagnosticSink([&](std::string_view line) { warnings.emplace_back(line); });
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> make;
    bool warns;
    Vec2 solidAt;  // a point of what the shape became: the body itself, or the tiny stand-in
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"zero radius", [](SceneObject& o) { Collider::Circle(o, 0); }, false, {0, 0}},
      {"nan radius", [&](SceneObject& o) { Collider::Circle(o, nan); }, false, {0, 0}},
      {"zero box",
       [](SceneObject& o) {
         Collider::Box(o, {0, 0});
       },
       false,
       {0, 0}},
      // A stand-in where the points are, at their middle.
      {"polygon on a line",
       [](SceneObject& o) {
         Collider::Polygon(o, {{0, 0}, {1, 0}, {2, 0}});
       },
       true,
       {1, 0}},
      {"polygon of two points",
       [](SceneObject& o) {
         Collider::Polygon(o, {{0, 0}, {1, 0}});
       },
       true,
       {0.5f, 0}},
      {"repeated points",
       [](SceneObject& o) {
         // Without the repeats a proper triangle of (0, 0), (1, 0) and (1, 1) is left, so no
         // warning is due, and (0.8, 0.2) lies inside it.
         Collider::Polygon(o, {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}});
       },
       false,
       {0.8f, 0.2f}},
      {"edges of one point",
       [](SceneObject& o) {
         Collider::Edges(o, {{0, 0}});
       },
       true,
       {0, 0}},
      {"edges repeating a point",
       [](SceneObject& o) {
         // Dropping the repeat leaves one edge from x -3 to 3, which is a sound shape and gives no
         // warning.
         Collider::Edges(o, {{-3, 0}, {-3, 0}, {3, 0}});
       },
       false,
       {2, 0}},
  };
  constexpr int kMaxSteps = 600;  // ten simulated seconds; the ball reaches the shape in well under one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    warnings.clear();
    Log::ForgetWarnings();  // each case is a run of its own
    SceneObject& odd = World::Get().Create("odd");
    c.make(odd);
    // A floor well below, so that a ball that misses the shape stops somewhere and says so.
    SceneObject& floor = Block({0, -10}, {40, 1});
    SceneObject& ball = Ball(c.solidAt + Vec2{0, 2});
    auto& hits = ball.Add<Recorder>();
    // Ends at the first touch, because the question is what the ball met first. Later it could
    // roll off a tiny shape and land on the floor as well.
    for (int i = 0; i < kMaxSteps && hits.begins.empty(); ++i) Steps(1);
    EXPECT_EQ(!warnings.empty(), c.warns);
    // Has to be an ASSERT: front() on an empty list in the next line would be undefined.
    ASSERT_FALSE(hits.begins.empty()) << "the ball never touched anything";
    const SceneObject& touched = hits.begins.front().other->Object();
    EXPECT_EQ(&touched, &odd) << "the ball fell past the shape onto "
                              << (&touched == &floor ? "the floor" : "something else");
    EXPECT_GT(ball.Position().y, c.solidAt.y) << "it stopped the ball from above";
  }
  Log::SetDiagnosticSink(nullptr);
}

TEST_F(PhysicsTest, LargeAndConcavePolygonsAreSplitIntoPieces) {
  // A round plate of 16 corners (more than Box2D takes at once) holds a ball up.
  std::vector<Vec2> plate;
  // The corners start at 11.25 degrees and are 22.5 apart, so two of them, at 78.75 and 101.25,
  // form a level edge on top. Its height is 3 * sin(78.75) - 3, about -0.06, and the ball's centre
  // rests 0.45 above that, at about 0.39.
  for (int i = 0; i < 16; ++i) plate.push_back(Rotate({3, 0}, 11.25f + i * 22.5f) + Vec2{0, -3});
  SceneObject& base = World::Get().Create("plate");
  Collider::Polygon(base, plate);
  // A U: its notch is open space, its arms are solid.
  SceneObject& u = World::Get().Create("u");
  u.SetPosition({10, 0, 0});
  // In the world the notch reaches from x 9 to 11 and is open above y 1. A hull drawn around the
  // corners would fill it, and the pick at (10, 2) would then find the shape.
  Collider::Polygon(u, {{-2, 0}, {2, 0}, {2, 3}, {1, 3}, {1, 1}, {-1, 1}, {-1, 3}, {-2, 3}});
  const LayerMask all = ~LayerMask{0};
  EXPECT_EQ(Physics::PointPick({10, 2}, all), nullptr) << "inside the notch";
  EXPECT_NE(Physics::PointPick({11.5f, 2}, all), nullptr) << "in an arm";
  EXPECT_NE(Physics::PointPick({10, 0.5f}, all), nullptr) << "in the base";
  SceneObject& ball = Ball({0, 2});
  Steps(120);
  EXPECT_NEAR(ball.Position().y, 3 * std::sin(78.75f * kDegToRad) - 3 + 0.45f, 0.03f);
}

// Node poses feed the physics and every replay's check, so a turn by no angle (+0, or the -0 of
// an unturned parent's inverse) must give the very bits the rotation by any other angle is
// computed with, signed zeros and all.
uint32_t FloatBits(float f) {
  uint32_t u;
  // Copies the bytes, since reading a float through an integer pointer breaks the aliasing rules.
  // The bits also tell 0 from -0, which == treats as equal.
  std::memcpy(&u, &f, sizeof u);
  return u;
}

TEST(Rotate, NoTurnGivesTheGeneralRotationsBits) {
  const float inf = std::numeric_limits<float>::infinity();
  // Values for which handing back the vector untouched could differ from the formula: zeros of
  // either sign, a number too small for a normal float (4e-39), and infinities, where infinity
  // times 0 is NaN.
  const Vec2 vectors[] = {{0.f, 0.f},     {-0.f, 0.f},     {0.f, -0.f},       {-0.f, -0.f},
                          {1.5f, -2.25f}, {-3.1f, 4e-39f}, {1e30f, -1e-30f},  {-7.f, -0.f},
                          {inf, 1.f},     {1.f, -inf},     {123456.78f, 0.1f}};
  for (const float degrees : {0.f, -0.f, 90.f, 1e-30f})
    for (const Vec2 v : vectors) {
      const float r = degrees * kDegToRad;
      const float c = fm::Cos(r), s = fm::Sin(r);
      // With a cosine of 1 and a sine of +0, the vector (-0, -0) gives x = -0 * 1 - (-0 * 0) = -0
      // - (-0) = +0. The sign changes even without a turn, so returning v as it stands would not
      // match.
      const Vec2 general{v.x * c - v.y * s, v.x * s + v.y * c};
      const Vec2 turned = Rotate(v, degrees);
      SCOPED_TRACE(testing::Message() << "(" << v.x << ", " << v.y << ") by " << degrees);
      for (const auto& [got, want] : {std::pair{turned.x, general.x}, std::pair{turned.y, general.y}}) {
        // A NaN has many bit patterns, so only being NaN is asked for; the bits are compared for
        // the other values.
        if (std::isnan(want))
          EXPECT_TRUE(std::isnan(got));
        else
          EXPECT_EQ(FloatBits(got), FloatBits(want));
      }
    }
}

}  // namespace
}  // namespace fw
