// Where the pool hands out bubbles: side by side at the spawn point, never on one centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

std::vector<Vec2> Centres() {
  std::vector<Vec2> at;
  for (const Ref<Bubble>& ref : PoolingManager::Instance->bubbles)
    if (Bubble* b = ref.Get()) at.push_back(b->Object().Position().xy());
  return at;
}

bool TwoShareACentre(std::vector<Vec2> at) {
  std::sort(at.begin(), at.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return std::adjacent_find(at.begin(), at.end()) != at.end();
}

using Pool = GameFixture;

TEST_F(Pool, BubblesHandedOutTogetherEnterSideBySideAtTheSpawnPoint) {
  StartGame();
  ClearBoard();
  BubbleController* bc = GameManager::Instance->bubbleController;
  const Vec2 spawn = bc->bubbleInstantiatePosition->Position().xy();
  for (int i = 0; i < 64; ++i) bc->CreateBubble(BubbleType::Red);
  const std::vector<Vec2> at = Centres();
  ASSERT_EQ(at.size(), 64u);
  EXPECT_FALSE(TwoShareACentre(at));
  for (Vec2 p : at) EXPECT_LT(Distance(p, spawn), 0.6f);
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

}  // namespace
}  // namespace fw
