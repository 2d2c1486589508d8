// The engine layer's core: object lifetime and handles, scheduling, tweens, scenes, pointer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ObjectStore.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace fw {
namespace {

// Steps the core services the way the engine's frame does, without physics or drawing.
void Frame(int n = 1) {
  for (int i = 0; i < n; ++i) {
    Time::Advance(Time::kStep);
    Pointer::BeginFrame();
    Scenes::Advance();
    World::Get().StartAndUpdate();
    Scheduler::Advance();
    Tweens::Advance();
    World::Get().FreeDestroyed();
  }
}

class EngineCore : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    World::Get().Reset();
    Scheduler::Reset();
    Tweens::Reset();
    Scenes::Reset();
    Pointer::Reset();
    Time::Reset();
  }
};

struct Counter : Component {
  int awake = 0, start = 0, update = 0, destroyed = 0;
  int* destroyedOut = nullptr;
  void Awake() override { ++awake; }
  void Start() override { ++start; }
  void Update() override { ++update; }
  void OnDestroy() override {
    ++destroyed;
    if (destroyedOut) ++*destroyedOut;
  }
};

TEST_F(EngineCore, HandleTurnsEmptyWhenObjectIsDestroyedAndIdsAreNeverReused) {
  World& w = World::Get();
  SceneObject& a = w.Create("a");
  const ObjRef ref = a.Handle();
  const int id = a.Id();
  Ref<Counter> counter = &a.Add<Counter>();
  ASSERT_TRUE(ref);
  ASSERT_TRUE(counter);
  w.Destroy(a);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(counter);
  w.FreeDestroyed();
  SceneObject& b = w.Create("b");  // reuses the slot
  EXPECT_FALSE(ref) << "a new object in the same slot must not revive an old handle";
  EXPECT_NE(b.Id(), id);
}

TEST_F(EngineCore, LifecycleRunsAwakeThenStartOnceThenUpdateEveryFrame) {
  SceneObject& a = World::Get().Create("a");
  Counter& c = a.Add<Counter>();
  EXPECT_EQ(c.awake, 1);
  EXPECT_EQ(c.start, 0);
  Frame(3);
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.update, 3);
  a.SetActive(false);
  Frame(2);
  EXPECT_EQ(c.update, 3) << "inactive objects are not updated";
}

TEST_F(EngineCore, DestroyingAParentDestroysChildrenAndRunsOnDestroyOnce) {
  World& w = World::Get();
  SceneObject& parent = w.Create("parent");
  SceneObject& child = w.Create("child", &parent);
  int destroyed = 0;
  parent.Add<Counter>().destroyedOut = &destroyed;
  child.Add<Counter>().destroyedOut = &destroyed;
  const ObjRef childRef = child.Handle();
  w.Destroy(parent);
  w.Destroy(parent);
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(childRef);
}

TEST_F(EngineCore, ReparentingKeepsTheWorldTransform) {
  World& w = World::Get();
  SceneObject& p = w.Create("p");
  p.SetPosition({10, 5, 0});
  p.SetRotation(90);
  p.SetLocalScale({2, 2, 1});
  SceneObject& c = w.Create("c");
  c.SetPosition({12, 5, 0});
  c.SetParent(&p, true);
  EXPECT_NEAR(c.Position().x, 12, 1e-4);
  EXPECT_NEAR(c.Position().y, 5, 1e-4);
  EXPECT_NEAR(c.WorldScale().x, 1, 1e-5);
  p.SetPosition({0, 0, 0});
  EXPECT_NEAR(c.Position().x, 2, 1e-4) << "a child follows its parent";
  c.SetParent(nullptr, true);
  EXPECT_NEAR(c.Position().x, 2, 1e-4);
}

