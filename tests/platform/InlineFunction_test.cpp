// The engine's inline callables and lists: captures kept inside or boxed, moved, destroyed
// once; lists that spill past their room keep order and let go of what they hold.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "platform/InlineFunction.h"
#include "platform/InlineVector.h"

namespace fw {
namespace {

// Calls counted through a shared counter, whose use count tells how many captures live.
struct Tracker {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
};

template <size_t Padding>
InlineFunction<void()> Make(const Tracker& t) {
  struct Capture {
    std::shared_ptr<int> calls;
    std::array<char, Padding> padding{};
    void operator()() const { ++*calls; }
  };
  return InlineFunction<void()>(Capture{t.calls, {}});
}

TEST(InlineFunction, SmallAndLargeCapturesRunMoveAndAreLetGoOfOnce) {
  Tracker small, large;
  {
    InlineFunction<void()> a = Make<8>(small);    // inside the object
    InlineFunction<void()> b = Make<256>(large);  // too big: on the heap
    a();
    b();
    InlineFunction<void()> movedA = std::move(a), movedB = std::move(b);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    movedA();
    movedB();
    EXPECT_EQ(small.calls.use_count(), 2);  // the tracker and the one capture left
    EXPECT_EQ(large.calls.use_count(), 2);
    movedA = nullptr;
    EXPECT_EQ(small.calls.use_count(), 1);
  }
  EXPECT_EQ(*small.calls, 2);
  EXPECT_EQ(*large.calls, 2);
  EXPECT_EQ(large.calls.use_count(), 1);
}

TEST(InlineFunction, EmptyCallablesMakeAnEmptyOneAndStateStaysBetweenCalls) {
  const std::function<void()> none;
  EXPECT_FALSE(InlineFunction<void()>(none));
  EXPECT_FALSE(InlineFunction<void()>(static_cast<void (*)()>(nullptr)));
  InlineFunction<int(int)> counter = [n = 0](int add) mutable { return n += add; };
  counter(2);
  EXPECT_EQ(counter(3), 5);
}

TEST(InlineVector, SpillsPastItsRoomInOrderAndLetsGoOfEverything) {
  auto held = std::make_shared<int>(0);
  {
    InlineVector<std::shared_ptr<int>, 2> list;
    for (int i = 0; i < 5; ++i) list.push_back(std::make_shared<int>(i));
    list.push_back(held);
    ASSERT_EQ(list.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*list[static_cast<size_t>(i)], i);
    EXPECT_EQ(held.use_count(), 2);
  }
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace fw
