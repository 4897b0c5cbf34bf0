#include "windows/run_stats.h"

#include <windows.h>

namespace drellow {

namespace {

// User and kernel time of the whole process, in seconds.
double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;  // 100-nanosecond ticks
}

}  // namespace

RunStats::RunStats() : path_(FrameStatsPath()) {
  if (!path_.empty()) frames_ = std::make_shared<FrameStats>();
}

void RunStats::Write() const {
  if (frames_) WriteFrameStats(path_, frames_->Summarize(), ProcessCpuSeconds());
}

}  // namespace drellow
