#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry_key.h"

namespace drellow {

// RegistryKey over HKEY_CURRENT_USER through the ANSI registry functions, so text is in the
// system's code page. Owns its HKEY: the destructor closes a key that is still open.
class Win32RegistryKey : public RegistryKey {
 public:
  Win32RegistryKey() = default;
  ~Win32RegistryKey() override { Win32RegistryKey::Close(); }
  Win32RegistryKey(const Win32RegistryKey&) = delete;
  Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

  bool OpenExisting(const std::string& path) override;
  bool OpenOrCreate(const std::string& path) override;
  void Close() override;
  bool IsOpen() const { return key_ != nullptr; }

  std::optional<std::int32_t> ReadInteger(const std::string& name) override;
  std::optional<std::string> ReadText(const std::string& name) override;
  bool WriteInteger(const std::string& name, std::int32_t value) override;
  bool WriteText(const std::string& name, const std::string& text) override;

 private:
  HKEY key_ = nullptr;
};

}  // namespace drellow
