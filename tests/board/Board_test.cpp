// Collecting, popping, merging and refilling on a real headless game scene.
#include <gtest/gtest.h>

#include "platform/Tween.h"

#include <algorithm>
#include <map>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/LevelManager.h"
#include "platform/Scene.h"
#include "core/SessionStats.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

class Board : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartOnClearBoard();
  }
  BubbleController& Controller() { return *GameManager::Instance->bubbleController; }
  int OnBoard() { return Controller().BubblesOnBoard(); }
};

// A row of bubbles 0.9 apart: each touches its neighbours within the 0.75 query radius.
std::vector<Bubble*> Row(Board* self, BubbleType type, int n, Vec2 start, float step = 0.9f) {
  std::vector<Bubble*> out;
  for (int i = 0; i < n; ++i) out.push_back(self->Place(type, start + Vec2{step * static_cast<float>(i), 0}));
  return out;
}

TEST_F(Board, GroupOfOneIsIgnoredAndTakesNoMove) {
  Bubble* lone = Place(BubbleType::Red, {0, 0});
  Place(BubbleType::Blue, {0.9f, 0});
  const int moves = MovesLeft();
  Controller().CheckBubble(lone, true);
  EXPECT_EQ(MovesLeft(), moves);
  EXPECT_TRUE(lone->bubbleCollider->Enabled());
  EXPECT_TRUE(Controller().bubblesToPop.empty());
  EXPECT_FALSE(GameManager::Instance->HasPendingStateCheck());
}

TEST_F(Board, ATappedLoneBubbleWigglesBackToRestButOnlyForATap) {
  Bubble* lone = Place(BubbleType::Red, {0, 0});
  Controller().CheckBubble(lone, false);  // a check the game makes itself: no answer to give
  EXPECT_EQ(Tweens::CountFor(lone->Object()), 0);
  Controller().CheckBubble(lone, true);
  EXPECT_EQ(Tweens::CountFor(lone->Object()), 1);
  Seconds(BubbleController::kWiggleSeconds + 0.1f);
  EXPECT_EQ(Tweens::CountFor(lone->Object()), 0);
  EXPECT_TRUE(lone->Object().ActiveInHierarchy());
}

struct GroupCase {
  int size;
  bool merges;
};

TEST_F(Board, GroupsPopOrMergeTakeOneMoveAndAreReplaced) {
  const GroupCase cases[] = {{2, false}, {3, false}, {4, true}, {6, true}};
  float y = -4;
  for (const GroupCase& k : cases) {
    auto row = Row(this, BubbleType::Green, k.size, {-3, y});
    Place(BubbleType::Yellow, {-3 + 0.9f * static_cast<float>(k.size), y});  // a stranger stops the fill
    const int moves = MovesLeft();
    const int onBoard = OnBoard();
    const size_t explosivesBefore = PoolingManager::Instance->explosiveBubbles.size();
    const Vec2 tapped = row[0]->Object().Position().xy();
    Controller().CheckBubble(row[0], true);
    EXPECT_EQ(MovesLeft(), moves - 1) << k.size;
    for (Bubble* b : row) EXPECT_FALSE(b->bubbleCollider->Enabled()) << k.size;
    // Every popped bubble is replaced; a merge adds its explosive bubble on top.
    EXPECT_EQ(OnBoard(), onBoard + (k.merges ? 1 : 0)) << k.size;
    const size_t explosives = PoolingManager::Instance->explosiveBubbles.size() - explosivesBefore;
    EXPECT_EQ(explosives, k.merges ? 1u : 0u) << k.size;
    if (k.merges) {
      ExplosiveBubble* e = PoolingManager::Instance->explosiveBubbles.back().Get();
      EXPECT_NEAR(e->Object().Position().x, tapped.x, 1e-3);
      EXPECT_NEAR(e->Object().Position().y, tapped.y, 1e-3);
      EXPECT_EQ(e->mergedBubbles, k.size);
    }
    EXPECT_TRUE(GameManager::Instance->HasPendingStateCheck());
    y += 2;
  }
}

