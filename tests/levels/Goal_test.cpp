// Counting and listeners of a goal, and the score broadcast that feeds it.
#include "levels/Goal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/ScoreBroadcast.h"
#include "platform/Scene.h"

namespace fw {
namespace {

// Something that listens to goals, the way a HUD slot or a padlock does.
struct Watcher {
  std::vector<std::pair<GoalType, float>> calls;
  void Show(GoalType type, float delay) { calls.emplace_back(type, delay); }
  void Other(GoalType, float) {}
  GoalListener Listener() { return GoalListener::Of(*this, "Show", &Watcher::Show); }
};

TEST(Goal, CountsOnlyItsOwnTypeAndOnlyWhileSomeoneListens) {
  struct Case {
    GoalType broadcast;
    bool listening;
    int scoreAfter;
    size_t listenerCalls;
  };
  const Case cases[] = {
      {GoalType::Red, true, 2, 1},
      {GoalType::Blue, true, 3, 0},
      {GoalType::DropObject, true, 3, 0},
      {GoalType::Red, false, 3, 0},  // nobody would see it, so it does not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.broadcast));
    Goal goal(GoalType::Red, 3);
    Watcher w;
    if (c.listening) goal.SetListener(w.Listener(), {});
    goal.UpdateScore(c.broadcast, 0.5f);
    EXPECT_EQ(goal.score, c.scoreAfter);
    EXPECT_FALSE(goal.IsCompleted());
    EXPECT_EQ(w.calls.size(), c.listenerCalls);
  }
}

TEST(Goal, CompletesOnceNeverGoesBelowZeroAndKeepsTellingListeners) {
  Goal goal(GoalType::Pink, 1);
  Watcher w;
  goal.SetListener(w.Listener(), {});
  goal.UpdateScore(GoalType::Pink, 0.75f);
  EXPECT_EQ(goal.score, 0);
  EXPECT_TRUE(goal.IsCompleted());
  ASSERT_EQ(w.calls.size(), 1u);
  EXPECT_EQ(w.calls[0].first, GoalType::Pink);
  EXPECT_FLOAT_EQ(w.calls[0].second, 0.75f);

  goal.UpdateScore(GoalType::Pink, 0.25f);
  EXPECT_EQ(goal.score, 0);
  EXPECT_TRUE(goal.IsCompleted());
  EXPECT_EQ(w.calls.size(), 2u);
}

// Its listeners let go of a met goal, so a goal of nothing that waited for a pop would never
// be met: it is met from the start, and stays so.
// A goal of 0 is not met when it is made, nor by a broadcast nobody listens to; the first
// matching broadcast that finds a listener completes it, at 0.
TEST(Goal, AuthoredZeroIsMetOnlyByACountedBroadcast) {
  Goal goal(GoalType::Green, 0);
  EXPECT_FALSE(goal.IsCompleted());
  EXPECT_FALSE(Goal(goal).IsCompleted());
  goal.UpdateScore(GoalType::Green, 0);  // no listener
  EXPECT_FALSE(goal.IsCompleted());
  Watcher w;
  goal.SetListener(w.Listener(), {});
  goal.UpdateScore(GoalType::Red, 0);  // another type
  EXPECT_FALSE(goal.IsCompleted());
  goal.UpdateScore(GoalType::Green, 0);
  EXPECT_EQ(goal.score, 0);
  EXPECT_TRUE(goal.IsCompleted());
}

TEST(Goal, ListenersSeeTheLoweredScore) {
  Goal goal(GoalType::Red, 5);
  int seen = -1;
  goal.SetListener(GoalListener(&seen, "Read", [&](GoalType, float) { seen = goal.score; }), {});
  goal.UpdateScore(GoalType::Red, 0);
  EXPECT_EQ(seen, 4);
}

TEST(Goal, CopyTakesTypeAndScoreOnly) {
  World::Get().Reset();
  SceneObject& node = World::Get().Create("slot");
  Goal original(GoalType::Blue, 1);
  Watcher w;
  original.SetListener(w.Listener(), node.Handle());
  original.UpdateScore(GoalType::Blue, 0);
  ASSERT_TRUE(original.IsCompleted());

  Goal copy(original);
  EXPECT_EQ(copy.type, GoalType::Blue);
  EXPECT_EQ(copy.score, 0);
  EXPECT_FALSE(copy.IsCompleted()) << "a fresh copy is not completed, even at 0";
  EXPECT_FALSE(copy.HasAnyListeners());
  EXPECT_FALSE(copy.GetListenerTransform());
  World::Get().Reset();
}

TEST(Goal, FirstListenerGivesTheNodeAndAnyRemovalClearsIt) {
  World::Get().Reset();
  SceneObject& nodeA = World::Get().Create("A");
  SceneObject& nodeB = World::Get().Create("B");
  SceneObject& nodeC = World::Get().Create("C");
  Goal goal(GoalType::Red, 10);
  Watcher a, b, c;

  goal.SetListener(a.Listener(), nodeA.Handle());
  goal.SetListener(b.Listener(), nodeB.Handle());
  EXPECT_EQ(goal.GetListenerTransform(), nodeA.Handle());

  // Removal goes by identity: a freshly made listener for the same operation of `a`.
  goal.RemoveListener(GoalListener::Of(a, "Show", &Watcher::Show));
  EXPECT_TRUE(goal.HasAnyListeners());
  EXPECT_FALSE(goal.GetListenerTransform());
  goal.UpdateScore(GoalType::Red, 0);
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(b.calls.size(), 1u);

  // The list never became empty, so a new listener does not bring a node back.
  goal.SetListener(c.Listener(), nodeC.Handle());
  EXPECT_FALSE(goal.GetListenerTransform());

  goal.RemoveListener(b.Listener());
  goal.RemoveListener(c.Listener());
  EXPECT_FALSE(goal.HasAnyListeners());
  goal.SetListener(c.Listener(), nodeC.Handle());
  EXPECT_EQ(goal.GetListenerTransform(), nodeC.Handle());
  World::Get().Reset();
}

TEST(Goal, ListenerIdentityIsObjectAndOperation) {
  Watcher a, b;
  EXPECT_EQ(GoalListener::Of(a, "Show", &Watcher::Show), GoalListener::Of(a, "Show", &Watcher::Show));
  EXPECT_FALSE(GoalListener::Of(a, "Show", &Watcher::Show) == GoalListener::Of(b, "Show", &Watcher::Show));
  EXPECT_FALSE(GoalListener::Of(a, "Show", &Watcher::Show) == GoalListener::Of(a, "Other", &Watcher::Other));

  // The same listener twice: one removal takes off one of them.
  Goal goal(GoalType::Red, 10);
  goal.SetListener(a.Listener(), {});
  goal.SetListener(a.Listener(), {});
  goal.RemoveListener(a.Listener());
  EXPECT_EQ(goal.ListenerCount(), 1u);
  goal.UpdateScore(GoalType::Red, 0);
  EXPECT_EQ(a.calls.size(), 1u);
  // Removing what is not there changes nothing but the node.
  goal.RemoveListener(b.Listener());
  EXPECT_EQ(goal.ListenerCount(), 1u);
}

TEST(Goal, ListenerThatUnsubscribesDuringTheCallDoesNotDisturbTheOthers) {
  Goal goal(GoalType::Red, 1);
  Watcher later;
  int selfCalls = 0;
  int token = 0;
  // Like a HUD slot that lets go of its goal once it is met.
  goal.SetListener(GoalListener(&token, "Done",
                                [&](GoalType, float) {
                                  ++selfCalls;
                                  goal.RemoveListener(GoalListener(&token, "Done", nullptr));
                                }),
                   {});
  goal.SetListener(later.Listener(), {});
  goal.UpdateScore(GoalType::Red, 0);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(later.calls.size(), 1u);
  goal.UpdateScore(GoalType::Red, 0);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(later.calls.size(), 2u);
}

struct ListeningComponent : Component {
  int calls = 0;
  void CheckState(GoalType, float) { ++calls; }
};

TEST(Goal, ListenerOfADestroyedObjectIsSkipped) {
  World::Get().Reset();
  SceneObject& padlock = World::Get().Create("padlock");
  auto& component = padlock.Add<ListeningComponent>();
  Goal goal(GoalType::Red, 5);
  goal.SetListener(GoalListener::Of(component, "CheckState", &ListeningComponent::CheckState),
                   padlock.Handle());
  goal.UpdateScore(GoalType::Red, 0);
  EXPECT_EQ(component.calls, 1);
  World::Get().Destroy(padlock);
  World::Get().FreeDestroyed();
  goal.UpdateScore(GoalType::Red, 0);  // must not reach into the freed component
  EXPECT_EQ(goal.score, 3);
  World::Get().Reset();
}

TEST(ScoreBroadcast, CallsEverySubscriberInOrderAndLetsNewcomersWait) {
  ScoreBroadcast broadcast;
  std::string order;
  broadcast.Invoke(GoalType::Red, 0);  // nobody listens: nothing happens
  broadcast.Subscribe([&](GoalType, float) { order += 'a'; });
  broadcast.Subscribe([&](GoalType, float) {
    order += 'b';
    if (broadcast.Count() == 2) broadcast.Subscribe([&](GoalType, float) { order += 'c'; });
  });
  broadcast.Subscribe(nullptr);  // ignored
  broadcast(GoalType::Blue, 0.1f);
  EXPECT_EQ(order, "ab");
  broadcast(GoalType::Blue, 0.1f);
  EXPECT_EQ(order, "ababc");
  EXPECT_EQ(broadcast.Count(), 3u);
}

}  // namespace
}  // namespace fw
