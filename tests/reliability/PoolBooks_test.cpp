// The pools' books: the audit finds each way the rest of the game can still put them wrong,
// take and return alone never do, a real play's end runs the balance checks, and a failed
// check stops the process with the fault on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/Checks.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "obstacles/DropObject.h"
#include "platform/Scene.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

using Moment = PoolingManager::BooksMoment;

class PoolBooks : public GameFixture {
 public:
  void SetUp() override {
    GameFixture::SetUp();
    StartGame();
    PressPlay();
    Seconds(1);
  }
  PoolingManager& Pool() { return *BuiltScene().pool; }
  Bubble* AnyOnBoard() {
    for (const Ref<Bubble>& r : Pool().Bubbles())
      if (r && r->bubbleCollider->Enabled()) return r.Get();
    return nullptr;
  }
  std::string Faults(Moment m) {
    std::string all;
    for (const std::string& f : Pool().AuditBooks(m)) all += f + "\n";
    return all;
  }
  // Ends the play as a loss and presses the panel's button, as the player would.
  void EndPlayAndPressButton() {
    BuiltScene().game->play.movesLeft = 0;
    BuiltScene().game->CheckGameStateWithDelay(0);
    Seconds(1);
    ASSERT_TRUE(BuiltScene().game->IsFinished());
    BuiltScene().game->gameUIController->playButton->Click();
  }
};

TEST_F(PoolBooks, BalanceDuringPlayAndOnceEverythingIsBack) {
  const PoolingManager::Census c = Pool().BubbleCensus();
  EXPECT_GT(c.onBoard, 0);
  EXPECT_EQ(c.onBoard + c.inFlight + c.parked, c.created);
  EXPECT_EQ(Faults(Moment::DuringPlay), "");
  Pool().AddAllContentsIntoPool();
  EXPECT_EQ(Faults(Moment::AllReturned), "");
  EXPECT_EQ(Pool().BubbleCensus().parked, c.created);
}

// Returning twice, returning what is parked, taking everything out and back again: the lists
// stay one entry per object, in the list where the object is.
TEST_F(PoolBooks, TakeAndReturnKeepEveryObjectInOneListOnce) {
  const int created = Pool().BubbleCensus().created;
  Bubble* b = AnyOnBoard();
  Pool().AddBubbleIntoPool(b);
  Pool().AddBubbleIntoPool(b);
  const auto& parked = Pool().AvailableBubbles();
  EXPECT_EQ(std::count(parked.begin(), parked.end(), Ref<Bubble>(b)), 1);
  for (int i = 0; i < created; ++i) Pool().GetBubbleFromPool(BubbleType::Red);
  Pool().AddAllContentsIntoPool();
  Pool().AddAllContentsIntoPool();
  const PoolingManager::Census c = Pool().BubbleCensus();
  EXPECT_EQ(c.parked, c.created);
  EXPECT_EQ(static_cast<int>(Pool().AvailableBubbles().size()), c.created);
  EXPECT_TRUE(Pool().Bubbles().empty());
  EXPECT_EQ(Faults(Moment::AllReturned), "");
}

struct Breakage {
  const char* name;
  Moment moment;
  std::function<void(PoolBooks&)> breakBooks;
  const char* expected;  // part of the fault line
};

TEST_F(PoolBooks, AuditFindsEveryKindOfFault) {
  const Breakage cases[] = {
      {"a bubble in use is switched off", Moment::DuringPlay,
       [](PoolBooks& t) { t.AnyOnBoard()->Object().SetActive(false); }, "in use are switched off"},
      {"a parked bubble is taken from under the pool", Moment::DuringPlay,
       [](PoolBooks& t) {
         Bubble* b = t.AnyOnBoard();
         t.Pool().AddBubbleIntoPool(b);
         b->Object().SetParent(nullptr);
       },
       "parked are not under the pool's parent"},
      {"a parked bubble is destroyed", Moment::DuringPlay,
       [](PoolBooks& t) {
         Bubble* b = t.AnyOnBoard();
         t.Pool().AddBubbleIntoPool(b);
         World::Get().Destroy(b->Object());
       },
       "parked objects were destroyed"},
      {"a bubble in use is destroyed with the scene", Moment::DuringPlay,
       [](PoolBooks& t) { World::Get().Destroy(t.AnyOnBoard()->Object()); },
       "made by the pool were destroyed"},
      {"a drop object in use is destroyed", Moment::DuringPlay,
       [](PoolBooks& t) { World::Get().Destroy(t.Pool().GetDropObjectFromPool()->Object()); },
       "drop objects: 1 objects in use were destroyed"},
      {"a bubble is made outside the pool", Moment::DuringPlay,
       [](PoolBooks&) { World::Get().Instantiate("Bubble"); }, "not made by the pool"},
      {"a parked bubble is switched on", Moment::DuringPlay,
       [](PoolBooks& t) {
         Bubble* b = t.AnyOnBoard();
         t.Pool().AddBubbleIntoPool(b);
         b->Object().SetActive(true);
       },
       "parked are still switched on"},
      {"something is handed out after everything came back", Moment::AllReturned,
       [](PoolBooks& t) {
         t.Pool().AddAllContentsIntoPool();
         t.Pool().GetPopEffectFromPool({0, 0});
       },
       "pop effects: 1 objects still in use"},
  };
  for (const Breakage& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    ASSERT_EQ(Faults(Moment::DuringPlay), "");
    k.breakBooks(*this);
    EXPECT_NE(Faults(k.moment).find(k.expected), std::string::npos) << Faults(k.moment);
  }
}

TEST_F(PoolBooks, TheEndOfAPlayChecksTheBooksTwice) {
  const int before = SessionStats::Get().balanceChecks;
  EndPlayAndPressButton();
  EXPECT_EQ(SessionStats::Get().balanceChecks - before, kChecksOn ? 1 : 0) << "at the press";
  Seconds(1);  // the pools take everything back 0.75 s after the press
  EXPECT_EQ(SessionStats::Get().balanceChecks - before, kChecksOn ? 2 : 0) << "after the return";
  Seconds(4);
  EXPECT_EQ(Faults(Moment::DuringPlay), "") << "the next play starts with balanced books";
}

TEST_F(PoolBooks, AFailedCheckAbortsWithTheFault) {
  if (!kChecksOn) GTEST_SKIP() << "checks are compiled only into debug and sanitizer builds";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Bubble* b = AnyOnBoard();
  Pool().AddBubbleIntoPool(b);
  b->Object().SetActive(true);
  // The child runs this test again from the start and dies: its data folder goes inside one of
  // ours, which outlives it.
  const TempDir forTheChild("fizz-death");
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir ? tmpdir : "";
  setenv("TMPDIR", forTheChild.Path().c_str(), 1);
  EXPECT_DEATH(Pool().CheckBalance(Moment::DuringPlay),
               "check failed at .*PoolingManager.cpp:[0-9]+: .*at the end of a play\n  bubbles: 1 parked are "
               "still switched on");
  if (tmpdir) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace fw
