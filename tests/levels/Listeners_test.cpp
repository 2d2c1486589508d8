// The game's listener lists: heard in the order subscribed, with the arguments raised, and a
// listener subscribed while an event is heard hears the next one, not this one.
#include "levels/Listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

TEST(Listeners, HeardInTheOrderSubscribedWithTheArguments) {
  Listeners<bool, int> ended;
  std::vector<std::string> heard;
  ended.Subscribe(
      [&](bool won, int stars) { heard.push_back("board " + std::to_string(won) + std::to_string(stars)); });
  ended.Subscribe(
      [&](bool won, int stars) { heard.push_back("hud " + std::to_string(won) + std::to_string(stars)); });
  ended.Subscribe(nullptr);  // nothing to call: not kept
  ended(true, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"board 13", "hud 13"}));
  EXPECT_EQ(ended.Count(), 2u);
}

TEST(Listeners, OneSubscribedWhileHearingHearsTheNextEvent) {
  Listeners<> moved;
  int late = 0;
  moved.Subscribe([&] { moved.Subscribe([&] { ++late; }); });
  moved();
  EXPECT_EQ(late, 0);
  moved();
  EXPECT_EQ(late, 1);
}

TEST(Listeners, NobodyListeningIsNoFault) {
  Listeners<int> cards;
  EXPECT_TRUE(cards.Empty());
  cards(5);
}

}  // namespace
}  // namespace fw
