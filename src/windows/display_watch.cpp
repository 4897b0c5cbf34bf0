#include "windows/display_watch.h"

#include <wtsapi32.h>

namespace drellow {

namespace {

// GUID_CONSOLE_DISPLAY_STATE, spelled out: the SDK's needs INITGUID or an extra library.
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOff = 0;

using RegisterSessionProc = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSessionProc = BOOL(WINAPI*)(HWND);

}  // namespace

DisplayWatch::DisplayWatch(HWND window) : window_(window) {
  power_ = RegisterPowerSettingNotification(window, &kConsoleDisplayState,
                                            DEVICE_NOTIFY_WINDOW_HANDLE);
  const auto registerSession =
      wtsapi_.Entry<RegisterSessionProc>("WTSRegisterSessionNotification");
  sessionRegistered_ =
      registerSession != nullptr && registerSession(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session_)) session_ = 0;
}

DisplayWatch::~DisplayWatch() {
  if (power_ != nullptr) UnregisterPowerSettingNotification(power_);
  const auto unregisterSession =
      wtsapi_.Entry<UnregisterSessionProc>("WTSUnRegisterSessionNotification");
  if (sessionRegistered_ && unregisterSession != nullptr) unregisterSession(window_);
}

bool DisplayWatch::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_POWERBROADCAST) {
    result = TRUE;
    if (wParam != PBT_POWERSETTINGCHANGE || lParam == 0) return true;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    if (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) &&
        setting->DataLength >= sizeof(DWORD)) {
      DWORD state = 0;
      CopyMemory(&state, setting->Data, sizeof state);
      displayOff_ = state == kDisplayOff;
    }
    return true;
  }
  if (message == WM_WTSSESSION_CHANGE) {
    result = 0;
    if (static_cast<DWORD>(lParam) != session_) return true;
    switch (wParam) {
      case WTS_CONSOLE_DISCONNECT:
      case WTS_REMOTE_DISCONNECT:
        sessionAway_ = true;
        break;
      case WTS_CONSOLE_CONNECT:
      case WTS_REMOTE_CONNECT:
        sessionAway_ = false;
        break;
      default:
        break;
    }
    return true;
  }
  return false;
}

}  // namespace drellow
