#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/drawing_surface.h"

namespace drellow {

enum class ThreadPriority { Idle, Normal };

// The local time of day as the user reads it: the hour (0..23), the minute, and whether the
// user's own setting on this system writes hours 1..12 rather than 0..23.
struct WallTime {
  int Hour = 0;
  int Minute = 0;
  bool TwelveHour = false;
  bool operator==(const WallTime&) const = default;
};

// What the rain engine needs from outside. Injected, so the engine runs natively in tests and
// in the headless runner; the Win32 side implements it with GDI and a message-only window.
class EnginePlatform {
 public:
  virtual ~EnginePlatform() = default;

  // A colour bitmap of the size; null when the system cannot make one (out of GDI objects or
  // memory), never an object that only looks usable.
  virtual std::unique_ptr<Bitmap> MakeBitmap(int width, int height) = 0;
  // Applies the priority to the calling thread (the pacing thread calls it on itself).
  virtual void SetCurrentThreadPriority(ThreadPriority priority) = 0;
  // Milliseconds since midnight UTC, for seeding the generator.
  virtual std::uint32_t MillisecondsOfDay() = 0;
  // The local time of day and the user's hour form, for the time written in the rain.
  virtual WallTime LocalTime() = 0;
  // Runs `call` on the main thread and waits until it has run. Returns false when the main
  // thread no longer serves such calls; `call` has then not run. An exception thrown by `call`
  // is carried back and rethrown here.
  virtual bool RunOnMainThread(const std::function<void()>& call) = 0;
  // A failure nothing caught on the pacing thread: show it and end the process with exit code 1
  // (a test double may record it and return; the pacing thread then ends at once).
  virtual void Fatal(const std::string& message) = 0;
};

// A call carried to the main thread: whatever it throws is kept for the caller to rethrow, since
// nothing may unwind through a window procedure.
struct MainThreadCall {
  const std::function<void()>* call = nullptr;
  std::exception_ptr error;

  void Run() noexcept {
    try {
      (*call)();
    } catch (...) {
      error = std::current_exception();
    }
  }
};

}  // namespace drellow
