// Prints "threads handles" of every running process with the given image name (for example
// Drellow.scr), one line each, as the system's process list reports them. scripts/soak samples the
// saver with it. (Wine answers GetProcessHandleCount and GetGuiResources with 0; its process list
// counts the handles the server holds for each process.)
#include <windows.h>
// After windows.h.
#include <winternl.h>

#include <cstdio>
#include <cwchar>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: drellow_process_counts IMAGE_NAME\n");
    return 2;
  }
  wchar_t name[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, argv[1], -1, name, MAX_PATH) == 0) return 2;
  std::vector<unsigned char> list(1 << 16);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = NtQuerySystemInformation(SystemProcessInformation, list.data(),
                                            static_cast<ULONG>(list.size()), &needed)) ==
         static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
    list.resize(list.size() * 2);
  }
  if (status < 0) return 1;
  int found = 0;
  for (std::size_t at = 0;;) {
    const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(list.data() + at);
    const UNICODE_STRING& image = process->ImageName;
    if (image.Buffer != nullptr && image.Length / sizeof(wchar_t) == std::wcslen(name) &&
        _wcsnicmp(image.Buffer, name, image.Length / sizeof(wchar_t)) == 0) {
      ++found;
      std::printf("%lu %lu\n", process->NumberOfThreads, process->HandleCount);
    }
    if (process->NextEntryOffset == 0) break;
    at += process->NextEntryOffset;
  }
  return found > 0 ? 0 : 1;
}
