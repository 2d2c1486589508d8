// Where the pool hands out bubbles (at the spawn point, never two on one centre), and
// what a bubble's earlier life can still do once it is parked and handed out again: nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "obstacles/DropObject.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

std::vector<Vec2> Centres() {
  std::vector<Vec2> at;
  for (const Ref<Bubble>& ref : BuiltScene().pool->Bubbles())
    if (Bubble* b = ref.Get()) at.push_back(b->Object().Position().xy());
  return at;
}

bool TwoShareACentre(std::vector<Vec2> at) {
  std::sort(at.begin(), at.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return std::adjacent_find(at.begin(), at.end()) != at.end();
}

using Pool = GameFixture;

// Every object the pool hands out at the spawn point starts on it: never further off than the
// small step that keeps two circles off one centre, well under a bubble's radius (0.455).
constexpr float kAtTheSpawnPoint = 0.26f;
constexpr int kPerCase = 16;

struct HandOut {
  const char* what;
  int level;
  bool parkFirst;  // the objects come out of the pool's parked ones, not new
  bool dropObject;
};

const HandOut kHandOutCases[] = {
    {"new bubbles", kPlainLevel, false, false},
    {"reused bubbles", kPlainLevel, true, false},
    {"new drop objects", kDropObjectLevel, false, true},
    {"reused drop objects", kDropObjectLevel, true, true},
};

// Through the game's own calls: the bubble controller's CreateBubble (the opening pour and
// every refill) and the pool's drop objects (released two seconds into the play).
std::vector<Vec2> HandOutAtTheSpawnPoint(const HandOut& c) {
  PoolingManager& pool = *BuiltScene().pool;
  BubbleController* bc = BuiltScene().game->bubbleController;
  std::vector<Vec2> at;
  if (c.dropObject) {
    std::vector<DropObject*> taken;
    if (c.parkFirst) {
      for (int i = 0; i < kPerCase; ++i) taken.push_back(pool.GetDropObjectFromPool());
      for (DropObject* d : taken) pool.AddDropObjectIntoPool(d);
      EXPECT_GE(pool.AvailableDropObjects().size(), static_cast<size_t>(kPerCase));
    } else {
      EXPECT_TRUE(pool.AvailableDropObjects().empty());
    }
    for (int i = 0; i < kPerCase; ++i) {
      DropObject* d = pool.GetDropObjectFromPool();
      if (c.parkFirst) {
        EXPECT_NE(std::find(taken.begin(), taken.end(), d), taken.end());
      }
      at.push_back(d->Object().Position().xy());
    }
    return at;
  }
  if (c.parkFirst) pool.AddAllContentsIntoPool();
  EXPECT_EQ(pool.AvailableBubbles().size() >= static_cast<size_t>(kPerCase), c.parkFirst);
  const int created = pool.BubblesCreated();
  for (int i = 0; i < kPerCase; ++i) {
    bc->CreateBubble(BubbleType::Red);
    at.push_back(pool.Bubbles().back().Get()->Object().Position().xy());
  }
  EXPECT_EQ(pool.BubblesCreated(), c.parkFirst ? created : created + kPerCase);
  return at;
}

TEST_F(Pool, EveryObjectHandedOutStartsAtTheSpawnPoint) {
  for (const HandOut& c : kHandOutCases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StartGame(c.level);
    const Vec2 spawn = BuiltScene().game->bubbleController->bubbleInstantiatePosition->Position().xy();
    const std::vector<Vec2> at = HandOutAtTheSpawnPoint(c);
    ASSERT_EQ(at.size(), static_cast<size_t>(kPerCase));
    for (Vec2 p : at)
      EXPECT_LE(Distance(p, spawn), kAtTheSpawnPoint) << p.x - spawn.x << ", " << p.y - spawn.y;
    EXPECT_FALSE(TwoShareACentre(at));
  }
}

// The twin map's middle wall ends right under the spawn point: a pour on one centre balanced
// there as a single stack until the first tap.
TEST_F(Pool, APourOverTheTwinMapsMiddleWallSpreads) {
  StartGame(kThreeMapLevel);
  PressPlay();
  Seconds(8);
  const std::vector<Vec2> at = Centres();
  ASSERT_GT(at.size(), 40u);
  EXPECT_FALSE(TwoShareACentre(at));
  const Vec2 spawn = BuiltScene().game->bubbleController->bubbleInstantiatePosition->Position().xy();
  const auto nearSpawn =
      std::count_if(at.begin(), at.end(), [&](Vec2 p) { return Distance(p, spawn) < 1.0f; });
  EXPECT_LT(nearSpawn, 5);
}

// Something a bubble's life sets going, counting in `ran` each time it runs.
struct Planted {
  const char* what;
  void (*plant)(Bubble& bubble, int& ran);
  bool droppedWhenParked;  // tweens of a parked bubble run on until it is handed out
};

const Planted kPlanted[] = {
    {"a delayed call", [](Bubble& b, int& ran) { Scheduler::After(b.Object(), 0.5f, [&ran] { ++ran; }); },
     true},
    {"a delayed call on real time",
     [](Bubble& b, int& ran) {
       Scheduler::After(
           b.Object(), 0.5f, [&ran] { ++ran; }, Clock::Real);
     },
     true},
    {"a named call", [](Bubble& b, int& ran) { b.ScheduleCall("Late", 0.5f, [&ran] { ++ran; }); }, true},
    {"a routine",
     [](Bubble& b, int& ran) {
       Scheduler::StartRoutine(b.Object(), [&ran] {
         ++ran;
         return true;
       });
     },
     true},
    {"a tween's steps and completion",
     [](Bubble& b, int& ran) {
       Tweens::Value(b.Object(), 0, 1, 0.5f, [&ran](float) { ++ran; }).OnComplete([&ran] { ++ran; });
     },
     false},
    {"a move's completion",
     [](Bubble& b, int& ran) {
       Tweens::Move(b.Object(), {0, 6, 0}, 0.5f).OnComplete([&ran] { ++ran; });
     },
     false},
};

// Takes bubbles out of the pool until `wanted` comes, parking the others again behind it.
Bubble* HandOutAgain(Bubble* wanted) {
  PoolingManager& pool = *BuiltScene().pool;
  for (int i = 0; i < 1000; ++i) {
    Bubble* b = pool.GetBubbleFromPool(BubbleType::Blue);
    if (b == wanted) return b;
    pool.AddBubbleIntoPool(b);
  }
  return nullptr;
}

TEST_F(Pool, NothingOfABubblesFirstLifeReachesItOnceHandedOutAgain) {
  StartOnClearBoard();
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.what);
    Bubble* b = Place(BubbleType::Red, {0, -3});
    Frames(1);
    const ObjRef handle = b->Object().Handle();
    const Ref<Bubble> ref = b;
    int ran = 0;
    p.plant(*b, ran);
    const int planted = ran;
    BuiltScene().pool->AddBubbleIntoPool(b);
    ASSERT_EQ(HandOutAgain(b), b);
    b->Object().SetParent(BuiltScene().game->bubbleController->bubblesParent, true);
    b->Object().SetPosition({0, -3, 0});
    b->bubbleRigidbody->SetVelocity({0, 0});
    EXPECT_FALSE(handle);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<Bubble>(b)) << "a handle taken now names the new life";
    EXPECT_EQ(BuiltScene().pool->GetBubble(b->Object().Id()), b);
    Seconds(1);
    EXPECT_EQ(ran, planted);
    EXPECT_LT(Distance(b->Object().Position().xy(), {0, -3}), 0.5f) << "the old move never ran";
    ClearBoard();
  }
}

TEST_F(Pool, AParkedBubblesCallsAreDroppedWhileItWaits) {
  StartOnClearBoard();
  for (const Planted& p : kPlanted) {
    if (!p.droppedWhenParked) continue;
    SCOPED_TRACE(p.what);
    Bubble* b = Place(BubbleType::Red, {0, -3});
    Frames(1);
    int ran = 0;
    p.plant(*b, ran);
    const int planted = ran;
    BuiltScene().pool->AddBubbleIntoPool(b);
    Seconds(1);
    EXPECT_EQ(ran, planted);
    EXPECT_EQ(BuiltScene().pool->GetBubble(b->Object().Id()), b) << "parked, it keeps its life";
  }
}

}  // namespace
}  // namespace fw
