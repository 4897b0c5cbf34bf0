#include "engine/time_histogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace drellow {

void TimeHistogram::Add(std::int64_t nanoseconds) {
  const std::int64_t value = std::max<std::int64_t>(nanoseconds, 0);
  ++counts_[static_cast<std::size_t>(BucketOf(value))];
  min_ = count_ == 0 ? value : std::min(min_, value);
  max_ = std::max(max_, value);
  ++count_;
}

std::int64_t NearestRankPosition(std::int64_t count, double fraction) {
  if (count <= 0) return 0;
  const auto n = static_cast<double>(count);
  // The small allowance keeps a product such as 0.99 * 100 that lands a hair above 99 at rank 99.
  return static_cast<std::int64_t>(std::clamp(std::ceil(fraction * n - 1e-9), 1.0, n));
}

double TimeHistogram::NearestRank(double fraction) const {
  if (count_ == 0) return 0;
  const std::int64_t rank = NearestRankPosition(count_, fraction);
  std::int64_t seen = 0;
  int bucket = 0;
  for (; bucket < Buckets - 1; ++bucket) {
    seen += static_cast<std::int64_t>(counts_[static_cast<std::size_t>(bucket)]);
    if (seen >= rank) break;
  }
  // The extremes are known exactly; a bucket's middle must not pass them.
  return std::clamp(Middle(bucket), static_cast<double>(min_), static_cast<double>(max_));
}

int TimeHistogram::BucketOf(std::int64_t nanoseconds) {
  const auto value = static_cast<std::uint64_t>(std::min(nanoseconds, Limit - 1));
  if (value < SubBuckets) return static_cast<int>(value);
  // Doubling k holds [2^(7+k), 2^(8+k)) in 128 buckets of 2^k nanoseconds.
  const int k = static_cast<int>(std::bit_width(value)) - 1 - SubBits;
  return k * SubBuckets + static_cast<int>(value >> k);
}

double TimeHistogram::Middle(int bucket) {
  if (bucket < SubBuckets) return bucket;
  const int k = bucket / SubBuckets - 1;
  const auto low = static_cast<double>(static_cast<std::int64_t>(bucket - k * SubBuckets) << k);
  const auto width = static_cast<double>(std::int64_t{1} << k);
  return low + (width - 1) / 2;
}

}  // namespace drellow
