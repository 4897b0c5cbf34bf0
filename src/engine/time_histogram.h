#pragma once

#include <array>
#include <cstdint>

namespace drellow {

// Where the nearest-rank value lies among `count` sorted values, from 1: the smallest value that at
// least `fraction` of them do not exceed. 0 for no values.
std::int64_t NearestRankPosition(std::int64_t count, double fraction);

// Counts of durations in nanoseconds, in logarithmic buckets as HdrHistogram keeps them: exact
// below 128 ns, then 128 buckets to every doubling. Its size is fixed, however many durations it
// counts, so a saver that times its frames all night holds no more than after a second.
class TimeHistogram {
 public:
  // A value read back lies within this fraction of the one that was counted (half a bucket).
  static constexpr double Resolution = 1.0 / 256;
  // Durations from here on (about 68.7 s) are counted in the top bucket.
  static constexpr std::int64_t Limit = std::int64_t{1} << 36;

  // A negative duration counts as 0.
  void Add(std::int64_t nanoseconds);

  std::int64_t Count() const { return count_; }
  // The exact largest duration counted, 0 for none.
  std::int64_t Max() const { return max_; }
  // The value at nearest rank: the one that at least `fraction` of the counted durations do not
  // exceed, to within Resolution. 0 for none.
  double NearestRank(double fraction) const;

 private:
  static constexpr int SubBits = 7;
  static constexpr int SubBuckets = 1 << SubBits;
  // Bucket 0..127: one nanosecond value each; then 128 for each doubling from 2^7 to 2^35.
  static constexpr int Buckets = SubBuckets + (36 - SubBits) * SubBuckets;

  static int BucketOf(std::int64_t nanoseconds);
  // The middle of a bucket's values.
  static double Middle(int bucket);

  std::array<std::uint64_t, Buckets> counts_{};
  std::int64_t count_ = 0;
  std::int64_t min_ = 0;
  std::int64_t max_ = 0;
};

}  // namespace drellow
