// A stand-in for the system's screen-saver password library, for tests. Its answer is the DWORD
// "PasswordAnswer" of HKCU\Software\DrellowTest (non-zero accepts; missing refuses), and every call
// is recorded there: the number of calls, the window passed and the caller's cursor display count.
#include <windows.h>

#include <cstdint>

namespace {

constexpr char kKey[] = "Software\\DrellowTest";

DWORD ReadDword(HKEY key, const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return 0;
  }
  return value;
}

void WriteDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

extern "C" BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  WriteDword(key, "PasswordCalls", ReadDword(key, "PasswordCalls") + 1);
  const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
  RegSetValueExA(key, "PasswordWindow", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&handle),
                 sizeof handle);
  const int cursorCount = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  WriteDword(key, "PasswordCursor", static_cast<DWORD>(cursorCount));
  const BOOL accept = ReadDword(key, "PasswordAnswer") != 0;
  RegCloseKey(key);
  return accept;
}
