// The frame times of a run, for the --stats line, in constant memory however long the run:
// a running mean and a histogram of fixed, logarithmic bins for the percentiles.
#pragma once

#include <array>
#include <cstdint>

namespace fw {

class FrameTimes {
 public:
  // Bins grow by 1 % from kLowestMs to kHighestMs: a percentile is read to within 1 % of the
  // frame it stands for, in some 16 KB. Times outside fall into the end bins, which are read
  // as the shortest or the longest frame seen.
  static constexpr double kLowestMs = 1e-4, kHighestMs = 1e5, kGrowth = 1.01;
  static constexpr int kBins = 2083;  // ceil(log(kHighestMs / kLowestMs) / log(kGrowth))

  void Add(double ms);
  uint64_t Count() const { return count_; }
  double MeanMs() const { return count_ ? sumMs_ / static_cast<double>(count_) : 0; }
  // The time of the frame at rank floor(share * count) of all frames sorted by time (the last
  // one for share 1), to within the bin's width, never outside the shortest and longest seen.
  // 0 before the first frame.
  double PercentileMs(double share) const;

 private:
  std::array<uint64_t, kBins> bins_{};
  uint64_t count_ = 0;
  double sumMs_ = 0, minMs_ = 0, maxMs_ = 0;
};

}  // namespace fw
