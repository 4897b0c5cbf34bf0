#include "windows/change_password.h"

#include <windows.h>

#include "platform/win32/system_library.h"
#include "startup/command_line.h"

namespace drellow {

namespace {

using PwdChangePasswordA = DWORD(WINAPI*)(LPCSTR provider, HWND parent, DWORD reserved1,
                                          DWORD reserved2);

}  // namespace

void RunChangePassword() {
  // The system's password service does the whole change with the user; its result says nothing
  // the saver could act on.
  const SystemLibrary library("MPR.DLL");
  if (const auto change = library.Entry<PwdChangePasswordA>("PwdChangePasswordA")) {
    change("SCRSAVE", reinterpret_cast<HWND>(static_cast<INT_PTR>(ParentWindow)), 0, 0);
  }
}

}  // namespace drellow
