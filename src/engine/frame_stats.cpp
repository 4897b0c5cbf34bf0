#include "engine/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace drellow {

namespace {

std::int64_t Nanoseconds(FrameStats::Clock::duration duration) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

// Fixed-point text from integers: a floating-point printf would bring MinGW's own printf and
// its float conversion (some 17 KB) into the .scr.
void AppendFixed(std::string& text, double value, int decimals) {
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const long long scaled = std::llround(std::abs(value) * static_cast<double>(scale));
  if (value < 0 && scaled != 0) text += '-';
  text += std::to_string(scaled / scale);
  if (decimals == 0) return;
  text += '.';
  // The leading 1 keeps the fraction's leading zeros.
  text += std::to_string(scale + scaled % scale).substr(1);
}

void Describe(const TimeHistogram& times, double& median, double& p99, double& max) {
  median = times.NearestRank(0.5) / 1e6;
  p99 = times.NearestRank(0.99) / 1e6;
  max = static_cast<double>(times.Max()) / 1e6;
}

}  // namespace

void FrameStats::AddFrame(Clock::time_point requested, Clock::duration doFrame,
                          Clock::time_point replied) {
  const std::lock_guard hold(lock_);
  if (doFrame_.Count() == 0) first_ = requested;
  last_ = replied;
  doFrame_.Add(Nanoseconds(doFrame));
  roundTrip_.Add(Nanoseconds(replied - requested));
}

void FrameStats::AddPause(Clock::duration paused) {
  const std::lock_guard hold(lock_);
  paused_ += paused;
}

FrameStats::Summary FrameStats::Summarize() const {
  const std::lock_guard hold(lock_);
  Summary s;
  s.frames = doFrame_.Count();
  s.seconds = std::chrono::duration<double>(last_ - first_).count();
  s.pausedSeconds = std::chrono::duration<double>(paused_).count();
  s.framesPerSecond = s.seconds > 0 ? static_cast<double>(s.frames) / s.seconds : 0;
  Describe(doFrame_, s.doFrameMedianMs, s.doFrameP99Ms, s.doFrameMaxMs);
  Describe(roundTrip_, s.roundTripMedianMs, s.roundTripP99Ms, s.roundTripMaxMs);
  return s;
}

double NearestRank(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = NearestRankPosition(static_cast<std::int64_t>(values.size()), fraction);
  return values[static_cast<std::size_t>(rank - 1)];
}

std::string FormatFrameStats(const FrameStats::Summary& s, double processCpuSeconds) {
  struct Figure {
    const char* name;
    double value;
    int decimals;
  };
  const Figure figures[] = {
      {"seconds", s.seconds, 3},
      {"paused_seconds", s.pausedSeconds, 3},
      {"fps", s.framesPerSecond, 1},
      {"doframe_median_ms", s.doFrameMedianMs, 3},
      {"doframe_p99_ms", s.doFrameP99Ms, 3},
      {"doframe_max_ms", s.doFrameMaxMs, 3},
      {"round_trip_median_ms", s.roundTripMedianMs, 3},
      {"round_trip_p99_ms", s.roundTripP99Ms, 3},
      {"round_trip_max_ms", s.roundTripMaxMs, 3},
      {"process_cpu_seconds", processCpuSeconds, 3},
  };
  std::string text = "frames " + std::to_string(s.frames) + "\n";
  for (const Figure& figure : figures) {
    text += figure.name;
    text += ' ';
    AppendFixed(text, figure.value, figure.decimals);
    text += '\n';
  }
  return text;
}

bool WriteFrameStats(const std::string& path, const FrameStats::Summary& summary,
                     double processCpuSeconds) {
  // C stdio, not a file stream: streams bring the whole locale library into the .scr.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const std::string text = FormatFrameStats(summary, processCpuSeconds);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

std::string FrameStatsPath() {
  // Read on the main thread while the saver starts; nothing in the process sets the environment.
  const char* path = std::getenv("DRELLOW_STATS");  // NOLINT(concurrency-mt-unsafe)
  return path != nullptr ? path : "";
}

}  // namespace drellow
