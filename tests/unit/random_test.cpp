#include <gtest/gtest.h>

#include "engine/random.h"

namespace drellow {
namespace {

TEST(Random, FromSeedZeroThreeDrawsGiveZeroZeroTwo) {
  RandSeed = 0;
  EXPECT_EQ(Random(3), 0);
  EXPECT_EQ(Random(3), 0);
  EXPECT_EQ(Random(3), 2);
}

TEST(Random, ZeroAndOneGiveZeroButStillAdvanceTheSeed) {
  RandSeed = 0;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandSeed, 1u);
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(RandSeed, 134775814u);
}

TEST(Random, StaysInRangeAndUsesTheHighBitsOfTheProduct) {
  RandSeed = 0xFFFFFFFFu;
  // seed * 134775813 + 1 wraps to 0xF7F7F7F4 (mod 2^32); the result is (seed * n) >> 32.
  const int value = Random(1000);
  EXPECT_EQ(RandSeed, 0xFFFFFFFFu * 134775813u + 1u);
  EXPECT_EQ(value, static_cast<int>((std::uint64_t{RandSeed} * 1000u) >> 32));
  for (int i = 0; i < 10000; ++i) {
    const int r = Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
  }
}

TEST(Random, RandomizeSeedsFromTheTimeOfDay) {
  Randomize(((13u * 60 + 5) * 60 + 9) * 1000 + 250);
  EXPECT_EQ(RandSeed, 47109250u);
  Randomize();
  EXPECT_LT(RandSeed, 24u * 60 * 60 * 1000);
}

}  // namespace
}  // namespace drellow