// Three levels, each turned, scaled and lifted: the grandchild's world position is its parents'
// transforms composed, z summed; setting a world position and reading it back gives the same.
TEST_F(EngineCore, WorldPositionComposesEveryLevel) {
  World& w = World::Get();
  SceneObject& a = w.Create("a");
  a.SetPosition({1, 2, 0.5f});
  a.SetRotation(90);
  a.SetLocalScale({2, 2, 1});
  SceneObject& b = w.Create("b", &a);
  b.SetLocalPosition({1, 0, 0.25f});  // a turns it to (0, 2) from a
  b.SetLocalRotation(90);
  b.SetLocalScale({0.5f, 0.5f, 1});
  SceneObject& c = w.Create("c", &b);
  c.SetLocalPosition({2, 0, 1});  // b's frame: turned 180 degrees, scale 1 -> (-2, 0) from b
  const Vec3 bAt = b.Position();
  EXPECT_NEAR(bAt.x, 1, 1e-5);
  EXPECT_NEAR(bAt.y, 4, 1e-5);
  EXPECT_NEAR(bAt.z, 0.75f, 1e-6);
  const Vec3 cAt = c.Position();
  EXPECT_NEAR(cAt.x, -1, 1e-5);
  EXPECT_NEAR(cAt.y, 4, 1e-5);
  EXPECT_NEAR(cAt.z, 1.75f, 1e-6);
  c.SetPosition({3, -1, 2});
  EXPECT_NEAR(c.Position().x, 3, 1e-5);
  EXPECT_NEAR(c.Position().y, -1, 1e-5);
  EXPECT_NEAR(c.Position().z, 2, 1e-6);
  EXPECT_NEAR(c.LocalPosition().z, 1.25f, 1e-6);
}

struct StructureCase {
  const char* what;
  bool structural;  // else only a move
  void (*change)(SceneObject& node, SceneObject& other);
};

// Readers that do not look at positions cache against the structure through play in motion,
// so every change but a move must count, and a move must not.
TEST_F(EngineCore, StructureChangesCountEveryChangeButAMove) {
  const StructureCase cases[] = {
      {"local position", false,
       [](SceneObject& n, SceneObject&) {
         n.SetLocalPosition({1, 2, 0});
       }},
      {"world position", false,
       [](SceneObject& n, SceneObject&) {
         n.SetPosition({3, 1, 0});
       }},
      {"pose", false,
       [](SceneObject& n, SceneObject&) {
         n.SetLocalPose({1, 1, 0}, 30);
       }},
      {"rotation", false, [](SceneObject& n, SceneObject&) { n.SetRotation(45); }},
      {"scale", false,
       [](SceneObject& n, SceneObject&) {
         n.SetLocalScale({2, 2, 1});
       }},
      {"parent", true, [](SceneObject& n, SceneObject& o) { n.SetParent(&o); }},
      {"active flag", true, [](SceneObject& n, SceneObject&) { n.SetActive(false); }},
      {"component", true, [](SceneObject& n, SceneObject&) { n.Add<Counter>(); }},
      {"new life", true, [](SceneObject& n, SceneObject&) { n.NewLife(); }},
      {"destroyed", true, [](SceneObject& n, SceneObject&) { World::Get().Destroy(n); }},
      {"reported", true, [](SceneObject&, SceneObject&) { SceneObject::NoteSceneChange(); }},
  };
  for (const StructureCase& c : cases) {
    World& w = World::Get();
    SceneObject& node = w.Create("node");
    SceneObject& other = w.Create("other");
    const uint64_t structure = SceneObject::StructureChanges(), scene = SceneObject::SceneChanges();
    c.change(node, other);
    EXPECT_EQ(SceneObject::StructureChanges() != structure, c.structural) << c.what;
    if (!c.structural) {
      EXPECT_NE(SceneObject::SceneChanges(), scene) << c.what << " is still a change of the scene";
    }
    Reset();
  }
}

TEST_F(EngineCore, APoseSetAtOnceIsWhereBothSettersWouldPutIt) {
  World& w = World::Get();
  SceneObject& parent = w.Create("parent");
  parent.SetPosition({1, 0, 0});
  parent.SetRotation(90);
  SceneObject& a = w.Create("a", &parent);
  SceneObject& b = w.Create("b", &parent);
  a.SetLocalPosition({2, 0, 0.5f});
  a.SetLocalRotation(15);
  b.SetLocalPose({2, 0, 0.5f}, 15);
  EXPECT_EQ(a.Position(), b.Position());
  EXPECT_EQ(a.Rotation(), b.Rotation());
}

