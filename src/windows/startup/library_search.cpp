// Libraries loaded by name come from the system directory only, never from the folder the saver
// sits in or was started in: a downloaded .scr runs from Downloads, where other downloads land.
// The program's first constructor does it, before any other code of ours can load a library.
#include <windows.h>

namespace {

using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);

__attribute__((constructor(101))) void SearchOnlyTheSystemDirectory() {
  // Looked up: Windows 7 has it only with update KB2533623, and the saver starts without it.
  const FARPROC entry =
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  const auto searchOnly =
      reinterpret_cast<SetDefaultDllDirectoriesProc>(reinterpret_cast<void (*)()>(entry));
  if (searchOnly != nullptr && searchOnly(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // Without it, at least the current folder leaves the search.
  SetDllDirectoryW(L"");
}

}  // namespace
