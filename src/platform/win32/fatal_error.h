#pragma once

#include <windows.h>

#include <string>

namespace drellow {

// A failure that ends the process. The box must be where the user can see and answer it: the
// saver's topmost windows would cover it and its hidden cursor would leave it unanswerable.

// Set once at start-up: whether a failure also clears the screen-saver flag, as the saver's does.
void ClearScreenSaverFlagOnFatal(bool clear);
// Main thread only: hides this thread's topmost windows, shows the cursor and, when asked to at
// start-up, clears the screen-saver flag. Harmless to call again.
void MakeWayForFatal();
// Main thread only, when a failure box is about to come up on another thread: the process now
// ends with that failure's exit code, whatever the main thread does next. Then MakeWayForFatal.
void ExpectFatal();
// Any thread: has the main thread's windows made way (through `mainThreadWindow`, any window of
// the main thread), then shows the box above everything and ends the process with exit code 1.
[[noreturn]] void ShowFatalAndExit(const std::string& message, HWND mainThreadWindow);
// The error box alone, above everything; returns when the user has answered it.
void ShowFatalBox(const std::string& message);
// Main thread, when its work is done: if a failure box is up on another thread, waits there for
// the process to end with that failure's exit code.
void WaitWhileFatal();

// The message that makes the main thread run ExpectFatal.
inline constexpr UINT ExpectFatalMessage = WM_APP + 2;

}  // namespace drellow