TEST_F(EngineCore, NamedCallCancelledBeforeItsTimeNeverRuns) {
  SceneObject& a = World::Get().Create("a");
  Counter& c = a.Add<Counter>();
  int ran = 0;
  c.ScheduleCall("Check", 0.5f, [&] { ++ran; });
  Frame(10);
  c.CancelCall("Check");
  EXPECT_FALSE(c.IsCallPending("Check"));
  Frame(60);
  EXPECT_EQ(ran, 0);
  c.ScheduleCall("Check", 0.5f, [&] { ++ran; });
  Frame(31);
  EXPECT_EQ(ran, 1);
}

TEST_F(EngineCore, RealTimeCallIgnoresTheTimeScaleAndGameTimeCallFollowsIt) {
  SceneObject& a = World::Get().Create("a");
  int real = 0, game = 0;
  Scheduler::After(
      a, 1.0f, [&] { ++real; }, Clock::Real);
  Scheduler::After(
      a, 1.0f, [&] { ++game; }, Clock::Game);
  Time::timeScale = 0.5f;
  Frame(61);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(game, 0);
  Frame(61);
  EXPECT_EQ(game, 1);
}

TEST_F(EngineCore, DestroyingTheOwnerDropsItsCallsTweensAndRoutines) {
  World& w = World::Get();
  SceneObject& a = w.Create("a");
  int ran = 0;
  Scheduler::After(a, 0.1f, [&] { ++ran; });
  Tweens::Move(a, {5, 0, 0}, 0.2f).OnComplete([&] { ++ran; });
  int steps = 0;
  Scheduler::StartRoutine(a, [&] {
    ++steps;
    return true;
  });
  EXPECT_EQ(steps, 1) << "a routine's first step runs at once";
  w.Destroy(a);
  Frame(30);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Scheduler::PendingCount(), 0u);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// A new life is a destroy and a remake for everything that held on to the old one, and nothing
// at all for the object itself or the engine's own books.
TEST_F(EngineCore, ANewLifeDropsWhatTheLastLifeOwnedAndKeepsTheObject) {
  World& w = World::Get();
  SceneObject& a = w.Create("a");
  SceneObject& child = w.Create("child", &a);
  Counter& counter = a.Add<Counter>();
  Frame();
  const ObjRef old = a.Handle(), oldChild = child.Handle();
  const Ref<Counter> oldCounter = &counter;
  const int id = a.Id();
  int ran = 0, steps = 0;
  Scheduler::After(a, 0.1f, [&] { ++ran; });
  counter.ScheduleCall("Named", 0.1f, [&] { ++ran; });
  Tweens::Move(a, {5, 0, 0}, 0.2f).OnComplete([&] { ++ran; });
  Tweens::Scale(child, 3.f, 0.2f).OnComplete([&] { ++ran; });
  Scheduler::StartRoutine(a, [&] {
    ++steps;
    return true;
  });
  const int updates = counter.update;

  a.NewLife();
  EXPECT_FALSE(old);
  EXPECT_FALSE(oldChild) << "the children start a new life with it";
  EXPECT_FALSE(oldCounter);
  EXPECT_TRUE(a.Handle());
  EXPECT_EQ(a.Handle().Get(), &a);
  EXPECT_EQ(a.Id(), id);
  EXPECT_FALSE(counter.IsCallPending("Named"));
  EXPECT_EQ(Tweens::CountFor(a), 0);
  // What the new life starts runs as usual.
  int fresh = 0;
  Scheduler::After(a, 0.1f, [&] { ++fresh; });
  Tweens::Move(a, {0, 2, 0}, 0.2f).OnComplete([&] { ++fresh; });
  Frame(30);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(fresh, 2);
  EXPECT_NEAR(a.Position().y, 2, 1e-4f);
  EXPECT_NEAR(a.Position().x, 0, 1e-4f) << "the old move never ran";
  EXPECT_NEAR(child.LocalScale().x, 1, 1e-4f);
  EXPECT_EQ(counter.update, updates + 30) << "the frame still updates it";
  EXPECT_EQ(w.Find("a"), &a);
  w.Destroy(a);
  EXPECT_EQ(counter.destroyed, 1);
  EXPECT_EQ(w.LiveCount(), 0u);
}

