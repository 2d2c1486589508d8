// The frame statistics of --stats, kept in fixed bins: the mean is exact, the 99th percentile is
// within a bin (1 %) of the one a sorted list of every frame gives.
#include "app/FrameTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace fw {
namespace {

// Checks the binned statistics against figures worked out from a full list of the same frames.
// Exact sorts its own copy and picks the value at index share times size, held to the last one: of
// 1000 frames, share 0.5 takes index 500, and share 1 takes 999 instead of running past the end.
// The list must not be empty, as size minus one would wrap round.
double Exact(std::vector<double> v, double share) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())))];
}

TEST(FrameTimes, NothingAddedIsZero) {
  const FrameTimes t;
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.MeanMs(), 0);
  EXPECT_EQ(t.PercentileMs(0.99), 0);
}

TEST(FrameTimes, PercentilesAreWithinABinOfTheSortedList) {
  struct Case {
    const char* name;
    int frames;
    std::function<double(std::mt19937&)> draw;
  };
  // With stalls in about one frame of a hundred, the 0.99 rank falls close to the edge between 0.1
  // and 40, so a slightly wrong rank could miss by far.
  const Case cases[] = {
      {"one frame", 1, [](std::mt19937&) { return 0.25; }},
      {"all alike", 1000, [](std::mt19937&) { return 0.115; }},
      {"uniform", 100000, [](std::mt19937& r) { return std::uniform_real_distribution<double>(0.05, 2)(r); }},
      {"long tail", 100000,
       [](std::mt19937& r) { return std::exponential_distribution<double>(8)(r) + 0.01; }},
      {"rare stalls", 50000,
       [](std::mt19937& r) { return std::uniform_int_distribution<int>(0, 99)(r) == 0 ? 40.0 : 0.1; }},
      {"below the first bin and above the last", 1000,
       [](std::mt19937& r) { return std::uniform_int_distribution<int>(0, 1)(r) ? 1e-7 : 1e7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    FrameTimes t;
    std::vector<double> all;
    double sum = 0;
    for (int i = 0; i < c.frames; ++i) {
      const double ms = c.draw(rng);
      t.Add(ms);
      all.push_back(ms);
      sum += ms;
    }
    EXPECT_EQ(t.Count(), static_cast<uint64_t>(c.frames));
    // The tolerance is relative for means above 1 ms and a flat 1e-9 below.
    EXPECT_NEAR(t.MeanMs(), sum / c.frames, 1e-9 * std::max(1.0, sum / c.frames));
    for (double share : {0.0, 0.5, 0.99, 1.0}) {
      const double exact = Exact(all, share);
      EXPECT_NEAR(t.PercentileMs(share), exact, exact * (FrameTimes::kGrowth - 1)) << "share " << share;
    }
  }
}

// Bad readings still raise the count but add zero; a single NaN in the sum would turn the mean
// into NaN.
TEST(FrameTimes, AClockThatGoesWrongCountsAsZero) {
  FrameTimes t;
  t.Add(std::nan(""));
  t.Add(-3);
  t.Add(std::numeric_limits<double>::infinity());
  EXPECT_EQ(t.Count(), 3u);
  EXPECT_EQ(t.MeanMs(), 0);
  EXPECT_EQ(t.PercentileMs(1), 0);
}

}  // namespace
}  // namespace fw
