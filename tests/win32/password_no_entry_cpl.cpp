// A library that loads but lacks the password entry: the saver must close without calling it.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePassword(HWND) {
  return FALSE;
}
