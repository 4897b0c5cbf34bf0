#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace drellow {

// One open key under HKEY_CURRENT_USER at a time, as the settings store uses it. Every read and
// write reports failure explicitly, so a sequence of them can stop at the first that fails.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // Opens an existing key (full access, else read access); never creates it.
  virtual bool OpenExisting(const std::string& path) = 0;
  // Opens the key, creating it first if needed (non-volatile, full access).
  virtual bool OpenOrCreate(const std::string& path) = 0;
  virtual void Close() = 0;

  // A REG_DWORD of at most 4 bytes, as a signed 32-bit integer; nothing otherwise.
  virtual std::optional<std::int32_t> ReadInteger(const std::string& name) = 0;
  // ReadInteger, then true when it is not 0.
  std::optional<bool> ReadBool(const std::string& name) {
    const auto value = ReadInteger(name);
    if (!value) return std::nullopt;
    return *value != 0;
  }
  // Empty for a missing value or one without data; REG_SZ and REG_EXPAND_SZ taken literally up to
  // the first zero byte; nothing for any other type.
  virtual std::optional<std::string> ReadText(const std::string& name) = 0;

  virtual bool WriteInteger(const std::string& name, std::int32_t value) = 0;
  bool WriteBool(const std::string& name, bool value) { return WriteInteger(name, value ? 1 : 0); }
  // A REG_SZ holding the text and its terminating zero byte.
  virtual bool WriteText(const std::string& name, const std::string& text) = 0;
};

}  // namespace drellow
