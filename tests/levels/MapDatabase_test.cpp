// Map picks depend on the level and index only.
#include "levels/MapDatabase.h"

#include <gtest/gtest.h>

#include <set>

namespace fw {
namespace {

// The ids follow list order, map0 to map(n-1), so a test can tell from an id which place in the
// list was drawn.
MapDatabase::TemplateList Templates(int n) {
  MapDatabase::TemplateList list;
  for (int i = 0; i < n; ++i) {
    auto t = std::make_shared<MapTemplate>();
    t->id = "map" + std::to_string(i);
    list.push_back(t);
  }
  return list;
}

// Asking one database twice shows that a pick moves no state along, and asking a second one shows
// that nothing random is fixed when a database is built.
TEST(MapDatabase, SameLevelAndIndexAlwaysGiveTheSameTemplate) {
  const auto five = Templates(5);
  const MapDatabase a(five, five), b(five, five);
  std::set<std::string> picked;
  for (int level = 1; level <= 40; ++level) {
    for (int index = 0; index < 3; ++index) {
      auto pick = a.GetRandomContinuousMap(level, index);
      ASSERT_NE(pick, nullptr);
      EXPECT_EQ(pick, a.GetRandomContinuousMap(level, index));
      EXPECT_EQ(pick, b.GetRandomContinuousMap(level, index));
      EXPECT_EQ(pick, a.GetRandomLimitedMap(level, index)) << "both lists use the same pick";
      picked.insert(pick->id);
    }
  }
  // With five templates only map0 to map3 can come up in these 120 draws.
  EXPECT_EQ(picked.count("map4"), 0u) << "the draw stops one short of the last template";
  EXPECT_GT(picked.size(), 1u);
}

TEST(MapDatabase, ShortListsAndProductsThatWrap) {
  // A single template is still handed out although the draw otherwise leaves out the last one; an
  // empty list gives null.
  const MapDatabase one(Templates(1), {});
  EXPECT_EQ(one.GetRandomContinuousMap(3, 9)->id, "map0");
  const MapDatabase two(Templates(2), {});
  for (int level = 1; level < 30; ++level) EXPECT_EQ(two.GetRandomContinuousMap(level, 2)->id, "map0");
  EXPECT_EQ(one.GetRandomLimitedMap(1, 1), nullptr);
  // level * index overflows 32 bits; the pick is still defined and repeatable.
  const MapDatabase many(Templates(4), {});
  // The product here is 10,000,000,000, more than 32 bits hold.
  EXPECT_EQ(many.GetRandomContinuousMap(100000, 100000), many.GetRandomContinuousMap(100000, 100000));
  EXPECT_NE(many.GetRandomContinuousMap(-7, 3), nullptr);
}

}  // namespace
}  // namespace fw
