// Explosive bubbles on a hand-made board without gravity: their size and blast by merged
// count, merging up to the giant kind, chain reactions, and the guards that keep a bubble
// from acting twice (a second tap, a late trigger, a blink that meets a merge).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

// Until counts time in this unit, so time checks below allow a tolerance of a whole number of
// frames.
constexpr float kFrame = 1.0f / 60.0f;
// Comes to 0.455. A bubble is hit when its edge reaches into the blast box, so edge tests add this
// to half the box.
constexpr float kOrdinaryRadius = 0.5f * 0.91f;  // the pool hands ordinary bubbles out at 0.91

// One UpdateScores event for an explosive kind. The tests count these to tell how many times a
// bubble exploded or was absorbed.
struct Report {
  GoalType type;
  float delay;
};

class Explosive : public GameFixture {
 protected:
  // The scene has to be built before there is a LevelManager to subscribe to, so the order
  // matters. The filter drops goals of plain colours; a red or green bubble popped by a blast
  // leaves reports.size() untouched.
  void SetUp() override {
    GameFixture::SetUp();
    StartOnClearBoard();
    BuiltScene().levels->UpdateScores.Subscribe([this](GoalType type, float delay) {
      if (IsExplosive(GameManager::GetBubbleTypeFromGoalType(type))) reports.push_back({type, delay});
    });
  }
  BubbleController& Controller() { return *BuiltScene().game->bubbleController; }
  // The controller takes the place of the new bubble from a field and not as an argument, so the
  // field is set before the call. The pool appends the bubble it hands out, which is why the
  // newest one is at the back.
  ExplosiveBubble* Bomb(int merged, Vec2 at) {
    Controller().explosiveBubblePosiiton = at;
    Controller().CreateExplosiveBubble(merged);
    return BuiltScene().pool->ExplosiveBubbles().back().Get();
  }
  // A parked bubble is switched off and not destroyed, so tests may go on reading its fields and
  // its collider.
  static bool Parked(const Bubble* b) { return !b->Object().ActiveInHierarchy(); }
  // Steps frame by frame until `done` holds; returns the seconds that took, or -1.
  template <class Fn>
  float Until(Fn done, float limit = 3) {
    // A frame is stepped before the first check, so success returns at least kFrame and can't be
    // mistaken for the -1 of a timeout. The default limit of 3 seconds is 180 frames.
    for (int f = 1; f <= static_cast<int>(limit * 60); ++f) {
      Frames(1);
      if (done()) return static_cast<float>(f) * kFrame;
    }
    return -1;
  }
  // Goes through the pointer queue, and so through the pick on the bubble layer, where CheckBubble
  // called directly goes past both. The two frames let the queued tap be read and acted on.
  void Tap(Vec2 world) {
    Pointer::QueueTap(Camera::Main()->WorldToScreen(world));
    Frames(2);
  }
  std::vector<Report> reports;
};

struct SizeCase {
  int merged;
  float scale;
  Vec2 box;
};

TEST_F(Explosive, SizeAndBlastBoxFollowTheMergedCount) {
  // The scale is 1 + 0.05 per merged bubble: 4 gives 1.2, 7 gives 1.35, 10 gives 1.5. Twelve would
  // give 1.6 but stays at 1.5, the limit for this kind. The box is 6 by 1.5 times the scale, so 4
  // gives 7.2 by 1.8.
  const SizeCase cases[] = {{4, 1.2f, {7.2f, 1.8f}},
                            {7, 1.35f, {8.1f, 2.025f}},
                            {10, 1.5f, {9.0f, 2.25f}},
                            {12, 1.5f, {9.0f, 2.25f}}};
  // The bubbles stand two apart so that none touches its neighbour; a contact could start a merge
  // and change the sizes measured.
  float x = -3;
  for (const SizeCase& k : cases) {
    ExplosiveBubble* e = Bomb(k.merged, {x, -4});
    x += 2;
    EXPECT_EQ(e->type, BubbleType::HorizontalExplosive) << k.merged;
    EXPECT_EQ(e->mergedBubbles, k.merged);
    EXPECT_NEAR(e->Object().LocalScale().x, k.scale, 1e-5) << k.merged;
    EXPECT_NEAR(e->Object().LocalScale().y, k.scale, 1e-5) << k.merged;
    ASSERT_TRUE(e->BlastIsBox());
    EXPECT_NEAR(e->BlastBox().x, k.box.x, 1e-4) << k.merged;
    EXPECT_NEAR(e->BlastBox().y, k.box.y, 1e-4) << k.merged;
    EXPECT_TRUE(e->horizontalArrows->ActiveSelf());
    EXPECT_FALSE(e->verticalArrows->ActiveSelf());
  }
}

