#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine_platform.h"

namespace drellow {

// An engine platform for native runs: bitmaps from a factory, and a "main thread" that is
// whichever thread calls Pump. Frame requests wait in a queue until pumped.
class ManualPlatform : public EnginePlatform {
 public:
  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override;
  void SetCurrentThreadPriority(ThreadPriority priority) override;
  std::uint32_t MillisecondsOfDay() override { return SeedTime; }
  WallTime LocalTime() override { return Time; }
  bool RunOnMainThread(const std::function<void()>& call) override;
  void Fatal(const std::string& message) override;

  // Runs the calls pending when it starts, waiting up to `milliseconds` for the first; returns
  // how many ran.
  int Pump(int milliseconds);
  // From now on frame requests are refused, as when the main thread's loop has ended.
  void StopServing();

  std::function<std::unique_ptr<Bitmap>(int, int)> BitmapFactory;
  // What seeding takes instead of the time of day.
  std::uint32_t SeedTime = 0;
  // What the clock shows instead of the time of day.
  WallTime Time{12, 34, false};

  // Observations.
  std::vector<ThreadPriority> Priorities() const;
  std::vector<std::string> Failures() const;

 private:
  struct Pending {
    MainThreadCall* call;
    bool running = false;
    bool done = false;
  };

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Pending*> queue_;
  bool serving_ = true;
  std::vector<ThreadPriority> priorities_;
  std::vector<std::string> failures_;
};

}  // namespace drellow
