#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/time_histogram.h"

namespace drellow {

// Times of the frames a running engine drew, kept only when a statistics file was asked for. They
// are counted into fixed histograms, so its memory does not grow however long the saver runs;
// counts, sums and the largest times are exact. The pacing thread adds frames while the owner may
// already be reading them, hence the lock.
class FrameStats {
 public:
  using Clock = std::chrono::steady_clock;

  // One frame: the request went out at `requested`, DoFrame took `doFrame` on the main thread and
  // the reply came back at `replied`.
  void AddFrame(Clock::time_point requested, Clock::duration doFrame, Clock::time_point replied);
  // Time an engine spent paused while nobody could see it; the engines of several monitors each
  // add their own.
  void AddPause(Clock::duration paused);

  struct Summary {
    std::int64_t frames = 0;
    double seconds = 0;  // from the first request to the last reply
    double pausedSeconds = 0;
    double framesPerSecond = 0;
    double doFrameMedianMs = 0, doFrameP99Ms = 0, doFrameMaxMs = 0;
    double roundTripMedianMs = 0, roundTripP99Ms = 0, roundTripMaxMs = 0;
  };
  Summary Summarize() const;

 private:
  mutable std::mutex lock_;
  TimeHistogram doFrame_;
  TimeHistogram roundTrip_;
  Clock::time_point first_{};
  Clock::time_point last_{};
  Clock::duration paused_{};
};

// The value at nearest rank, exactly: the smallest one that at least `fraction` of the values do
// not exceed. 0 for no values. Sorts `values`.
double NearestRank(std::vector<double>& values, double fraction);

// The statistics file's text: one "name value" line per figure, times in milliseconds.
std::string FormatFrameStats(const FrameStats::Summary& summary, double processCpuSeconds);

// Writes the text to `path`; false when the file cannot be written.
bool WriteFrameStats(const std::string& path, const FrameStats::Summary& summary,
                     double processCpuSeconds);

// The file that DRELLOW_STATS names, empty when the variable is not set.
std::string FrameStatsPath();

}  // namespace drellow
