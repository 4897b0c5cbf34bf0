#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/engine_platform.h"
#include "platform/posix/main_thread_queue.h"

namespace drellow {

// The engine's platform on a POSIX system, but for its bitmaps: frame steps reach the thread of
// the program's event loop through a MainThreadQueue that the loop polls beside its other
// descriptors.
class PosixEnginePlatform : public EnginePlatform {
 public:
  // `program` names the process in the message of a fatal failure. The user's hour form
  // (LC_TIME) is read here, before any thread starts: the locale comes from the environment.
  explicit PosixEnginePlatform(std::string program);

  void SetCurrentThreadPriority(ThreadPriority priority) override;
  std::uint32_t MillisecondsOfDay() override;
  WallTime LocalTime() override;
  bool RunOnMainThread(const std::function<void()>& call) override { return calls_.Call(call); }
  void Fatal(const std::string& message) override;

  MainThreadQueue& Calls() { return calls_; }
  // For tests: what seeding takes instead of the time of day.
  std::optional<std::uint32_t> SeedTime;
  // For tests: the hour and minute the clock shows instead of the local time; the hour form
  // stays the user's.
  std::optional<std::pair<int, int>> FixedTime;

 private:
  std::string program_;
  MainThreadQueue calls_;
  bool twelveHour_ = false;
};

}  // namespace drellow
