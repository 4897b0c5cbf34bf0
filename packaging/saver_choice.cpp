// The packages' one custom action. When the package is removed (not replaced by a newer version),
// every loaded user hive whose screen saver is the .scr being removed gets no screen saver instead
// of a setting that names a missing file. A choice of any other file is left as it is.
// Plain Win32 without the C++ library: the DLL travels inside both packages.
#include <windows.h>
// After windows.h.
#include <msi.h>
#include <msiquery.h>

namespace {

// Longer than any path the package installs to; a longer setting cannot name our file.
constexpr DWORD kPathChars = 1024;

struct Saver {
  wchar_t path[kPathChars] = L"";
  // Windows writes the short form when a user picks a saver whose path needs one.
  wchar_t shortPath[kPathChars] = L"";
};

bool SamePath(const wchar_t* a, const wchar_t* b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The hive's screen-saver setting, with environment variables expanded; false when there is none.
bool ReadChoice(HKEY desktop, wchar_t (&choice)[kPathChars]) {
  wchar_t raw[kPathChars] = L"";
  DWORD type = REG_NONE;
  DWORD size = sizeof raw - sizeof(wchar_t);
  if (RegQueryValueExW(desktop, L"SCRNSAVE.EXE", nullptr, &type, reinterpret_cast<BYTE*>(raw),
                       &size) != ERROR_SUCCESS) {
    return false;
  }
  if (type == REG_SZ) {
    lstrcpynW(choice, raw, kPathChars);
    return true;
  }
  if (type != REG_EXPAND_SZ) return false;
  const DWORD length = ExpandEnvironmentStringsW(raw, choice, kPathChars);
  return length > 0 && length <= kPathChars;
}

void ForgetIn(HKEY hive, const Saver& saver) {
  HKEY desktop = nullptr;
  if (RegOpenKeyExW(hive, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                    &desktop) != ERROR_SUCCESS) {
    return;
  }
  wchar_t choice[kPathChars];
  if (ReadChoice(desktop, choice) &&
      (SamePath(choice, saver.path) || SamePath(choice, saver.shortPath))) {
    RegDeleteValueW(desktop, L"SCRNSAVE.EXE");
  }
  RegCloseKey(desktop);
}

}  // namespace

// Deferred, right after the files are removed; CustomActionData is the installed .scr's full path.
// Run as the system it reaches every signed-in user and the logon desktop (.DEFAULT); the hives
// of users who are not signed in are not loaded and stay as they are.
extern "C" __declspec(dllexport) UINT __stdcall ForgetSaverChoice(MSIHANDLE install) {
  static Saver saver;
  DWORD length = kPathChars;
  if (MsiGetPropertyW(install, L"CustomActionData", saver.path, &length) != ERROR_SUCCESS ||
      saver.path[0] == L'\0') {
    return ERROR_SUCCESS;
  }
  // Still there: the newer version that replaces this one keeps it (Wine does not tell the old
  // package it is being upgraded), or it could not be removed. Either way the choice still works.
  if (GetFileAttributesW(saver.path) != INVALID_FILE_ATTRIBUTES) return ERROR_SUCCESS;

  // The file is gone, its folder is not: the short form is the folder's short path and the file's
  // name, which as a valid 8.3 name is its own short name.
  lstrcpynW(saver.shortPath, saver.path, kPathChars);
  if (const wchar_t* name = wcsrchr(saver.path, L'\\')) {
    wchar_t folder[kPathChars];
    lstrcpynW(folder, saver.path, static_cast<int>(name - saver.path) + 1);
    const DWORD folderLength = GetShortPathNameW(folder, saver.shortPath, kPathChars);
    if (folderLength > 0 && folderLength + lstrlenW(name) < kPathChars) {
      lstrcatW(saver.shortPath, name);
    } else {
      lstrcpynW(saver.shortPath, saver.path, kPathChars);
    }
  }

  ForgetIn(HKEY_CURRENT_USER, saver);
  wchar_t hiveName[256];
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = 256;
    const LONG status =
        RegEnumKeyExW(HKEY_USERS, index, hiveName, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    HKEY hive = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, hiveName, 0, KEY_READ, &hive) != ERROR_SUCCESS) continue;
    ForgetIn(hive, saver);
    RegCloseKey(hive);
  }
  return ERROR_SUCCESS;
}
