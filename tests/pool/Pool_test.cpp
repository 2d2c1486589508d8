// One pool's lists: the parked queue hands out the longest parked first and skips what the scene
// destroyed, an object is parked once however often it comes back, and the books name what is
// wrong with the pool's name.
#include "pool/Pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UiTestFrames.h"

namespace fw {
namespace {

// Drives a Pool directly with handles of objects made in the World, so a test can destroy an
// object while the pool still lists it. Use and Unuse change the in-use list, Park and TakeParked
// the parked one, and Audit turns what it finds in both into fault texts. The engine is reset
// around each test, so no object is carried into the next.
class OnePool : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetEngine(); }
  void TearDown() override { testing::ResetEngine(); }
  SceneObject& Make(const char* name) { return World::Get().Create(name); }
};

TEST_F(OnePool, TheLongestParkedGoesOutFirstAndTheDestroyedNever) {
  Pool<SceneObject> pool("effects");
  SceneObject& a = Make("a");
  SceneObject& b = Make("b");
  SceneObject& c = Make("c");
  for (SceneObject* o : {&a, &b, &c}) pool.Park(o->Handle());
  // Destroyed only after parking, so its entry is at the front of the queue and the first
  // TakeParked must pass over it to reach b.
  World::Get().Destroy(a);
  EXPECT_EQ(pool.TakeParked(), &b) << "a destroyed parked object is forgotten, not handed out";
  EXPECT_EQ(pool.TakeParked(), &c);
  EXPECT_EQ(pool.TakeParked(), nullptr) << "an empty queue: the kind is made anew";
  EXPECT_TRUE(pool.available.empty());
}

TEST_F(OnePool, AnObjectIsInUseOrParkedOnceWhateverComesBackTwice) {
  Pool<SceneObject> pool("effects");
  SceneObject& a = Make("a");
  pool.Use(a.Handle());
  EXPECT_TRUE(pool.InUse(a.Handle()));
  // The second round finds the object already out of use and already parked. A second entry would
  // let two callers be handed the same object.
  for (int i = 0; i < 2; ++i) {
    pool.Unuse(a.Handle());
    pool.Park(a.Handle());
  }
  EXPECT_FALSE(pool.InUse(a.Handle()));
  EXPECT_EQ(pool.available.size(), 1u);
}

TEST_F(OnePool, ReturnAllWalksACopyFrontToBackAndClears) {
  Pool<SceneObject> pool("effects");
  SceneObject& a = Make("a");
  SceneObject& b = Make("b");
  pool.Use(a.Handle());
  pool.Use(b.Handle());
  std::vector<SceneObject*> order;
  // The callback shrinks inUse during the walk; stepping through the live list could miss b once a
  // is taken out.
  pool.ReturnAll([&](SceneObject* o) {
    order.push_back(o);
    pool.Unuse(o->Handle());  // as every Add does, while the walk goes on
    pool.Park(o->Handle());
  });
  EXPECT_EQ(order, (std::vector<SceneObject*>{&a, &b}));
  EXPECT_TRUE(pool.inUse.empty());
  EXPECT_EQ(pool.available.size(), 2u);
}

TEST_F(OnePool, TheBooksNameThePoolAndWhatWentWrong) {
  struct Case {
    bool inUseMayDie, returnedAtReload, allReturned;
    std::vector<std::string> faults;
  };
  // The third case counts 2 still in use: the living object and the destroyed one, whose entry
  // stays listed. The last case has the same two, but returnedAtReload is false, so they are no
  // fault.
  const std::vector<Case> cases = {
      {false,
       true,
       false,
       {"effects: 1 parked objects were destroyed",
        "effects: 1 objects in use were destroyed before they came back"}},
      {true, true, false, {"effects: 1 parked objects were destroyed"}},
      {false,
       true,
       true,
       {"effects: 1 parked objects were destroyed",
        "effects: 1 objects in use were destroyed before they came back",
        "effects: 2 objects still in use after everything was taken back"}},
      {true, false, true, {"effects: 1 parked objects were destroyed"}},
  };
  for (const Case& c : cases) {
    testing::ResetEngine();
    Pool<SceneObject> pool("effects", c.inUseMayDie, c.returnedAtReload);
    SceneObject& used = Make("used");
    SceneObject& usedGone = Make("usedGone");
    SceneObject& parkedGone = Make("parkedGone");
    pool.Use(used.Handle());
    pool.Use(usedGone.Handle());
    pool.Park(parkedGone.Handle());
    World::Get().Destroy(usedGone);
    World::Get().Destroy(parkedGone);
    std::vector<std::string> faults;
    pool.Audit(faults, c.allReturned);
    // Compares whole vectors, so the order of the faults matters as well as their text.
    EXPECT_EQ(faults, c.faults) << "inUseMayDie " << c.inUseMayDie << ", returnedAtReload "
                                << c.returnedAtReload << ", allReturned " << c.allReturned;
  }
}

}  // namespace
}  // namespace fw
