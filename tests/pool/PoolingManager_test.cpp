// Where the pool hands out bubbles (spread across the creation area, never on one centre), and
// what a bubble's earlier life can still do once it is parked and handed out again: nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

std::vector<Vec2> Centres() {
  std::vector<Vec2> at;
  for (const Ref<Bubble>& ref : PoolingManager::Instance->Bubbles())
    if (Bubble* b = ref.Get()) at.push_back(b->Object().Position().xy());
  return at;
}

bool TwoShareACentre(std::vector<Vec2> at) {
  std::sort(at.begin(), at.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return std::adjacent_find(at.begin(), at.end()) != at.end();
}

using Pool = GameFixture;

TEST_F(Pool, BubblesHandedOutTogetherEnterAcrossTheCreationArea) {
  StartGame();
  ClearBoard();
  BubbleController* bc = GameManager::Instance->bubbleController;
  const Vec2 spawn = bc->bubbleInstantiatePosition->Position().xy();
  const Map* map = LevelManager::Instance->GetMap(LevelManager::Instance->CurrentMapIndex());
  ASSERT_NE(map, nullptr);
  const float half = 0.5f * map->GetCreationWidth();
  ASSERT_GT(half, 3.0f);
  for (int i = 0; i < 64; ++i) bc->CreateBubble(BubbleType::Red);
  const std::vector<Vec2> at = Centres();
  ASSERT_EQ(at.size(), 64u);
  EXPECT_FALSE(TwoShareACentre(at));
  float left = 0, right = 0;
  for (Vec2 p : at) {
    EXPECT_LE(std::abs(p.x - spawn.x), half + 1e-4f);
    EXPECT_GE(p.y, spawn.y - 1e-4f);  // rows go up, out of sight, never into the heap
    left = std::min(left, p.x - spawn.x);
    right = std::max(right, p.x - spawn.x);
  }
  // The whole width is used, not a ball in the middle.
  EXPECT_LT(left, -0.8f * half);
  EXPECT_GT(right, 0.8f * half);
}

// The place of a new bubble follows from its counts alone: the same counts give the same
// place, the first bubbles of a pour are apart by at least a bubble, and consecutive refills
// (one per frame) jump across the area instead of landing on one another.
TEST(SpawnOffset, IsDeterministicInsideTheAreaAndSpreads) {
  for (const float width : {0.f, 0.5f, 3.f, 7.5f, 12.f}) {
    SCOPED_TRACE(width);
    std::vector<Vec2> pour;
    for (unsigned i = 0; i < 60; ++i) {
      const Vec2 p = SpawnOffset(100 + i, i, width);
      EXPECT_EQ(p, SpawnOffset(100 + i, i, width));
      EXPECT_LE(std::abs(p.x), 0.5f * width + 1e-4f);
      EXPECT_GE(p.y, 0.f);
      pour.push_back(p);
    }
    for (size_t a = 0; a < pour.size(); ++a)
      for (size_t b = a + 1; b < pour.size(); ++b) EXPECT_GE(Distance(pour[a], pour[b]), 0.99f * kSpawnPitch);
    if (width >= 3.f) {
      // Refills of one per frame stay on the bottom row, each far from the one before.
      for (unsigned i = 0; i < 20; ++i) {
        const Vec2 p = SpawnOffset(i, 0, width), q = SpawnOffset(i + 1, 0, width);
        EXPECT_EQ(p.y, 0.f);
        EXPECT_GE(std::abs(p.x - q.x), 0.3f * width);
      }
    }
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
  const Vec2 spawn = GameManager::Instance->bubbleController->bubbleInstantiatePosition->Position().xy();
  const auto nearSpawn = std::count_if(at.begin(), at.end(), [&](Vec2 p) { return Distance(p, spawn) < 1.0f; });
  EXPECT_LT(nearSpawn, 5);
}

// Something a bubble's life sets going, counting in `ran` each time it runs.
struct Planted {
  const char* what;
  void (*plant)(Bubble& bubble, int& ran);
  bool droppedWhenParked;  // tweens of a parked bubble run on until it is handed out
};

const Planted kPlanted[] = {
    {"a delayed call", [](Bubble& b, int& ran) { Scheduler::After(b.Object(), 0.5f, [&ran] { ++ran; }); }, true},
    {"a delayed call on real time",
     [](Bubble& b, int& ran) { Scheduler::After(b.Object(), 0.5f, [&ran] { ++ran; }, Clock::Real); }, true},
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
    {"a move's completion", [](Bubble& b, int& ran) { Tweens::Move(b.Object(), {0, 6, 0}, 0.5f).OnComplete([&ran] { ++ran; }); },
     false},
};

// Takes bubbles out of the pool until `wanted` comes, parking the others again behind it.
Bubble* HandOutAgain(Bubble* wanted) {
  PoolingManager& pool = *PoolingManager::Instance;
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
    PoolingManager::Instance->AddBubbleIntoPool(b);
    ASSERT_EQ(HandOutAgain(b), b);
    b->Object().SetParent(GameManager::Instance->bubbleController->bubblesParent, true);
    b->Object().SetPosition({0, -3, 0});
    b->bubbleRigidbody->SetVelocity({0, 0});
    EXPECT_FALSE(handle);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<Bubble>(b)) << "a handle taken now names the new life";
    EXPECT_EQ(PoolingManager::Instance->GetBubble(b->Object().InstanceId()), b);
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
    PoolingManager::Instance->AddBubbleIntoPool(b);
    Seconds(1);
    EXPECT_EQ(ran, planted);
    EXPECT_EQ(PoolingManager::Instance->GetBubble(b->Object().InstanceId()), b) << "parked, it keeps its life";
  }
}

}  // namespace
}  // namespace fw
