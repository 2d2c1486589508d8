// The shared kinds: fixed numbers, the conversion table and content names.
#include "content/Vocabulary.h"
#include "progress/UserDataController.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// The numbers are compared after a cast to int32_t, so inserting or reordering an enumerator fails
// here even when all code that uses the names still compiles.
TEST(GameTypes, NumbersAreFixed) {
  EXPECT_EQ(static_cast<int32_t>(BubbleType::Yellow), 0);
  EXPECT_EQ(static_cast<int32_t>(BubbleType::Pink), 4);
  EXPECT_EQ(static_cast<int32_t>(BubbleType::HorizontalExplosive), 100);
  EXPECT_EQ(static_cast<int32_t>(BubbleType::GiantExplosive), 103);
  EXPECT_EQ(static_cast<int32_t>(GoalType::Key), 1000);
  EXPECT_EQ(static_cast<int32_t>(GoalType::Multiple), 10000);
  EXPECT_EQ(static_cast<int32_t>(GoalType::DropObject), 20000);
  EXPECT_EQ(static_cast<int32_t>(MapType::Ground), 1);
  EXPECT_EQ(Constants::starterKit_lives, 5);
  // Checked at compile time: a narrower underlying type stops the build. Four bytes match the
  // int32_t casts used throughout these tests.
  static_assert(sizeof(BubbleType) == 4 && sizeof(GoalType) == 4 && sizeof(MapType) == 4);
}

// One row feeds the same number to both conversions, cast to BubbleType for one and to GoalType
// for the other.
struct Conversion {
  int32_t in;
  int32_t goalOfBubble;  // GoalTypeFromBubbleType(in)
  int32_t bubbleOfGoal;  // BubbleTypeFromGoalType(in)
};

// Numbers shared by both enums (0 to 4, 100 to 103) pass through unchanged; the other inputs tried
// come out as 2. So 99 and 104, on either side of the upper range, give 2, and so does 1000, which
// is only a goal kind.
TEST(GameTypes, ConversionTable) {
  const Conversion cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {2, 2, 2},
      {3, 3, 3},
      {4, 4, 4},
      {100, 100, 100},
      {101, 101, 101},
      {102, 102, 102},
      {103, 103, 103},
      {5, 2, 2},
      {99, 2, 2},
      {-1, 2, 2},
      {104, 2, 2},
      {1000, 2, 2} /* Key */,
      {10000, 2, 2} /* Multiple */,
      {20000, 2, 2} /* DropObject */,
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(static_cast<int32_t>(GoalTypeFromBubbleType(static_cast<BubbleType>(c.in))), c.goalOfBubble);
    EXPECT_EQ(static_cast<int32_t>(BubbleTypeFromGoalType(static_cast<GoalType>(c.in))), c.bubbleOfGoal);
  }
  // The table compares bare numbers; this ties one result to its named enumerator.
  EXPECT_EQ(GoalTypeFromBubbleType(BubbleType::GiantExplosive), GoalType::GiantExplosive);
}

TEST(GameTypes, NamesAndValuesRoundTrip) {
  for (int32_t v : {0, 1, 2, 3, 4, 100, 101, 102, 103}) {
    const auto type = static_cast<BubbleType>(v);
    EXPECT_EQ(BubbleTypeFromName(BubbleTypeName(type)), type);
    EXPECT_EQ(BubbleTypeFromValue(v), type);
  }
  for (int32_t v : {0, 4, 100, 103, 1000, 10000, 20000}) {
    const auto type = static_cast<GoalType>(v);
    EXPECT_EQ(GoalTypeFromName(GoalTypeName(type)), type);
    EXPECT_EQ(GoalTypeFromValue(v), type);
  }
  // A round trip would still pass if two names were swapped in both directions, so a few spellings
  // are pinned to their enumerators.
  EXPECT_EQ(BubbleTypeFromName("Red"), BubbleType::Red);
  EXPECT_EQ(GoalTypeFromName("DropObject"), GoalType::DropObject);
  EXPECT_EQ(MapTypeFromName("Ground"), MapType::Ground);
  EXPECT_EQ(MapTypeFromValue(0), MapType::Continuous);
}

TEST(GameTypes, UnknownNamesAndValuesGiveNone) {
  EXPECT_FALSE(BubbleTypeFromName("red"));  // names are case-sensitive
  EXPECT_FALSE(BubbleTypeFromName("Key"));  // a goal kind, not a bubble kind
  EXPECT_FALSE(BubbleTypeFromName(""));
  EXPECT_FALSE(BubbleTypeFromValue(5));
  EXPECT_FALSE(BubbleTypeFromValue(1000));
  EXPECT_FALSE(GoalTypeFromValue(99));
  // The low 32 bits of this value are all zero, so narrowing it before the range check would turn
  // it into 0, a valid goal value.
  EXPECT_FALSE(GoalTypeFromValue(int64_t{1} << 40));
  EXPECT_FALSE(MapTypeFromValue(2));
  EXPECT_TRUE(BubbleTypeName(static_cast<BubbleType>(5)).empty());
}

}  // namespace
}  // namespace fw
