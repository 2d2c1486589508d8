// Collecting, popping, merging and refilling on a real headless game scene.
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "platform/Tween.h"

#include <algorithm>
#include <map>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Render.h"
#include "platform/Scene.h"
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
  BubbleController& Controller() { return *BuiltScene().game->bubbleController; }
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
  EXPECT_FALSE(BuiltScene().game->HasPendingStateCheck());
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
    const size_t explosivesBefore = BuiltScene().pool->ExplosiveBubbles().size();
    const Vec2 tapped = row[0]->Object().Position().xy();
    Controller().CheckBubble(row[0], true);
    EXPECT_EQ(MovesLeft(), moves - 1) << k.size;
    for (Bubble* b : row) EXPECT_FALSE(b->bubbleCollider->Enabled()) << k.size;
    // Every popped bubble is replaced; a merge adds its explosive bubble on top.
    EXPECT_EQ(OnBoard(), onBoard + (k.merges ? 1 : 0)) << k.size;
    const size_t explosives = BuiltScene().pool->ExplosiveBubbles().size() - explosivesBefore;
    EXPECT_EQ(explosives, k.merges ? 1u : 0u) << k.size;
    if (k.merges) {
      ExplosiveBubble* e = BuiltScene().pool->ExplosiveBubbles().back().Get();
      EXPECT_NEAR(e->Object().Position().x, tapped.x, 1e-3);
      EXPECT_NEAR(e->Object().Position().y, tapped.y, 1e-3);
      EXPECT_EQ(e->mergedBubbles, k.size);
    }
    EXPECT_TRUE(BuiltScene().game->HasPendingStateCheck());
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

// One fill for the tap and the board reading: the tap goes depth first, on from each bubble it
// reaches before the rest of the query (which returns colliders in creation order), and the
// board reading finds the same group.
TEST_F(Board, TheTapCollectsDepthFirstAndTheBoardReadingFindsTheSameGroup) {
  Bubble* start = Place(BubbleType::Red, {0, 0});
  Bubble* right = Place(BubbleType::Red, {0.9f, 0});
  Bubble* left = Place(BubbleType::Red, {-0.9f, 0});
  Bubble* beyond = Place(BubbleType::Red, {1.8f, 0});
  Place(BubbleType::Blue, {0, 0.9f});
  BubbleController& bc = Controller();
  bc.SetCheckBubble(start);
  bc.AddBubbleToPopList(start, true);
  EXPECT_EQ(bc.bubblesToPop, (std::vector<Bubble*>{start, right, beyond, left}));
  bc.bubblesToPop.clear();
  std::vector<BubbleController::Group> groups;
  bc.FindGroups(groups);
  std::map<BubbleType, int> sizes;
  for (const auto& g : groups) sizes[g.type] += g.size;
  EXPECT_EQ(groups.size(), 2u);
  EXPECT_EQ(sizes[BubbleType::Red], 4);
  EXPECT_EQ(sizes[BubbleType::Blue], 1);
}

TEST_F(Board, TheBagDealsEveryRecipeEntryItsCountPerCycle) {
  BubbleController& bc = Controller();
  std::map<BubbleType, int> recipe;
  for (const auto& r : BuiltScene().levels->GetCurrentLevelMapData()->GetBubbleStack())
    recipe[r.type] += r.count;
  int total = 0;
  for (auto& [t, n] : recipe) total += n;
  for (int cycle = 0; cycle < 2; ++cycle) {
    bc.ClearBubbleStack();
    std::map<BubbleType, int> dealt;
    const size_t before = BuiltScene().pool->Bubbles().size();
    for (int i = 0; i < total; ++i) bc.CreateRandomBubble();
    for (size_t i = before; i < BuiltScene().pool->Bubbles().size(); ++i)
      ++dealt[BuiltScene().pool->Bubbles()[i]->type];
    EXPECT_EQ(dealt, recipe) << "cycle " << cycle;
    EXPECT_TRUE(bc.BubbleStack().empty());
  }
}

