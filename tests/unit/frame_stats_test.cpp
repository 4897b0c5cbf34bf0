#include "engine/frame_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace drellow {
namespace {

using namespace std::chrono_literals;
using Clock = FrameStats::Clock;

TEST(FrameStats, NearestRankPicksTheSmallestValueThatTheFractionDoesNotExceed) {
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  struct Case {
    std::vector<double> values;
    double fraction;
    double expected;
  };
  const Case cases[] = {
      {{}, 0.5, 0},           {{7}, 0.5, 7},         {{7}, 0.99, 7},
      {{2, 1}, 0.5, 1},       {{3, 1, 2}, 0.5, 2},   {{4, 1, 3, 2}, 0.99, 4},
      {hundred, 0.5, 50},     {hundred, 0.99, 99},   {hundred, 1.0, 100},
      {hundred, 0.0, 1},
  };
  for (const Case& c : cases) {
    std::vector<double> values = c.values;
    EXPECT_EQ(NearestRank(values, c.fraction), c.expected)
        << c.values.size() << " values, fraction " << c.fraction;
  }
}

TEST(FrameStats, SummaryOfFramesWithKnownTimes) {
  FrameStats stats;
  EXPECT_EQ(stats.Summarize().frames, 0);
  EXPECT_EQ(stats.Summarize().framesPerSecond, 0);

  // 200 frames, one every 10 ms; DoFrame takes 1..200 us and the round trip 100 us more.
  const Clock::time_point start{};
  for (int i = 0; i < 200; ++i) {
    const auto requested = start + i * 10ms;
    const auto took = (i + 1) * 1us;
    stats.AddFrame(requested, took, requested + took + 100us);
  }
  const FrameStats::Summary s = stats.Summarize();
  EXPECT_EQ(s.frames, 200);
  EXPECT_NEAR(s.seconds, 1.99 + 0.0003, 1e-9);
  EXPECT_NEAR(s.framesPerSecond, 200 / 1.9903, 1e-9);
  EXPECT_DOUBLE_EQ(s.doFrameMedianMs, 0.100);
  EXPECT_DOUBLE_EQ(s.doFrameP99Ms, 0.198);
  EXPECT_DOUBLE_EQ(s.doFrameMaxMs, 0.200);
  EXPECT_DOUBLE_EQ(s.roundTripMedianMs, 0.200);
  EXPECT_DOUBLE_EQ(s.roundTripP99Ms, 0.298);
  EXPECT_DOUBLE_EQ(s.roundTripMaxMs, 0.300);
}

TEST(FrameStats, AFrameLongerThanItsFourBytesHoldIsCountedAtTheLimit) {
  FrameStats stats;
  const Clock::time_point start{};
  stats.AddFrame(start, 10s, start + 11s);
  const FrameStats::Summary s = stats.Summarize();
  EXPECT_NEAR(s.doFrameMaxMs, 4294.967295, 1e-6);
  EXPECT_NEAR(s.roundTripMaxMs, 4294.967295, 1e-6);
  EXPECT_NEAR(s.seconds, 11.0, 1e-9);
}

TEST(FrameStats, TheFileHasOneNamedFigurePerLineAndGoesWhereTheVariableSays) {
  FrameStats::Summary s;
  s.frames = 1234;
  s.seconds = 10.25;
  s.pausedSeconds = 4.5;
  s.framesPerSecond = 120.39;
  s.doFrameMedianMs = 0.2104;
  s.doFrameP99Ms = 1.5;
  s.doFrameMaxMs = 12.0;
  s.roundTripMedianMs = 0.3;
  s.roundTripP99Ms = 2.0;
  s.roundTripMaxMs = 15.125;
  const std::string expected =
      "frames 1234\n"
      "seconds 10.250\n"
      "paused_seconds 4.500\n"
      "fps 120.4\n"
      "doframe_median_ms 0.210\n"
      "doframe_p99_ms 1.500\n"
      "doframe_max_ms 12.000\n"
      "round_trip_median_ms 0.300\n"
      "round_trip_p99_ms 2.000\n"
      "round_trip_max_ms 15.125\n"
      "process_cpu_seconds 3.500\n";
  EXPECT_EQ(FormatFrameStats(s, 3.5), expected);

  const std::filesystem::path path = testing::TempDir() + "drellow-frame-stats.txt";
  ASSERT_EQ(setenv("DRELLOW_STATS", path.c_str(), 1), 0);
  EXPECT_EQ(FrameStatsPath(), path.string());
  ASSERT_TRUE(WriteFrameStats(FrameStatsPath(), s, 3.5));
  std::stringstream written;
  written << std::ifstream(path).rdbuf();
  EXPECT_EQ(written.str(), expected);
  std::filesystem::remove(path);

  ASSERT_EQ(unsetenv("DRELLOW_STATS"), 0);
  EXPECT_EQ(FrameStatsPath(), "");
  EXPECT_FALSE(WriteFrameStats((path / "no-such-directory" / "stats.txt").string(), s, 3.5));
}

}  // namespace
}  // namespace drellow