// Bubbles just inside and just outside the edges of the box: the query really uses it.
TEST_F(Explosive, BlastTakesEveryColourInsideItsBoxAndNothingBeyond) {
  // Four is the smallest blast tested and 12 one at the size limit, so a query with a fixed box
  // would miss on one of them.
  for (int merged : {4, 12}) {
    // One of the two neighbours is inside and the other outside, then the roles swap. Width and
    // height are thus each tested from both sides of their edge.
    for (bool insideRight : {true, false}) {
      ClearBoard();
      const Vec2 at{-1.5f, -3};
      ExplosiveBubble* e = Bomb(merged, at);
      const Vec2 half = e->BlastBox() * 0.5f;
      // For 4 merged the half width is 3.6, so the limit is 3.6 + 0.455 = 4.055; the red bubble
      // stands at 4.005 or 4.105. Upwards the limit is 0.9 + 0.455 = 1.355, with green at 1.405 or
      // 1.305.
      const float right = half.x + kOrdinaryRadius + (insideRight ? -0.05f : 0.05f);
      const float top = half.y + kOrdinaryRadius + (insideRight ? 0.05f : -0.05f);
      Bubble* side = Place(BubbleType::Red, at + Vec2{right, 0});
      Bubble* above = Place(BubbleType::Green, at + Vec2{1.5f, top});
      Frames(1);
      Controller().CheckBubble(e, true);
      ASSERT_GT(Until([&] { return Parked(e); }), 0);
      // A popped bubble has its collider off, so a disabled collider means that the blast took it.
      EXPECT_EQ(!side->bubbleCollider->Enabled(), insideRight) << merged;
      EXPECT_EQ(!above->bubbleCollider->Enabled(), !insideRight) << merged;
    }
  }
}