TEST_F(EngineCore, CancellingAllOfAnObjectsCallsTakesItsChildrensToo) {
  World& w = World::Get();
  SceneObject& a = w.Create("a");
  SceneObject& child = w.Create("child", &a);
  SceneObject& other = w.Create("other");
  int ran = 0, steps = 0, kept = 0;
  Scheduler::After(a, 0.1f, [&] { ++ran; });
  Scheduler::After(
      child, 0.1f, [&] { ++ran; }, Clock::Real);
  Scheduler::StartRoutine(child, [&] {
    ++steps;
    return true;
  });
  Scheduler::After(other, 0.1f, [&] { ++kept; });
  Scheduler::CancelAll(a);
  Frame(30);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(kept, 1);
}

// The memory of a record freed is the memory of the next record of its size, and a top-up sets
// blocks aside for every size in use. (Sanitizer builds hand every block to the heap instead.)
TEST_F(EngineCore, TheObjectStoreReusesFreedBlocksAndSetsSpareOnesAside) {
  constexpr std::size_t kSize = 200;
  void* a = ObjectStore::Take(kSize);
  ObjectStore::Give(a, kSize);
  if (ObjectStore::FreeBlocks(kSize) == 0) GTEST_SKIP() << "the store hands every block to the heap here";
  void* b = ObjectStore::Take(kSize - 5);  // the same step of sizes
  EXPECT_EQ(b, a);
  ObjectStore::TopUp();
  EXPECT_GE(ObjectStore::FreeBlocks(kSize), ObjectStore::kSpareBlocks);
  ObjectStore::Give(b, kSize);
}

struct EaseCase {
  Ease ease;
  float half;
};

TEST_F(EngineCore, TweenValueHalfwayAndAtTheEndFollowsItsEasing) {
  const EaseCase cases[] = {
      {Ease::Linear, 5.0f}, {Ease::OutQuad, 7.5f}, {Ease::InBack, 10 * Evaluate(Ease::InBack, 0.5f)}};
  for (const EaseCase& k : cases) {
    SceneObject& a = World::Get().Create("a");
    bool done = false;
    Tweens::Move(a, {10, 0, 0}, 1.0f).WithEase(k.ease).OnComplete([&] { done = true; });
    Frame(30);
    EXPECT_NEAR(a.Position().x, k.half, 0.05f);
    EXPECT_FALSE(done);
    Frame(31);
    EXPECT_NEAR(a.Position().x, 10, 1e-4);
    EXPECT_TRUE(done);
    World::Get().Destroy(a);
  }
}

TEST_F(EngineCore, YoyoLoopGoesOutAndComesBackBeforeCompleting) {
  SceneObject& a = World::Get().Create("a");
  int done = 0;
  Tweens::Scale(a, {2, 2, 2}, 0.5f).WithEase(Ease::Linear).WithLoops(2, LoopType::Yoyo).OnComplete([&] {
    ++done;
  });
  Frame(30);
  EXPECT_NEAR(a.LocalScale().x, 2, 0.05f);
  Frame(15);
  EXPECT_NEAR(a.LocalScale().x, 1.5f, 0.05f);
  Frame(16);
  EXPECT_NEAR(a.LocalScale().x, 1, 1e-4);
  EXPECT_EQ(done, 1);
}

