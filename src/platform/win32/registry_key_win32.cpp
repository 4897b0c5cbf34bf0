#include "platform/win32/registry_key_win32.h"

#include <vector>

#include "platform/registry_value.h"

namespace drellow {
namespace {

struct RawValue {
  LONG status = ERROR_SUCCESS;
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
};

// The value's type and all its data; the size is asked again if the value grows in between.
RawValue Query(HKEY key, const std::string& name) {
  RawValue raw;
  DWORD size = 0;
  raw.status = RegQueryValueExA(key, name.c_str(), nullptr, &raw.type, nullptr, &size);
  while (raw.status == ERROR_SUCCESS) {
    raw.data.resize(size);
    raw.status = RegQueryValueExA(key, name.c_str(), nullptr, &raw.type,
                                  size ? raw.data.data() : nullptr, &size);
    if (raw.status == ERROR_SUCCESS) {
      raw.data.resize(size);
      break;
    }
    if (raw.status == ERROR_MORE_DATA) raw.status = ERROR_SUCCESS;
  }
  return raw;
}

}  // namespace

bool Win32RegistryKey::OpenExisting(const std::string& path) {
  Close();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  key_ = key;
  return true;
}

bool Win32RegistryKey::OpenOrCreate(const std::string& path) {
  Close();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  key_ = key;
  return true;
}

void Win32RegistryKey::Close() {
  if (key_ == nullptr) return;
  RegCloseKey(key_);
  key_ = nullptr;
}

std::optional<std::int32_t> Win32RegistryKey::ReadInteger(const std::string& name) {
  if (key_ == nullptr) return std::nullopt;
  const RawValue raw = Query(key_, name);
  if (raw.status != ERROR_SUCCESS) return std::nullopt;
  return IntegerFromValue(raw.type, raw.data.data(), raw.data.size());
}

std::optional<std::string> Win32RegistryKey::ReadText(const std::string& name) {
  if (key_ == nullptr) return std::nullopt;
  const RawValue raw = Query(key_, name);
  if (raw.status == ERROR_FILE_NOT_FOUND) return std::string();
  if (raw.status != ERROR_SUCCESS) return std::nullopt;
  return TextFromValue(raw.type, raw.data.data(), raw.data.size());
}

bool Win32RegistryKey::WriteInteger(const std::string& name, std::int32_t value) {
  if (key_ == nullptr) return false;
  const auto bits = static_cast<std::uint32_t>(value);
  const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                        static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
  return RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

bool Win32RegistryKey::WriteText(const std::string& name, const std::string& text) {
  if (key_ == nullptr) return false;
  // c_str() carries the terminating zero, which is stored with the text.
  return RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace drellow