TEST_F(Explosive, TouchingExplosivesBecomeACrossAndThenAGiant) {
  ExplosiveBubble* a = Bomb(4, {-0.5f, -3});
  ExplosiveBubble* b = Bomb(5, {0.5f, -3});
  Seconds(0.6f);
  // Either bubble may be the one that absorbs, so the survivor is found by which one was parked.
  ExplosiveBubble* cross = Parked(a) ? b : a;
  ASSERT_TRUE(Parked(a) != Parked(b)) << "one absorbs the other";
  EXPECT_EQ(cross->type, BubbleType::CrossExplosive);
  // The counts add up, 4 + 5 = 9. The size follows as 1 + 9 × 0.05 = 1.45, and the round blast of
  // a cross has a radius of three times that, 4.35.
  EXPECT_EQ(cross->mergedBubbles, 9);
  EXPECT_NEAR(cross->Object().LocalScale().x, 1.45f, 1e-4);
  EXPECT_NEAR(cross->BlastRadius(), 4.35f, 1e-3);
  EXPECT_FALSE(cross->BlastIsBox());
  EXPECT_NEAR(cross->Object().Position().x, 0, 0.05f) << "they meet at their midpoint";
  EXPECT_TRUE(cross->horizontalArrows->ActiveSelf());
  EXPECT_TRUE(cross->verticalArrows->ActiveSelf());
  // A merge reports one goal, of the kind that was absorbed, and at once; the survivor reports
  // nothing.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, GoalType::HorizontalExplosive);
  EXPECT_EQ(reports[0].delay, 0);

  // The survivor has moved to the midpoint, so the third bubble is placed relative to where it is
  // now.
  const Vec2 c = cross->Object().Position().xy();
  ExplosiveBubble* h = Bomb(6, c + Vec2{1.2f, 0});
  Seconds(0.6f);
  ExplosiveBubble* giant = Parked(cross) ? h : cross;
  ASSERT_TRUE(Parked(cross) != Parked(h));
  EXPECT_EQ(giant->type, BubbleType::GiantExplosive);
  // 9 + 6 = 15 gives a scale of 1.75 and a radius of 5.25. The limit of 1.5 seen on the horizontal
  // kind does not hold for a giant.
  EXPECT_EQ(giant->mergedBubbles, 15);
  EXPECT_NEAR(giant->Object().LocalScale().x, 1.75f, 1e-5);
  EXPECT_NEAR(giant->BlastRadius(), 5.25f, 1e-4);
  EXPECT_FALSE(giant->horizontalArrows->ActiveSelf());
  EXPECT_FALSE(giant->verticalArrows->ActiveSelf());
  ASSERT_EQ(reports.size(), 2u);
  // The kind reported depends on which partner was absorbed, and that is left open.
  EXPECT_TRUE(reports[1].type == GoalType::HorizontalExplosive ||
              reports[1].type == GoalType::CrossExplosive);

  // A giant merges with nothing, whoever touches whom.
  ExplosiveBubble* late = Bomb(4, giant->Object().Position().xy() + Vec2{-1.3f, 0});
  // Longer than the 0.6 seconds in which the merges above were over, so an unwanted one would show
  // by now.
  Seconds(1);
  EXPECT_FALSE(Parked(giant));
  EXPECT_FALSE(Parked(late));
  EXPECT_EQ(giant->type, BubbleType::GiantExplosive);
  EXPECT_EQ(late->type, BubbleType::HorizontalExplosive);
  EXPECT_TRUE(late->isCollisionDetectionActive);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Explosive, BlastSetsAnotherOffOneSecondLaterWithoutPoppingIt) {
  // The two are 3 apart, within the half width of 3.6, so the first blast reaches the second.
  ExplosiveBubble* first = Bomb(4, {-1, -3});
  ExplosiveBubble* second = Bomb(4, {2, -3});
  Frames(1);
  Controller().CheckBubble(first, true);
  const float blast = Until([&] { return Parked(first); });
  // The blink lasts 0.2 seconds and the bubble is parked when it ends.
  EXPECT_NEAR(blast, 0.2f, 2 * kFrame);
  EXPECT_TRUE(second->bubbleCollider->Enabled());
  EXPECT_FALSE(second->isBlinking);
  // Counted from the blast, since Until starts anew at each call.
  const float blink = Until([&] { return second->isBlinking; });
  EXPECT_NEAR(blink, 1.0f, 2 * kFrame);
  const float boom = Until([&] { return Parked(second); });
  EXPECT_NEAR(boom, 0.2f, 2 * kFrame);
  ASSERT_EQ(reports.size(), 2u);
  for (const Report& r : reports) EXPECT_EQ(r.type, GoalType::HorizontalExplosive);
}

// Once the level is won a blast sets nothing off, while a trigger scheduled before still fires;
// its pops ask for another state check, which must not decide the play a second time.
TEST_F(Explosive, AfterTheWinBlastsSetNothingOffAndThePlayIsDecidedOnce) {
  ExplosiveBubble* first = Bomb(4, {-2, -3});
  ExplosiveBubble* second = Bomb(4, {1, -3});
  // Six to the right of the first, past its half width of 3.6, so the first blast does not
  // schedule a trigger for it before the win.
  ExplosiveBubble* third = Bomb(4, {4, -1.5f});
  // These stand 4.5 and 5.5 from the first bubble, beyond its reach of 4.055, so they are left for
  // the second blast to pop after the win.
  Place(BubbleType::Red, {2.5f, -3});
  Place(BubbleType::Green, {3.5f, -3});
  Frames(1);
  Controller().CheckBubble(first, true);
  ASSERT_GT(Until([&] { return Parked(first); }), 0);
  LevelData& level = *BuiltScene().levels->CurrentLevel();
  // Each event lowers its goal until the score is 0. The guard ends the loop if a goal does not go
  // down.
  for (const auto& goal : level.GetGoals())
    for (int guard = 0; goal->score > 0 && guard < 1000; ++guard)
      BuiltScene().levels->UpdateScores.Invoke(goal->type, 0);
  // The win is decided at once, as isGameCompleted shows, while the end of play waits for the
  // delay. All this fits into the one second before the second bubble's trigger.
  BuiltScene().game->CheckGameStateWithDelay(0.1f);
  ASSERT_TRUE(BuiltScene().game->isGameCompleted);
  Seconds(0.3f);
  ASSERT_TRUE(BuiltScene().game->IsFinished());
  EXPECT_EQ(SessionStats::Get().wins, 1);

  ASSERT_GT(Until([&] { return Parked(second); }), 0) << "a trigger from before the win still fires";
  // Leaves time for a trigger of one second, a blink of 0.2 and a late state check, so the counts
  // below are final.
  Seconds(4);
  EXPECT_FALSE(Parked(third));
  EXPECT_FALSE(third->isBlinking);
  EXPECT_EQ(SessionStats::Get().wins, 1);
  EXPECT_EQ(SessionStats::Get().losses, 0);
}

