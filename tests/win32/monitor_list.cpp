// Prints the monitors Wine reports, one "left top right bottom" line each, the primary first.
// The scripts use it to wait until Wine has caught up with a new layout of the X screen.
#include <cstdio>

#include "platform/win32/monitors.h"

int main() {
  for (const drellow::Monitor& monitor : drellow::DesktopMonitors()) {
    std::printf("%ld %ld %ld %ld\n", monitor.Area.left, monitor.Area.top, monitor.Area.right,
                monitor.Area.bottom);
  }
  return 0;
}
