#pragma once

#include <windows.h>

#include "platform/engine_platform.h"

namespace drellow {

// The engine's platform over Win32 and GDI. Frame steps reach the main thread as one blocking
// SendMessage each to a message-only window of that thread, so they run wherever the main thread
// pumps messages (its own loop, a modal dialog's loop, a plain GetMessage loop) and nowhere after.
class Win32EnginePlatform : public EnginePlatform {
 public:
  // Construct on the main thread: the message-only window belongs to the constructing thread.
  Win32EnginePlatform();
  ~Win32EnginePlatform() override;

  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override;
  void SetCurrentThreadPriority(ThreadPriority priority) override;
  std::uint32_t MillisecondsOfDay() override;
  WallTime LocalTime() override;
  bool RunOnMainThread(const std::function<void()>& call) override;
  void Fatal(const std::string& message) override;

  // The one platform of the process; its window is never destroyed, so a pacing thread still
  // blocked in a frame request at exit meets no freed object.
  static Win32EnginePlatform& Instance();

 private:
  HWND window_ = nullptr;
};

}  // namespace drellow