TEST_F(Explosive, ATriggerForABubbleHandedOutAgainDoesNothing) {
  ExplosiveBubble* first = Bomb(4, {-1, -3});
  ExplosiveBubble* second = Bomb(4, {2, -3});
  Frames(1);
  Controller().CheckBubble(first, true);
  ASSERT_GT(Until([&] { return Parked(first); }), 0);
  // Its trigger is on the way; it leaves the board and comes back for another merge.
  BuiltScene().pool->AddExplosiveBubbleIntoPool(second);
  EXPECT_EQ(Bomb(6, {-3, 2}), first);  // the pool hands out the longest parked first
  ASSERT_EQ(Bomb(5, {3, 2}), second);
  // The old trigger was due one second after the blast, so it has come and gone by now.
  Seconds(1.5f);
  EXPECT_FALSE(second->isBlinking);
  EXPECT_FALSE(Parked(second));
  EXPECT_EQ(second->mergedBubbles, 5);
  EXPECT_EQ(reports.size(), 1u);
}

// Parked in the middle of a merge (as a reload parks everything) and handed out again: the
// old slide and the old merge's completion must not reach the new life.
TEST_F(Explosive, ABubbleHandedOutAgainKeepsNothingOfItsLastLife) {
  Bomb(4, {-0.5f, -3});
  Bomb(4, {0.5f, -3});
  // Two frames are enough for the contact to be seen and the merge to start, and too few for it to
  // end.
  Frames(2);
  ClearBoard();
  ExplosiveBubble* left = Bomb(5, {-3, 1});
  ExplosiveBubble* right = Bomb(6, {3, 1});
  // A merge is over within 0.6 seconds, so a leftover completion would have run. It would show as
  // a changed kind, a parked bubble or a report.
  Seconds(0.8f);
  for (ExplosiveBubble* e : {left, right}) {
    EXPECT_FALSE(Parked(e));
    EXPECT_EQ(e->type, BubbleType::HorizontalExplosive);
    EXPECT_NEAR(e->Object().Position().y, 1, 0.05f);
    EXPECT_TRUE(e->isCollisionDetectionActive);
    EXPECT_EQ(e->Object().Layer(), Physics::Layer("Bubble"));
  }
  // The old slide led to the midpoint at x 0, y -3, so a leftover one would pull both bubbles off
  // these places.
  EXPECT_NEAR(left->Object().Position().x, -3, 0.05f);
  EXPECT_NEAR(right->Object().Position().x, 3, 0.05f);
  EXPECT_TRUE(reports.empty());
}

TEST_F(Explosive, ASecondTapWhileItBlinksIsIgnored) {
  ExplosiveBubble* e = Bomb(4, {0, -3});
  Bubble* red = Place(BubbleType::Red, {2, -3});
  Bubble* blue = Place(BubbleType::Blue, {-2, -3});
  Frames(1);
  const int moves = MovesLeft();
  Tap(e->Object().Position().xy());
  ASSERT_TRUE(e->isBlinking);
  // The first tap took two frames of a blink of 0.2 seconds, so this one lands while it still
  // runs.
  Tap(e->Object().Position().xy());
  EXPECT_EQ(Tweens::CountFor(e->Object()), 1) << "no second blink";
  Seconds(0.6f);
  EXPECT_TRUE(Parked(e));
  EXPECT_FALSE(red->bubbleCollider->Enabled());
  EXPECT_FALSE(blue->bubbleCollider->Enabled());
  EXPECT_EQ(reports.size(), 1u) << "it explodes once";
  EXPECT_EQ(MovesLeft(), moves - 1);
  EXPECT_TRUE(e->bubbleRigidbody->IsKinematic()) << "a parked bubble stays kinematic";
}

