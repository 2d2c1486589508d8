// Drop objects on the drop-object level (two to bring down), with gravity off so that each one stays where
// it is put: landing on the ground once, ignoring every other collider, the flight to the HUD
// slot and the pulse there, and landing again after the pool hands it out anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "levels/TargetTransform.h"
#include "obstacles/DropObject.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class DropObjectTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGame(kDropObjectLevel);
    PressPlay();
    Seconds(4);  // past the release of the level's own drop objects and the camera's opening move
    ClearBoard();
    BuiltScene().levels->UpdateScores.Subscribe([this](GoalType type, float delay) {
      if (type == GoalType::DropObject) delays.push_back(delay);
    });
  }
  Vec2 Ground() const { return BuiltScene().levels->dropObjectTrigger->Position().xy(); }
  DropObject* Drop(Vec2 at) {
    DropObject* d = BuiltScene().pool->GetDropObjectFromPool();
    d->Object().SetPosition(Vec3(at, 0));
    return d;
  }
  std::shared_ptr<Goal> DropGoal() const {
    return BuiltScene().levels->CurrentLevel()->GetGoal(GoalType::DropObject);
  }
  int Landings() const { return static_cast<int>(std::count(log.begin(), log.end(), "Dropped Object")); }
  static bool Parked(const DropObject* d) {
    const auto& parked = BuiltScene().pool->AvailableDropObjects();
    return std::find(parked.begin(), parked.end(), Ref<DropObject>(const_cast<DropObject*>(d))) !=
           parked.end();
  }
  std::vector<float> delays;
};

TEST_F(DropObjectTest, OnlyTheGroundCounts) {
  struct Case {
    const char* layer;
    bool lands;
  };
  const Case cases[] = {{"Default", false}, {"Bubble", false}, {"MergingBubble", false}, {"Ground", true}};
  float x = -3;
  for (const Case& k : cases) {
    // A trigger on that layer, well away from the real ground, with a drop object inside it.
    SceneObject& zone = World::Get().Create(std::string("Zone ") + k.layer);
    zone.SetLayer(Physics::Layer(k.layer));
    zone.SetPosition({x, 2, 0});
    ColliderDef box = ColliderDef::Box({1.5f, 1.5f});
    box.isTrigger = true;
    zone.Add<Collider>(box);
    DropObject* d = Drop({x, 2});
    x += 2;
    const int landed = Landings();
    Seconds(1);
    EXPECT_EQ(!d->isActive, k.lands) << k.layer;
    EXPECT_EQ(Landings() - landed, k.lands ? 1 : 0) << k.layer;
  }
  EXPECT_EQ(delays.size(), 1u);
}

// Without a target (the goal is met, its slot no longer listens) the drop object stays on the
// ground step after step and still lands only once.
TEST_F(DropObjectTest, LyingOnTheGroundForManyStepsLandsOnce) {
  for (int guard = 0; DropGoal()->score > 0 && guard < 10; ++guard)
    BuiltScene().levels->UpdateScores.Invoke(GoalType::DropObject, 0);
  ASSERT_EQ(DropGoal()->score, 0);
  ASSERT_EQ(BuiltScene().levels->GetRegisteredGoalListenerTransform(GoalType::DropObject).Get(), nullptr);
  delays.clear();
  DropObject* d = Drop(Ground());
  Seconds(2);
  EXPECT_FALSE(d->isActive);
  EXPECT_EQ(Landings(), 1);
  EXPECT_TRUE(delays.empty()) << "nothing to count it";
  EXPECT_NEAR(Distance(d->Object().Position().xy(), Ground()), 0, 0.05f) << "it stays where it landed";
  EXPECT_FALSE(Parked(d));
  EXPECT_FALSE(BuiltScene().game->HasPendingStateCheck());
}

TEST_F(DropObjectTest, ItFliesToTheSlotShrinkingInTheSecondHalfAndMakesItPulse) {
  const int before = DropGoal()->score;
  SceneObject* slot = BuiltScene().levels->GetRegisteredGoalListenerTransform(GoalType::DropObject).Get();
  ASSERT_NE(slot, nullptr);
  const Vec3 rest(slot->Get<TargetTransform>()->originalScale, 0);
  DropObject* d = Drop(Ground());
  const float distance = Distance(WorldPointOf(*slot), Ground());
  Frames(1);
  ASSERT_FALSE(d->isActive);
  ASSERT_EQ(delays.size(), 1u);
  const float flight = delays[0];
  EXPECT_NEAR(flight, Bubble::kFlightSecondsPerUnit * distance, 0.01f);
  EXPECT_EQ(DropGoal()->score, before - 1) << "counted at the landing";
  EXPECT_EQ(d->spriteRenderer->sortingLayer, SortingLayer::UI);
  EXPECT_TRUE(BuiltScene().game->HasPendingStateCheck());

  float shrinkingFrom = -1, arrived = -1, pulse = 0;
  for (int f = 1; f <= static_cast<int>((flight + 0.5f) * 60); ++f) {
    Frames(1);
    const float t = static_cast<float>(f) * kFrame;
    if (shrinkingFrom < 0 && d->Object().LocalScale().x < 0.999f) shrinkingFrom = t;
    if (arrived < 0 && Parked(d)) arrived = t;
    if (arrived >= 0) pulse = std::max(pulse, slot->LocalScale().x / rest.x);
  }
  EXPECT_NEAR(shrinkingFrom, flight / 2, 2 * kFrame) << "full size for the first half";
  EXPECT_NEAR(arrived, flight, 2 * kFrame);
  EXPECT_GT(pulse, 1.1f);
  EXPECT_NEAR(slot->LocalScale().x, rest.x, 1e-4) << "the pulse ends at the resting scale";
  EXPECT_EQ(Landings(), 1);
  // Parked at the slot, it is out of sight and does not fall back through the board.
  EXPECT_FALSE(d->Object().ActiveInHierarchy());
  const Vec2 parkedAt = d->Object().Position().xy();
  Seconds(1);
  EXPECT_NEAR(Distance(d->Object().Position().xy(), parkedAt), 0, 1e-4);
}

TEST_F(DropObjectTest, HandedOutAgainItCanLandAgain) {
  DropObject* d = Drop(Ground());
  Seconds(2);
  ASSERT_TRUE(Parked(d));
  DropObject* again = nullptr;
  for (int i = 0; i < 8 && again != d; ++i) again = BuiltScene().pool->GetDropObjectFromPool();
  ASSERT_EQ(again, d);
  EXPECT_TRUE(d->isActive);
  EXPECT_TRUE(d->Object().ActiveInHierarchy());
  EXPECT_EQ(d->spriteRenderer->sortingLayer, SortingLayer::Default);
  EXPECT_NEAR(d->Object().LocalScale().x, 1, 1e-5);
  d->Object().SetPosition(Vec3(Ground(), 0));
  Seconds(0.2f);
  EXPECT_FALSE(d->isActive);
  EXPECT_EQ(Landings(), 2);
  EXPECT_EQ(delays.size(), 2u);
}

}  // namespace
}  // namespace fw
