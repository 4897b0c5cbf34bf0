#include "registry_import.h"

#include <windows.h>

#include <atomic>

namespace drellow::test {

bool ImportKey(const MemoryRegistry& registry, const std::string& fromKey,
               const std::string& toKey) {
  if (!registry.KeyExists(fromKey)) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, toKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  bool ok = true;
  for (const std::string& name : registry.ValueNames(fromKey)) {
    const RegistryValue value = *registry.Find(fromKey, name);
    ok = ok && RegSetValueExA(key, name.c_str(), 0, value.type,
                              value.data.empty() ? nullptr : value.data.data(),
                              static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

bool DeleteKeyTree(const std::string& path) {
  RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return true;
  }
  RegCloseKey(key);
  return false;
}

ScratchKey::ScratchKey() {
  static std::atomic<int> serial{0};
  path_ = "Software\\DrellowTest\\" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(GetTickCount()) + "-" + std::to_string(++serial);
  DeleteKeyTree(path_);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
}

ScratchKey::~ScratchKey() {
  DeleteKeyTree(path_);
  // The shared parent goes once no other scratch key is left under it; this fails while one is.
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\DrellowTest");
}

}  // namespace drellow::test