TEST_F(Board, PoolHandsOutTheLongestParkedBubbleFirstAndNeverTwice) {
  PoolingManager& pool = *BuiltScene().pool;
  while (!pool.AvailableBubbles().empty()) Place(BubbleType::Blue, {0, -5});
  Bubble* first = Place(BubbleType::Red, {0, 0});
  Bubble* second = Place(BubbleType::Blue, {2, 0});
  pool.AddBubbleIntoPool(first);
  pool.AddBubbleIntoPool(second);
  pool.AddBubbleIntoPool(first);  // twice: still parked once
  EXPECT_EQ(std::count(pool.AvailableBubbles().begin(), pool.AvailableBubbles().end(), Ref<Bubble>(first)),
            1);
  Bubble* again = pool.GetBubbleFromPool(BubbleType::Pink);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->type, BubbleType::Pink);
  EXPECT_NEAR(again->Object().LocalScale().x, 0.91f, 1e-5);
  EXPECT_EQ(pool.GetBubbleFromPool(BubbleType::Red), second);
  const Result<void> books = pool.CheckBooks();
  EXPECT_TRUE(books) << books.Error();
}

TEST_F(Board, ExplosiveBlastPopsEveryColourInsideAndSetsOffOthersLater) {
  BubbleController& bc = Controller();
  bc.explosiveBubblePosiiton = {0, 0};
  bc.CreateExplosiveBubble(4);
  ExplosiveBubble* bomb = BuiltScene().pool->ExplosiveBubbles().back().Get();
  EXPECT_NEAR(bomb->Object().LocalScale().x, 1.2f, 1e-5);
  EXPECT_NEAR(bomb->BlastBox().x, 7.2f, 1e-4);
  EXPECT_NEAR(bomb->BlastBox().y, 1.8f, 1e-4);
  Bubble* red = Place(BubbleType::Red, {2, 0});
  Bubble* blue = Place(BubbleType::Blue, {-2.5f, 0.3f});
  Bubble* outside = Place(BubbleType::Red, {0, 2.5f});
  bc.explosiveBubblePosiiton = {3.3f, 0};
  bc.CreateExplosiveBubble(5);
  ExplosiveBubble* other = BuiltScene().pool->ExplosiveBubbles().back().Get();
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
  ASSERT_EQ(BuiltScene().pool->ExplosiveBubbles().size(), 1u);
  ExplosiveBubble* cross = BuiltScene().pool->ExplosiveBubbles().front().Get();
  EXPECT_EQ(cross->type, BubbleType::CrossExplosive);
  EXPECT_EQ(cross->mergedBubbles, 9);
  EXPECT_NEAR(cross->Object().LocalScale().x, 1.45f, 1e-4);
  EXPECT_NEAR(cross->BlastRadius(), 4.35f, 1e-3);
}

TEST_F(Board, ObjectsTheSceneDestroyedAreNeverHandedOutAgain) {
  PoolingManager& pool = *BuiltScene().pool;
  while (!pool.AvailableBubbles().empty()) Place(BubbleType::Blue, {0, -5});
  Bubble* doomed = Place(BubbleType::Red, {0, 0});
  Bubble* kept = Place(BubbleType::Red, {2, 0});
  pool.AddBubbleIntoPool(doomed);
  pool.AddBubbleIntoPool(kept);
  World::Get().Destroy(doomed->Object());  // as a reload does to what is left under the scene
  EXPECT_EQ(pool.GetBubbleFromPool(BubbleType::Green), kept);
  Bubble* fresh = pool.GetBubbleFromPool(BubbleType::Green);
  EXPECT_TRUE(fresh->Object().IsAlive());
  EXPECT_EQ(pool.GetBubble(fresh->Object().Id()), fresh);
  const PoolingManager::Census c = pool.BubbleCensus();
  EXPECT_EQ(c.dead, 1);
  EXPECT_EQ(c.inUse + c.parked + c.dead, c.created);
}

