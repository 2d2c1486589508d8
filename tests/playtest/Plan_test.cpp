// How the playtest is laid out: a seed for every play that no other play of any size shares,
// and as many plays side by side as the CPUs the process may use.
#include <gtest/gtest.h>

#include <sched.h>

#include <set>

#include "playtest/Playtest.h"

namespace fw {
namespace {

TEST(PlaytestPlan, SeedsKeepTheFirstThousandAndNeverCollide) {
  EXPECT_EQ(Playtest::SeedOf(6, 1), 6001u);
  EXPECT_EQ(Playtest::SeedOf(45, 1000), 46000u);
  // Past a thousand plays a level's seeds once ran into the next level's.
  std::set<uint64_t> seen;
  for (int level = 1; level <= 60; ++level)
    for (int play = 1; play <= 2500; ++play)
      ASSERT_TRUE(seen.insert(Playtest::SeedOf(level, play)).second) << "level " << level << " play " << play;
}

TEST(PlaytestPlan, AQuotaLimitsTheCpus) {
  struct Case {
    const char* cpuMax;
    unsigned cpus, expected;
  };
  const Case cases[] = {
      {"max 100000", 15, 15},      // no quota
      {"200000 100000", 15, 2},    // two CPUs' worth
      {"250000 100000", 15, 3},    // a share of a CPU runs a play too
      {"50000 100000", 15, 1},     // less than one: still one
      {"1600000 100000", 15, 15},  // more than the mask allows: the mask
      {"-1 100000", 8, 8},         // cgroup v1's "no quota"
      {"", 4, 4},                  // no file
      {"garbage", 4, 4},
      {"100000 0", 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(Playtest::CpusUnderQuota(c.cpuMax, c.cpus), c.expected) << c.cpuMax;
}

TEST(PlaytestPlan, UsesNoMoreCpusThanTheAffinityMaskGives) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const unsigned cpus = Playtest::UsableCpus();
  EXPECT_GE(cpus, 1u);
  EXPECT_LE(cpus, static_cast<unsigned>(CPU_COUNT(&set)));
}

}  // namespace
}  // namespace fw