TEST_F(Board, FloodFillFollowsTouchingSameColouredBubblesOnly) {
  // Red at 0 and 1.8 do not touch each other, the red between joins them; the red beyond the
  // blue does not belong.
  Bubble* a = Place(BubbleType::Red, {0, 0});
  Bubble* b = Place(BubbleType::Red, {0.9f, 0});
  Bubble* c = Place(BubbleType::Red, {1.8f, 0});
  Place(BubbleType::Blue, {2.7f, 0});
  Bubble* far = Place(BubbleType::Red, {3.6f, 0});
  Controller().CheckBubble(c, true);
  for (Bubble* x : {a, b, c}) EXPECT_FALSE(x->bubbleCollider->Enabled());
  EXPECT_TRUE(far->bubbleCollider->Enabled());
}

TEST_F(Board, TheBagDealsEveryRecipeEntryItsCountPerCycle) {
  BubbleController& bc = Controller();
  std::map<BubbleType, int> recipe;
  for (const auto& r : LevelManager::Instance->GetCurrentLevelMapData()->GetBubbleStack()) recipe[r.type] += r.count;
  int total = 0;
  for (auto& [t, n] : recipe) total += n;
  for (int cycle = 0; cycle < 2; ++cycle) {
    bc.ClearBubbleStack();
    std::map<BubbleType, int> dealt;
    const size_t before = PoolingManager::Instance->bubbles.size();
    for (int i = 0; i < total; ++i) bc.CreateRandomBubble();
    for (size_t i = before; i < PoolingManager::Instance->bubbles.size(); ++i)
      ++dealt[PoolingManager::Instance->bubbles[i]->type];
    EXPECT_EQ(dealt, recipe) << "cycle " << cycle;
    EXPECT_TRUE(bc.BubbleStack().empty());
  }
}

TEST_F(Board, PoolHandsOutTheLongestParkedBubbleFirstAndNeverTwice) {
  PoolingManager& pool = *PoolingManager::Instance;
  while (!pool.availableBubbles.empty()) Place(BubbleType::Blue, {0, -5});
  Bubble* first = Place(BubbleType::Red, {0, 0});
  Bubble* second = Place(BubbleType::Blue, {2, 0});
  pool.AddBubbleIntoPool(first);
  pool.AddBubbleIntoPool(second);
  pool.AddBubbleIntoPool(first);  // twice: still parked once
  EXPECT_EQ(std::count(pool.availableBubbles.begin(), pool.availableBubbles.end(), Ref<Bubble>(first)), 1);
  Bubble* again = pool.GetBubbleFromPool(BubbleType::Pink);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->type, BubbleType::Pink);
  EXPECT_NEAR(again->Object().LocalScale().x, 0.91f, 1e-5);
  EXPECT_EQ(pool.GetBubbleFromPool(BubbleType::Red), second);
  std::string why;
  EXPECT_TRUE(pool.CheckBooks(&why)) << why;
}

TEST_F(Board, ExplosiveBlastPopsEveryColourInsideAndSetsOffOthersLater) {
  BubbleController& bc = Controller();
  bc.explosiveBubblePosiiton = {0, 0};
  bc.CreateExplosiveBubble(4);
  ExplosiveBubble* bomb = PoolingManager::Instance->explosiveBubbles.back().Get();
  EXPECT_NEAR(bomb->Object().LocalScale().x, 1.2f, 1e-5);
  EXPECT_NEAR(bomb->BlastBox().x, 7.2f, 1e-4);
  EXPECT_NEAR(bomb->BlastBox().y, 1.8f, 1e-4);
  Bubble* red = Place(BubbleType::Red, {2, 0});
  Bubble* blue = Place(BubbleType::Blue, {-2.5f, 0.3f});
  Bubble* outside = Place(BubbleType::Red, {0, 2.5f});
  bc.explosiveBubblePosiiton = {3.3f, 0};
  bc.CreateExplosiveBubble(5);
  ExplosiveBubble* other = PoolingManager::Instance->explosiveBubbles.back().Get();
  Frames(1);
  const int moves = MovesLeft();
  bc.CheckBubble(bomb, true);
  bc.CheckBubble(bomb, true);  // a second tap while it blinks is ignored
  Seconds(0.25f);
  EXPECT_FALSE(red->bubbleCollider->Enabled());
  EXPECT_FALSE(blue->bubbleCollider->Enabled());
  EXPECT_TRUE(outside->bubbleCollider->Enabled());
  EXPECT_EQ(MovesLeft(), moves - 1);
  EXPECT_TRUE(other->Object().ActiveSelf()) << "a blast sets other explosive bubbles off later";
  Seconds(1.3f);
  EXPECT_FALSE(other->Object().ActiveSelf());
  EXPECT_EQ(MovesLeft(), moves - 1) << "a chain reaction costs no move";
}

