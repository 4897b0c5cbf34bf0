#include "windows/startup/run_process.h"

#include <windows.h>

#include <exception>
#include <string>

#include "platform/win32/fatal_error.h"

namespace drellow {

namespace {

// The calling thread's cursor display count, left as it was.
int CursorCount() {
  const int shown = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return shown - 1;
}

void SetCursorCount(int count) {
  int now = CursorCount();
  while (now < count) now = ShowCursor(TRUE);
  while (now > count) now = ShowCursor(FALSE);
}

}  // namespace

int RunProcess(const StartDecision& decision, const Activities& activities) {
  // Both are read only on the failure path, after a catch, which the static analyzer does not
  // follow.
  const int cursor = CursorCount();  // NOLINT(clang-analyzer-deadcode.DeadStores)
  const HWND owner = static_cast<HWND>(decision.StartForeground);
  const bool ownerEnabled =  // NOLINT(clang-analyzer-deadcode.DeadStores)
      owner != nullptr && IsWindowEnabled(owner);
  // Only the saver runs with the system's screen-saver flag set.
  ClearScreenSaverFlagOnFatal(decision.RunMode == ModeSaver);
  std::string failure;
  try {
    Dispatch(decision, activities);
    WaitWhileFatal();
    return 0;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "Unknown failure";
  }
  MakeWayForFatal();
  SetCursorCount(cursor);
  if (ownerEnabled) EnableWindow(owner, TRUE);
  ShowFatalBox(failure);
  return 1;
}

}  // namespace drellow