TEST_F(EngineCore, KillingATargetsTweensRunsNoCallback) {
  SceneObject& a = World::Get().Create("a");
  int done = 0;
  Tweens::Move(a, {1, 0, 0}, 0.5f).OnComplete([&] { ++done; });
  Tweens::Scale(a, 3, 0.5f).OnComplete([&] { ++done; });
  Frame(5);
  EXPECT_EQ(Tweens::Kill(a), 2);
  Frame(60);
  EXPECT_EQ(done, 0);
  EXPECT_LT(a.Position().x, 1.0f);
}

TEST_F(EngineCore, DelayedTweenStartsFromWhereTheNodeIsWhenTheDelayEnds) {
  SceneObject& a = World::Get().Create("a");
  Tweens::Move(a, {10, 0, 0}, 0.5f).WithDelay(0.5f).WithEase(Ease::Linear);
  Frame(10);
  a.SetPosition({4, 0, 0});
  Frame(21);
  Frame(15);
  EXPECT_NEAR(a.Position().x, 7, 0.3f);
}

struct KeptMarker : Component {};

TEST_F(EngineCore, KeptObjectSurvivesAReloadWithItsIdWhileOthersGo) {
  int builds = 0;
  ObjRef sceneObj;
  Scenes::Register("Game", [&] {
    ++builds;
    sceneObj = World::Get().Create("scene thing").Handle();
  });
  Scenes::Load("Game");
  SceneObject& kept = World::Get().Create("kept");
  kept.Add<KeptMarker>();
  kept.KeepAcrossLoads();
  SceneObject& keptChild = World::Get().Create("kept child", &kept);
  const int keptId = kept.Id();
  const ObjRef first = sceneObj;
  const ObjRef child = keptChild.Handle();

  auto op = Scenes::LoadAsync("Game");
  op->activationAllowed = false;
  Frame(10);
  EXPECT_FLOAT_EQ(op->progress, 0.9f) << "a held load stops at 0.9";
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(first) << "nothing is replaced before activation";
  op->activationAllowed = true;
  Frame(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first);
  EXPECT_TRUE(sceneObj);
  ASSERT_TRUE(World::Get().Find("kept"));
  EXPECT_EQ(World::Get().Find("kept")->Id(), keptId);
  EXPECT_TRUE(child);
}

TEST_F(EngineCore, PressAndReleaseInOneFrameAreSeenInTwoFrames) {
  Pointer::QueuePress({10, 20});
  Pointer::QueueRelease({10, 20});
  Frame();
  EXPECT_TRUE(Pointer::WentDown());
  EXPECT_FALSE(Pointer::WentUp());
  Frame();
  EXPECT_FALSE(Pointer::WentDown());
  EXPECT_TRUE(Pointer::WentUp());
  Frame();
  EXPECT_FALSE(Pointer::WentUp());
  EXPECT_FALSE(Pointer::Held());
}

// What a recording keeps of the pointer plays back as the game saw it, frame by frame: taps,
// a drag (the level map scrolls under a held pointer, and a drag's release is no tap), moves
// while up (nothing the game keeps) and several moves in one frame.
TEST_F(EngineCore, ARecordedPointerPlaysBackAsTheGameSawItEveryFrame) {
  struct Seen {
    bool down, up, held;
    Vec2 pos;
    bool operator==(const Seen&) const = default;
  };
  // The input queued before each frame.
  const std::vector<std::function<void()>> input = {
      [] { Pointer::QueueTap({10, 20}); },
      [] {},
      [] { Pointer::QueueMove({40, 40}); },  // up: not kept
      [] { Pointer::QueuePress({100, 500}); },
      [] { Pointer::QueueMove({100, 480}); },
      [] {},  // held still
      [] {
        Pointer::QueueMove({101, 460});
        Pointer::QueueMove({102, 300});
      },
      [] { Pointer::QueueRelease({102, 300}); },
      [] { Pointer::QueuePress({5, 5}); },
      [] { Pointer::QueueMove({6, 700}); },
      [] { Pointer::QueueRelease({7, 710}); },
      [] {},
  };
  std::vector<PointerTransition> recorded;
  std::vector<Seen> live, played;
  Pointer::SetObserver([&](const PointerTransition& t) { recorded.push_back(t); });
  for (const auto& queue : input) {
    queue();
    Frame();
    live.push_back({Pointer::WentDown(), Pointer::WentUp(), Pointer::Held(), Pointer::ScreenPosition()});
  }
  Reset();
  Pointer::SetScript(recorded);
  for (size_t i = 0; i < input.size(); ++i) {
    Frame();
    played.push_back({Pointer::WentDown(), Pointer::WentUp(), Pointer::Held(), Pointer::ScreenPosition()});
  }
  // Up, the pointer's place is kept only as far as a press or release needs it.
  for (size_t i = 0; i < live.size(); ++i) {
    if (live[i].held || live[i].up || live[i].down) {
      EXPECT_EQ(played[i], live[i]) << "frame " << i + 1;
    } else {
      EXPECT_FALSE(played[i].held || played[i].down || played[i].up) << "frame " << i + 1;
    }
  }
  // One event a frame at the most; a move only while held.
  for (size_t i = 1; i < recorded.size(); ++i) EXPECT_LT(recorded[i - 1].frame, recorded[i].frame);
  EXPECT_EQ(recorded.size(), 9u);  // three taps or drags, three moves
}