TEST_F(Board, TwoHorizontalExplosivesThatTouchBecomeOneCross) {
  BubbleController& bc = Controller();
  bc.explosiveBubblePosiiton = {0, 0};
  bc.CreateExplosiveBubble(4);
  bc.explosiveBubblePosiiton = {1.0f, 0};
  bc.CreateExplosiveBubble(5);
  Seconds(0.8f);
  ASSERT_EQ(PoolingManager::Instance->explosiveBubbles.size(), 1u);
  ExplosiveBubble* cross = PoolingManager::Instance->explosiveBubbles.front().Get();
  EXPECT_EQ(cross->type, BubbleType::CrossExplosive);
  EXPECT_EQ(cross->mergedBubbles, 9);
  EXPECT_NEAR(cross->Object().LocalScale().x, 1.45f, 1e-4);
  EXPECT_NEAR(cross->BlastRadius(), 4.35f, 1e-3);
}

TEST_F(Board, ObjectsTheSceneDestroyedAreNeverHandedOutAgain) {
  PoolingManager& pool = *PoolingManager::Instance;
  while (!pool.availableBubbles.empty()) Place(BubbleType::Blue, {0, -5});
  Bubble* doomed = Place(BubbleType::Red, {0, 0});
  Bubble* kept = Place(BubbleType::Red, {2, 0});
  pool.AddBubbleIntoPool(doomed);
  pool.AddBubbleIntoPool(kept);
  World::Get().Destroy(doomed->Object());  // as a reload does to what is left under the scene
  EXPECT_EQ(pool.GetBubbleFromPool(BubbleType::Green), kept);
  Bubble* fresh = pool.GetBubbleFromPool(BubbleType::Green);
  EXPECT_TRUE(fresh->Object().IsAlive());
  EXPECT_EQ(pool.GetBubble(fresh->Object().InstanceId()), fresh);
  const PoolingManager::Census c = pool.BubbleCensus();
  EXPECT_EQ(c.dead, 1);
  EXPECT_EQ(c.both, 0);
  EXPECT_EQ(c.inUse + c.parked + c.dead, c.created);
}

TEST_F(Board, AReloadDuringPopEffectsLeavesNoStaleCallback) {
  auto row = Row(this, BubbleType::Red, 3, {-1, 0});
  Controller().CheckBubble(row[0], true);  // effects and flights now playing
  Scenes::Load("Game");                     // no return to the pools first: the scene takes them
  Seconds(2);
  ClearBoard();
  auto again = Row(this, BubbleType::Blue, 2, {-1, 2});
  Controller().CheckBubble(again[0], true);
  Seconds(1);
  EXPECT_FALSE(again[0]->Object().ActiveSelf());
  // The bubbles the reload destroyed are forgotten, never handed out; the rest balance.
  const PoolingManager::Census c = PoolingManager::Instance->BubbleCensus();
  EXPECT_EQ(c.both, 0);
  EXPECT_GT(c.dead, 0);
  EXPECT_EQ(c.inUse + c.parked + c.dead, c.created);
}

TEST_F(Board, ASettledBoardWithNoMoveIsReshuffledIntoOne) {
  const BubbleType colours[] = {BubbleType::Red, BubbleType::Blue, BubbleType::Green};
  for (int i = 0; i < 9; ++i) Place(colours[i % 3], {-3.6f + 0.9f * static_cast<float>(i), -6.0f});
  std::vector<BubbleController::Group> groups;
  Controller().FindGroups(groups);
  ASSERT_TRUE(std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.size == 1; }));
  Seconds(2);
  Controller().FindGroups(groups);
  EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.size >= 2; }));
  EXPECT_EQ(SessionStats::Get().reshuffles, 1);
}

TEST_F(Board, TwentyReloadsLeakNoObject) {
  for (int i = 0; i < 20; ++i) {
    PoolingManager::Instance->AddAllContentsIntoPool();
    Scenes::Load("Game");
    Frames(3);
    std::string why;
    ASSERT_TRUE(PoolingManager::Instance->CheckBooks(&why)) << "reload " << i << ": " << why;
  }
  const PoolingManager::Census c = PoolingManager::Instance->BubbleCensus();
  EXPECT_EQ(c.dead, 0);
  EXPECT_LE(c.created, 200) << "a reload must reuse parked bubbles, not make new ones";
}

}  // namespace
}  // namespace fw
