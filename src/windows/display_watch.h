#pragma once

#include <windows.h>

#include "platform/win32/system_library.h"

namespace drellow {

// Whether anybody can see the saver's windows: the console display is on (dimmed counts as on)
// and the saver's session has a display attached. Registers its window for the system's
// notifications while it lives.
class DisplayWatch {
 public:
  explicit DisplayWatch(HWND window);
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

  // Takes WM_POWERBROADCAST and WM_WTSSESSION_CHANGE; true when the message was one of those
  // notifications (`result` is then what the window procedure returns).
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool Unseen() const { return displayOff_ || sessionAway_; }

 private:
  HWND window_;
  // The session notifications' library, held while the window is registered with it.
  SystemLibrary wtsapi_{"wtsapi32.dll"};
  HPOWERNOTIFY power_ = nullptr;
  bool sessionRegistered_ = false;
  DWORD session_ = 0;
  bool displayOff_ = false;
  bool sessionAway_ = false;
};

}  // namespace drellow
