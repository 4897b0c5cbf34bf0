#pragma once

#include <windows.h>

#include <vector>

namespace drellow {

// One monitor of the desktop: its rectangle in virtual-screen coordinates (the primary monitor
// starts at (0, 0); others may start at negative coordinates) and its density.
struct Monitor {
  HMONITOR Handle = nullptr;
  RECT Area{};
  bool Primary = false;
  int PixelsPerInch = 96;

  int Width() const { return Area.right - Area.left; }
  int Height() const { return Area.bottom - Area.top; }
};

// Every monitor of the desktop, the primary one first, the others in the system's order.
std::vector<Monitor> DesktopMonitors();

// The monitor's density: GetDpiForMonitor where the system has it (Windows 8.1 on, loaded at run
// time), otherwise the screen's LOGPIXELSY, which is the same for every monitor.
int MonitorPixelsPerInch(HMONITOR monitor);

// The density of the monitor that holds most of `window`.
int WindowPixelsPerInch(HWND window);

}  // namespace drellow
