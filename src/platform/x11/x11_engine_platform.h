#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine_platform.h"
#include "platform/x11/main_thread_queue.h"
#include "platform/x11/x11_display.h"

namespace drellow {

// The engine's platform on X: glyph bitmaps are server-side pixmaps, and frame steps reach the
// thread of the X event loop through a MainThreadQueue that the loop polls beside the connection.
class X11EnginePlatform : public EnginePlatform {
 public:
  // Reads the user's hour form (LC_TIME) here, before any thread starts: the locale comes from
  // the environment.
  explicit X11EnginePlatform(X11Display& display);

  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override;
  void SetCurrentThreadPriority(ThreadPriority priority) override;
  std::uint32_t MillisecondsOfDay() override;
  WallTime LocalTime() override;
  bool RunOnMainThread(const std::function<void()>& call) override { return calls_.Call(call); }
  void Fatal(const std::string& message) override;

  MainThreadQueue& Calls() { return calls_; }
  // For tests: what seeding takes instead of the time of day.
  std::optional<std::uint32_t> SeedTime;
  // For tests: what the clock shows instead of the local time.
  std::optional<WallTime> FixedTime;

 private:
  X11Display& display_;
  MainThreadQueue calls_;
  bool twelveHour_ = false;
};

}  // namespace drellow
