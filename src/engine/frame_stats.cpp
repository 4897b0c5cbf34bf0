#include "engine/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace drellow {

namespace {

// Four bytes a time: a frame that takes longer than four seconds is counted as four seconds.
std::uint32_t Nanoseconds(std::chrono::nanoseconds duration) {
  const auto count = std::max<std::int64_t>(duration.count(), 0);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(count, std::numeric_limits<std::uint32_t>::max()));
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

void Describe(const std::vector<std::uint32_t>& nanoseconds, double& median, double& p99,
              double& max) {
  std::vector<double> ms(nanoseconds.begin(), nanoseconds.end());
  for (double& v : ms) v /= 1e6;
  median = NearestRank(ms, 0.5);
  p99 = NearestRank(ms, 0.99);
  max = ms.empty() ? 0 : ms.back();
}

}  // namespace

void FrameStats::AddFrame(Clock::time_point requested, Clock::duration doFrame,
                          Clock::time_point replied) {
  const std::lock_guard hold(lock_);
  if (doFrameNs_.empty()) first_ = requested;
  last_ = replied;
  doFrameNs_.push_back(Nanoseconds(doFrame));
  roundTripNs_.push_back(Nanoseconds(replied - requested));
}

void FrameStats::AddPause(Clock::duration paused) {
  const std::lock_guard hold(lock_);
  paused_ += paused;
}

FrameStats::Summary FrameStats::Summarize() const {
  const std::lock_guard hold(lock_);
  Summary s;
  s.frames = static_cast<std::int64_t>(doFrameNs_.size());
  s.seconds = std::chrono::duration<double>(last_ - first_).count();
  s.pausedSeconds = std::chrono::duration<double>(paused_).count();
  s.framesPerSecond = s.seconds > 0 ? static_cast<double>(s.frames) / s.seconds : 0;
  Describe(doFrameNs_, s.doFrameMedianMs, s.doFrameP99Ms, s.doFrameMaxMs);
  Describe(roundTripNs_, s.roundTripMedianMs, s.roundTripP99Ms, s.roundTripMaxMs);
  return s;
}

double NearestRank(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto n = static_cast<double>(values.size());
  // The small allowance keeps a product such as 0.99 * 100 that lands a hair above 99 at rank 99.
  const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(fraction * n - 1e-9)));
  return values[std::min(rank, values.size()) - 1];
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
  const char* path = std::getenv("DRELLOW_STATS");
  return path != nullptr ? path : "";
}

}  // namespace drellow
