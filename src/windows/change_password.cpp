#include "windows/change_password.h"

#include <windows.h>

#include "platform/win32/system_library.h"

namespace drellow {

namespace {

using PwdChangePasswordA = DWORD(WINAPI*)(LPCSTR provider, HWND parent, DWORD reserved1,
                                          DWORD reserved2);

}  // namespace

void RunChangePassword(HWND parent) {
  // The system's password service does the whole change with the user; its result says nothing
  // the saver could act on.
  const SystemLibrary library("MPR.DLL");
  if (const auto change = library.Entry<PwdChangePasswordA>("PwdChangePasswordA")) {
    change("SCRSAVE", parent, 0, 0);
  }
}

}  // namespace drellow