TEST_F(Board, AReloadDuringPopEffectsLeavesNoStaleCallback) {
  auto row = Row(this, BubbleType::Red, 3, {-1, 0});
  Controller().CheckBubble(row[0], true);  // effects and flights now playing
  Scenes::Load("Game");                    // no return to the pools first: the scene takes them
  Seconds(2);
  ClearBoard();
  auto again = Row(this, BubbleType::Blue, 2, {-1, 2});
  Controller().CheckBubble(again[0], true);
  Seconds(1);
  EXPECT_FALSE(again[0]->Object().ActiveSelf());
  // The bubbles the reload destroyed are forgotten, never handed out; the rest balance.
  const PoolingManager::Census c = BuiltScene().pool->BubbleCensus();
  EXPECT_GT(c.dead, 0);
  EXPECT_EQ(c.inUse + c.parked + c.dead, c.created);
}

// A pop effect goes back to its pool when its particles end. Taken back early (the game-over
// return) and handed out again by the next pop, it must play out its new run: the return of
// its first run is dropped with that life.
TEST_F(Board, AnEffectTakenBackEarlyAndHandedOutAgainPlaysItsNewRun) {
  PoolingManager& pool = *BuiltScene().pool;
  auto first = Row(this, BubbleType::Red, 2, {-1, 0});
  Controller().CheckBubble(first[0], true);
  ASSERT_EQ(pool.PopEffects().size(), 2u);
  const std::vector<ObjRef> effects = pool.PopEffects();
  const float duration = effects[0].Get()->Get<ParticleEffect>()->Duration();
  pool.AddAllContentsIntoPool();
  Seconds(duration * 0.5f);
  auto second = Row(this, BubbleType::Blue, 2, {-1, 2});
  Controller().CheckBubble(second[0], true);
  ASSERT_EQ(pool.PopEffects().size(), 2u);
  for (const ObjRef& old : effects) EXPECT_FALSE(old) << "the effect is on its second run";
  Seconds(duration * 0.75f);  // past the first run's end, before the second's
  EXPECT_EQ(pool.PopEffects().size(), 2u);
  Seconds(duration * 0.5f);
  EXPECT_TRUE(pool.PopEffects().empty());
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

// A board at rest that had a move loses it to a move of one bubble, with no bubble made or
// taken: the shuffle must come exactly when the pair is broken.
struct PairMove {
  const char* name;
  Vec2 secondRedTo;
  int reshuffles;
};
void PrintTo(const PairMove& m, std::ostream* os) { *os << m.name; }

class BoardPairMoved : public Board, public ::testing::WithParamInterface<PairMove> {};

TEST_P(BoardPairMoved, TheLastPairFoundStandsOnlyWhileItStillTouches) {
  Place(BubbleType::Red, {-3, -6});
  Bubble* second = Place(BubbleType::Red, {-2.1f, -6});
  Place(BubbleType::Blue, {0, -6});
  Place(BubbleType::Green, {3, -6});
  Seconds(1.5f);  // at rest, and the pair found
  ASSERT_EQ(SessionStats::Get().reshuffles, 0);
  second->Object().SetPosition({GetParam().secondRedTo.x, GetParam().secondRedTo.y, 0});
  Seconds(0.5f);
  EXPECT_EQ(SessionStats::Get().reshuffles, GetParam().reshuffles);
  EXPECT_FALSE(BuiltScene().game->IsFinished());
}

INSTANTIATE_TEST_SUITE_P(Board, BoardPairMoved,
                         ::testing::Values(PairMove{"PulledClearOfEveryBubble", {1.5f, -6}, 1},
                                           PairMove{"NudgedStillTouching", {-2.2f, -6}, 0},
                                           PairMove{"MovedOntoTheBlue", {0.9f, -6}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Said once on standard error; the game's log shows only the loss as any other.
bool SaidNoMoves(const std::vector<std::string>& log, const std::vector<std::string>& diagnostics) {
  static const std::string sentence = "No moves possible: the level is lost";
  static const std::string said = "warning: " + sentence;
  return std::count(diagnostics.begin(), diagnostics.end(), said) == 1 &&
         std::none_of(log.begin(), log.end(),
                      [&](const std::string& l) { return l.find(sentence) != std::string::npos; });
}

// No colour twice: no shuffle can make a group, and nothing is left to come.
TEST_F(Board, ASettledBoardWithNoColourTwiceEndsThePlayAsLost) {
  Place(BubbleType::Red, {-3, -6});
  Place(BubbleType::Blue, {0, -6});
  Place(BubbleType::Green, {3, -6});
  Seconds(3);
  EXPECT_TRUE(BuiltScene().game->IsFinished());
  EXPECT_TRUE(SaidNoMoves(log, diagnostics));
  EXPECT_EQ(SessionStats::Get().losses, 1);
  EXPECT_EQ(SessionStats::Get().reshuffles, 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "LevelFailed : Level : Level1"), log.end());
}

// Two reds that the shuffle deals 3 apart: the shuffle could not help and nothing moves again.
TEST_F(Board, ABoardAShuffleCouldNotMendEndsThePlayAsLost) {
  Place(BubbleType::Red, {-3, -6});
  Place(BubbleType::Blue, {0, -6});
  Place(BubbleType::Red, {3, -6});
  Seconds(1.5f);
  EXPECT_EQ(SessionStats::Get().reshuffles, 1);
  EXPECT_FALSE(BuiltScene().game->IsFinished()) << "a shuffled board is given its rest first";
  Seconds(1.5f);
  EXPECT_TRUE(BuiltScene().game->IsFinished());
  EXPECT_TRUE(SaidNoMoves(log, diagnostics));
}

// What can still change the board holds the decision back: an explosive bubble to tap, a state
// check on its way, a move down in progress, bubbles still falling.
TEST_F(Board, ABoardWithoutPairsWaitsForWhatIsStillToCome) {
  Place(BubbleType::Red, {-3, -6});
  Place(BubbleType::Blue, {0, -6});
  Controller().explosiveBubblePosiiton = {3, -6};
  Controller().CreateExplosiveBubble(4);
  Seconds(3);
  EXPECT_FALSE(BuiltScene().game->IsFinished()) << "the explosive bubble can still be tapped";
  BuiltScene().pool->AddAllContentsIntoPool();
  Place(BubbleType::Red, {-3, -6});
  Place(BubbleType::Blue, {0, -6});
  BuiltScene().game->CheckGameStateWithDelay(2.5f);
  Seconds(2);
  EXPECT_FALSE(BuiltScene().game->IsFinished()) << "a state check is pending";
  Bubble* falling = Place(BubbleType::Green, {3, 0});
  falling->bubbleRigidbody->SetVelocity({0, -1});
  Seconds(1.5f);
  EXPECT_FALSE(BuiltScene().game->IsFinished()) << "a bubble is still moving";
  EXPECT_FALSE(SaidNoMoves(log, diagnostics));
  falling->bubbleRigidbody->SetVelocity({0, 0});  // no gravity here: it comes to rest where it is
  Seconds(3);
  EXPECT_TRUE(BuiltScene().game->IsFinished());
  EXPECT_TRUE(SaidNoMoves(log, diagnostics));
}

TEST_F(Board, TwentyReloadsLeakNoObject) {
  for (int i = 0; i < 20; ++i) {
    BuiltScene().pool->AddAllContentsIntoPool();
    Scenes::Load("Game");
    Frames(3);
    const Result<void> books = BuiltScene().pool->CheckBooks();
    ASSERT_TRUE(books) << "reload " << i << ": " << books.Error();
  }
  const PoolingManager::Census c = BuiltScene().pool->BubbleCensus();
  EXPECT_EQ(c.dead, 0);
  EXPECT_LE(c.created, 200) << "a reload must reuse parked bubbles, not make new ones";
}

}  // namespace
}  // namespace fw
