#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

int BinOf(double ms) {
  if (!(ms > FrameTimes::kLowestMs)) return 0;  // also a NaN, should a clock ever give one
  const double i = std::log(ms / FrameTimes::kLowestMs) / std::log(FrameTimes::kGrowth);
  return static_cast<int>(std::min<double>(FrameTimes::kBins - 1, std::floor(i)));
}

}  // namespace

void FrameTimes::Add(double ms) {
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  minMs_ = count_ ? std::min(minMs_, ms) : ms;
  maxMs_ = count_ ? std::max(maxMs_, ms) : ms;
  ++count_;
  sumMs_ += ms;
  ++bins_[static_cast<size_t>(BinOf(ms))];
}

double FrameTimes::PercentileMs(double share) const {
  if (count_ == 0) return 0;
  const double wanted = std::floor(std::clamp(share, 0.0, 1.0) * static_cast<double>(count_));
  const uint64_t rank = std::min(count_ - 1, static_cast<uint64_t>(wanted));
  uint64_t seen = 0;
  int bin = kBins - 1;
  for (int i = 0; i < kBins; ++i) {
    seen += bins_[static_cast<size_t>(i)];
    if (seen > rank) {
      bin = i;
      break;
    }
  }
  // The end bins also hold every time beyond them: the extreme seen stands for those.
  if (bin == 0) return minMs_;
  if (bin == kBins - 1) return maxMs_;
  // The middle of the bin on the logarithmic scale, where its error is smallest both ways.
  const double middle = kLowestMs * std::pow(kGrowth, bin + 0.5);
  return std::clamp(middle, minMs_, maxMs_);
}

}  // namespace fw
