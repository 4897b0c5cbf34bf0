#include "platform/win32/system_library.h"

#include "platform/system_library_path.h"

namespace drellow {

std::string SystemLibrary::SystemDirectory() {
  char buffer[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  // A result of MAX_PATH or more is the size the path would need, not a path.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(buffer, length);
}

SystemLibrary::SystemLibrary(const std::string& name) {
  const std::string path = SystemLibraryPath(SystemDirectory(), name);
  if (!path.empty()) module_ = LoadLibraryA(path.c_str());
}

SystemLibrary::~SystemLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

FARPROC SystemLibrary::RawEntry(const char* name) const {
  return module_ != nullptr ? GetProcAddress(module_, name) : nullptr;
}

}  // namespace drellow
