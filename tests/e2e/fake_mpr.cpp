// Stands in for the system's MPR.DLL: records how it is loaded, called and freed, one line each,
// in the file named by DRELLOW_FAKE_MPR_LOG.
#include <windows.h>

#include <string>

namespace {

void Record(const std::string& line) {
  char path[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("DRELLOW_FAKE_MPR_LOG", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

#ifndef DRELLOW_FAKE_MPR_NO_ENTRY
extern "C" DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND parent, DWORD reserved1,
                                           DWORD reserved2) {
  Record("call " + std::string(provider != nullptr ? provider : "(null)") + " " +
         std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(parent))) + " " +
         std::to_string(reserved1) + " " + std::to_string(reserved2));
  return 0;
}
#endif

// Something else to export, so the library without the entry still has an export table.
extern "C" DWORD WINAPI FakeMprUnused() {
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) Record("load");
  // Null when FreeLibrary unloads it; not null when the process ends with it still loaded.
  if (reason == DLL_PROCESS_DETACH) Record(reserved == nullptr ? "free" : "exit");
  return TRUE;
}
