#include "platform/win32/fatal_error.h"

#include <atomic>

namespace drellow {

namespace {

std::atomic<bool> fatalPending{false};
bool clearScreenSaverFlag = false;

BOOL CALLBACK HideTopmost(HWND window, LPARAM) {
  if (IsWindowVisible(window) && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
    ShowWindow(window, SW_HIDE);
  }
  return TRUE;
}

}  // namespace

void ClearScreenSaverFlagOnFatal(bool clear) {
  clearScreenSaverFlag = clear;
}

void MakeWayForFatal() {
  EnumThreadWindows(GetCurrentThreadId(), HideTopmost, 0);
  while (ShowCursor(TRUE) < 0) {
  }
  if (clearScreenSaverFlag) {
    UINT scratch = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
  }
}

void ExpectFatal() {
  fatalPending = true;
  MakeWayForFatal();
}

namespace {

thread_local HHOOK boxHook = nullptr;

// MB_TOPMOST is not honoured everywhere (Wine ignores it): the box is raised when it activates.
LRESULT CALLBACK RaiseBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    SetWindowPos(reinterpret_cast<HWND>(wParam), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
  }
  return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

void ShowFatalBox(const std::string& message) {
  boxHook = SetWindowsHookExW(WH_CBT, RaiseBox, nullptr, GetCurrentThreadId());
  MessageBoxA(nullptr, message.c_str(), "Drellow",
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
  if (boxHook != nullptr) UnhookWindowsHookEx(boxHook);
  boxHook = nullptr;
}

void ShowFatalAndExit(const std::string& message, HWND mainThreadWindow) {
  if (GetWindowThreadProcessId(mainThreadWindow, nullptr) == GetCurrentThreadId()) {
    ExpectFatal();
  } else {
    fatalPending = true;
    // Waits a little for the main thread, but never on one that has stopped answering.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(mainThreadWindow, ExpectFatalMessage, 0, 0, SMTO_ABORTIFHUNG, 2000,
                        &ignored);
  }
  ShowFatalBox(message);
  ExitProcess(1);
}

void WaitWhileFatal() {
  while (fatalPending) Sleep(INFINITE);
}

}  // namespace drellow