// The time scale changes how many fixed steps the frame takes, never their length, so a falling
// ball passes through exactly the positions it takes at the scale 1, only at another pace.
class TimeScaleTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::ResetAll(); }
  void TearDown() override { Engine::ResetAll(); }

  // Where a ball dropped from rest is after the given frames at the given scale.
  static Vec3 FallAfter(float scale, int frames) {
    Engine::ResetAll();
    SceneObject& ball = World::Get().Create("ball");
    ball.SetPosition({0, 10, 0});
    ball.Add<RigidBody>();
    Collider::Circle(ball, 0.5f);
    Time::timeScale = scale;
    for (int i = 0; i < frames; ++i) Engine::StepFrame();
    return ball.Position();
  }
};

TEST_F(TimeScaleTest, ScalesTheNumberOfFixedSteps) {
  const Vec3 after30Steps = FallAfter(1, 30);
  ASSERT_LT(after30Steps.y, 9.f) << "the ball falls";
  struct Case {
    float scale;
    int frames;
  };
  for (const Case c : {Case{0.5f, 60}, Case{2, 15}, Case{0.25f, 120}}) {
    const Vec3 at = FallAfter(c.scale, c.frames);
    EXPECT_EQ(at.x, after30Steps.x) << "scale " << c.scale;
    EXPECT_EQ(at.y, after30Steps.y) << "scale " << c.scale;
  }
  EXPECT_EQ(FallAfter(0, 30).y, 10.f) << "the scale 0 stops the simulation";
}

// A replay's focus reaches the components where the window's came when it was recorded: after
// the frames that had run, before the next frame's updates; and the window's own is not heard.
struct FocusListener : Component {
  std::vector<std::pair<uint64_t, bool>> heard;  // frames run, paused
  void OnAppPause(bool paused) override { heard.emplace_back(Time::frameCount, paused); }
};

TEST(EngineFocus, AScriptedChangeComesBeforeTheFrameAfterTheOneItCameAt) {
  Engine::ResetAll();
  FocusListener& listener = World::Get().Create("listener").Add<FocusListener>();
  Engine::SetFocusScript({{0, false}, {0, true}, {3, false}, {7, true}});
  for (int i = 0; i < 6; ++i) Engine::StepFrame();
  const std::vector<std::pair<uint64_t, bool>> want = {{0, true}, {0, false}, {3, true}};
  EXPECT_EQ(listener.heard, want) << "a change at frame 7 is not heard before 7 frames ran";
  for (int i = 0; i < 3; ++i) Engine::StepFrame();
  EXPECT_EQ(listener.heard.size(), 4u);
  EXPECT_EQ(listener.heard.back(), std::make_pair(uint64_t{7}, false));
  Engine::ResetAll();
}

}  // namespace
}  // namespace fw
