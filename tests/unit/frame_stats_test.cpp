#include "engine/frame_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  EXPECT_EQ(stats.Summarize().doFrameMedianMs, 0);

  // 200 frames, one every 10 ms; DoFrame takes 1..200 us and the round trip 100 us more.
  const Clock::time_point start{};
  for (int i = 0; i < 200; ++i) {
    const auto requested = start + i * 10ms;
    const auto took = (i + 1) * 1us;
    stats.AddFrame(requested, took, requested + took + 100us);
  }
  stats.AddPause(1500ms);
  stats.AddPause(250us);
  const FrameStats::Summary s = stats.Summarize();
  // Counts, sums and the largest times are exact.
  EXPECT_EQ(s.frames, 200);
  EXPECT_NEAR(s.seconds, 1.99 + 0.0003, 1e-9);
  EXPECT_NEAR(s.pausedSeconds, 1.50025, 1e-12);
  EXPECT_NEAR(s.framesPerSecond, 200 / 1.9903, 1e-9);
  EXPECT_DOUBLE_EQ(s.doFrameMaxMs, 0.200);
  EXPECT_DOUBLE_EQ(s.roundTripMaxMs, 0.300);
  // The ranks come from the histogram, within its resolution.
  constexpr double r = TimeHistogram::Resolution;
  EXPECT_NEAR(s.doFrameMedianMs, 0.100, 0.100 * r);
  EXPECT_NEAR(s.doFrameP99Ms, 0.198, 0.198 * r);
  EXPECT_NEAR(s.roundTripMedianMs, 0.200, 0.200 * r);
  EXPECT_NEAR(s.roundTripP99Ms, 0.298, 0.298 * r);
}

// The figures read from the histogram against the exact nearest rank of the same times, over the
// range a frame can take, 1 us to 10 s.
TEST(FrameStats, MedianAndP99StayWithinTheHistogramsResolutionOfTheExactRanks) {
  std::uint32_t seed = 12345;
  const auto draw = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed / 4294967296.0;
  };
  struct Case {
    const char* name;
    std::function<std::int64_t(int)> nanoseconds;  // of frame i
    int frames;
  };
  const Case cases[] = {
      {"1 us to 10 s, spread evenly on a log scale",
       [](int i) { return static_cast<std::int64_t>(1e3 * std::pow(1e7, i / 99999.0)); }, 100000},
      {"random on a log scale",
       [&](int) { return static_cast<std::int64_t>(1e3 * std::pow(1e7, draw())); }, 50000},
      {"steady 1.3 ms, one frame in fifty stalls for 40 ms",
       [](int i) { return i % 50 == 0 ? 40'000'000 : 1'300'000 + i % 7 * 1000; }, 50000},
      {"all alike", [](int) { return std::int64_t{613'777}; }, 1000},
      {"below a microsecond, counted one by one", [](int i) { return std::int64_t{i % 97}; }, 9701},
      {"odd counts around one doubling", [](int i) { return 1023 + i % 3; }, 7},
  };
  for (const Case& c : cases) {
    FrameStats stats;
    std::vector<double> doFrameMs, roundTripMs;
    const Clock::time_point start{};
    for (int i = 0; i < c.frames; ++i) {
      const std::chrono::nanoseconds took(c.nanoseconds(i));
      const std::chrono::nanoseconds trip = took * 2 + 17us;
      stats.AddFrame(start + i * 20ms, took, start + i * 20ms + trip);
      doFrameMs.push_back(static_cast<double>(took.count()) / 1e6);
      roundTripMs.push_back(static_cast<double>(trip.count()) / 1e6);
    }
    const FrameStats::Summary s = stats.Summarize();
    EXPECT_EQ(s.frames, c.frames) << c.name;
    const struct {
      const char* figure;
      double got;
      std::vector<double>* exact;
      double fraction;
    } figures[] = {{"doframe median", s.doFrameMedianMs, &doFrameMs, 0.5},
                   {"doframe p99", s.doFrameP99Ms, &doFrameMs, 0.99},
                   {"doframe max", s.doFrameMaxMs, &doFrameMs, 1.0},
                   {"round trip median", s.roundTripMedianMs, &roundTripMs, 0.5},
                   {"round trip p99", s.roundTripP99Ms, &roundTripMs, 0.99},
                   {"round trip max", s.roundTripMaxMs, &roundTripMs, 1.0}};
    for (const auto& f : figures) {
      const double exact = NearestRank(*f.exact, f.fraction);
      const double allowed = f.fraction == 1.0 ? 0 : exact * TimeHistogram::Resolution;
      EXPECT_NEAR(f.got, exact, allowed) << c.name << ": " << f.figure;
    }
  }
}

TEST(FrameStats, FramesOfManySecondsKeepTheirExactLongestTime) {
  struct Case {
    Clock::duration took;
    double maxMs;
  };
  // Past the old four-byte limit, and past the histogram's top, where the rank comes from the max.
  const Case cases[] = {{10s, 10'000}, {4295ms, 4'295}, {100s, 100'000}, {-5us, 0}};
  for (const Case& c : cases) {
    FrameStats stats;
    const Clock::time_point start{};
    stats.AddFrame(start, c.took, start + 11s);
    const FrameStats::Summary s = stats.Summarize();
    EXPECT_DOUBLE_EQ(s.doFrameMaxMs, c.maxMs);
    EXPECT_DOUBLE_EQ(s.doFrameMedianMs, c.maxMs);
    EXPECT_DOUBLE_EQ(s.roundTripMaxMs, 11'000);
    EXPECT_NEAR(s.seconds, 11.0, 1e-9);
  }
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