// A contact during the blink does not start a merge: the bubble explodes as tapped, and the
// one it touched stays what it was until the blast sets it off in turn.
TEST_F(Explosive, ABlinkingBubbleNeitherStartsNorJoinsAMerge) {
  ExplosiveBubble* tapped = Bomb(4, {0, -3});
  Frames(1);
  // The blink has to run before the second bubble appears beside it, or the contact would start an
  // ordinary merge.
  Controller().CheckBubble(tapped, true);
  ExplosiveBubble* touching = Bomb(5, {1.0f, -3});
  // A merge starts within two frames of a contact, and three frames are still well inside the
  // blink.
  Frames(3);
  EXPECT_TRUE(touching->isCollisionDetectionActive);
  EXPECT_EQ(touching->Object().Layer(), Physics::Layer("Bubble"));
  ASSERT_GT(Until([&] { return Parked(tapped); }), 0);
  EXPECT_EQ(touching->type, BubbleType::HorizontalExplosive);
  EXPECT_EQ(touching->mergedBubbles, 5);
  EXPECT_FALSE(Parked(touching));
  ASSERT_GT(Until([&] { return Parked(touching); }), 0) << "the blast sets it off";
  // Gives a second explosion or a late merge time to report before the events are counted.
  Seconds(1);
  ASSERT_EQ(reports.size(), 2u) << "each counted once, nothing counted for a merge";
  for (const Report& r : reports) EXPECT_EQ(r.type, GoalType::HorizontalExplosive);
}

TEST_F(Explosive, AMergingBubbleIgnoresTapsAndTriggers) {
  ExplosiveBubble* a = Bomb(4, {-0.5f, -3});
  ExplosiveBubble* b = Bomb(4, {0.5f, -3});
  Frames(2);
  ASSERT_FALSE(b->isCollisionDetectionActive) << "the merge has begun";
  // The change of layer is what hides a merging bubble from taps: the pick asks for bubbleLayer
  // and finds nothing there.
  EXPECT_EQ(b->Object().Layer(), Physics::Layer("MergingBubble"));
  EXPECT_EQ(Physics::PointPick(b->Object().Position().xy(), Controller().bubbleLayer), nullptr);
  const int moves = MovesLeft();
  Tap(b->Object().Position().xy());
  // This call goes past the pick, so it tests the guard inside CheckBubble and not the layer.
  Controller().CheckBubble(a, false);  // as a chain trigger would
  EXPECT_FALSE(a->isBlinking);
  EXPECT_FALSE(b->isBlinking);
  Seconds(0.6f);
  ExplosiveBubble* cross = Parked(a) ? b : a;
  EXPECT_EQ(cross->type, BubbleType::CrossExplosive);
  EXPECT_EQ(cross->Object().Layer(), Physics::Layer("Bubble"));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(MovesLeft(), moves);
}

// Collects the effects of a node and then those of its children, depth first, so nested layers of
// an explosion are found too.
std::vector<ParticleEffect*> Layers(const SceneObject& node) {
  std::vector<ParticleEffect*> out;
  node.GetAll(out);
  for (const SceneObject* child : node.Children()) {
    auto more = Layers(*child);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

TEST_F(Explosive, TheExplosionPlaysEveryLayerAndGoesBackAfterItsDuration) {
  PoolingManager& pool = *BuiltScene().pool;
  ExplosiveBubble* e = Bomb(4, {0, -3});
  Frames(1);
  Controller().CheckBubble(e, true);
  ASSERT_GT(Until([&] { return Parked(e); }), 0);
  ASSERT_EQ(pool.ExplosionEffects().size(), 1u);
  SceneObject* effect = pool.ExplosionEffects().front().Get();
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(effect->Position().x, 0, 0.05f);
  const auto layers = Layers(*effect);
  ASSERT_GE(layers.size(), 2u);
  // The effect may go back to the pool only when its longest layer is over, so the maximum is what
  // counts.
  float duration = 0;
  for (ParticleEffect* ps : layers) {
    EXPECT_TRUE(ps->IsPlaying()) << ps->Object().Name();
    duration = std::max(duration, ps->Duration());
  }
  const float back = Until([&] { return pool.ExplosionEffects().empty(); });
  EXPECT_NEAR(back, duration, 2 * kFrame);
  EXPECT_NE(std::find(pool.AvailableExplosionEffects().begin(), pool.AvailableExplosionEffects().end(),
                      effect->Handle()),
            pool.AvailableExplosionEffects().end());
}

}  // namespace
}  // namespace fw
