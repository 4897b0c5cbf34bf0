#include "platform/win32/monitors.h"

#include <algorithm>

#include "platform/win32/system_library.h"

namespace drellow {

namespace {

// MDT_EFFECTIVE_DPI: the density the user's scaling asks for, as LOGPIXELSY gives it.
constexpr int kEffectiveDpi = 0;
using GetDpiForMonitorProc = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi > 0 ? ppi : 96;
}

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  Monitor monitor;
  monitor.Handle = handle;
  monitor.Area = info.rcMonitor;
  monitor.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  monitor.PixelsPerInch = MonitorPixelsPerInch(handle);
  reinterpret_cast<std::vector<Monitor>*>(list)->push_back(monitor);
  return TRUE;
}

}  // namespace

int MonitorPixelsPerInch(HMONITOR monitor) {
  const SystemLibrary shcore("shcore.dll");
  const auto getDpi = shcore.Entry<GetDpiForMonitorProc>("GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (getDpi != nullptr && monitor != nullptr &&
      SUCCEEDED(getDpi(monitor, kEffectiveDpi, &x, &y)) && y > 0) {
    return static_cast<int>(y);
  }
  return ScreenPixelsPerInch();
}

int WindowPixelsPerInch(HWND window) {
  return MonitorPixelsPerInch(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

std::vector<Monitor> DesktopMonitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  std::stable_partition(monitors.begin(), monitors.end(),
                        [](const Monitor& m) { return m.Primary; });
  return monitors;
}

}  // namespace drellow
