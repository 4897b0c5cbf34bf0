#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "platform/win32/registry_key_win32.h"
#include "registry_import.h"

namespace drellow {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Sets (or, with nothing, deletes) one value with exactly this type and these bytes.
void SetRaw(const std::string& keyPath, const std::string& name,
            const std::optional<RegistryValue>& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  if (value) {
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, value->type,
                             value->data.empty() ? nullptr : value->data.data(),
                             static_cast<DWORD>(value->data.size())),
              ERROR_SUCCESS);
  } else {
    RegDeleteValueA(key, name.c_str());
  }
  RegCloseKey(key);
}

// The value as the ANSI functions return it, or nothing if it cannot be read.
std::optional<RegistryValue> GetRaw(const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  BYTE buffer[256];
  DWORD size = sizeof buffer;
  const LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, buffer, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return RegistryValue{type, Bytes(buffer, buffer + size)};
}

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

TEST(RegistryWin32, ReadsFollowTheRulesForEachTypeAndSize) {
  struct Case {
    const char* what;
    std::optional<RegistryValue> stored;  // nothing: the value is missing
    std::optional<std::int32_t> integer;
    std::optional<std::string> text;
  };
  const std::optional<std::int32_t> fails;
  const std::optional<std::string> noText;
  const Case cases[] = {
      {"dword", RegistryValue{REG_DWORD, {0x2a, 0x01, 0, 0}}, 0x012a, noText},
      {"all-bits dword", RegistryValue{REG_DWORD, {0xff, 0xff, 0xff, 0xff}}, -1, noText},
      {"2-byte dword", RegistryValue{REG_DWORD, {0x34, 0x12}}, 0x1234, noText},
      {"dword without data", RegistryValue{REG_DWORD, {}}, 0, ""},
      {"8-byte dword", RegistryValue{REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}}, fails, noText},
      {"qword", RegistryValue{REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}}, fails, noText},
      {"big-endian dword", RegistryValue{REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}}, fails, noText},
      {"binary", RegistryValue{REG_BINARY, {0x41, 0x42}}, fails, noText},
      {"binary without data", RegistryValue{REG_BINARY, {}}, fails, ""},
      {"multi-sz", RegistryValue{REG_MULTI_SZ, Text({"a\0b\0\0", 5})}, fails, noText},
      {"sz", RegistryValue{REG_SZ, Text({"7\0", 2})}, fails, "7"},
      {"sz of a zero byte", RegistryValue{REG_SZ, {0}}, fails, ""},
      {"sz without data", RegistryValue{REG_SZ, {}}, fails, ""},
      {"sz without zero", RegistryValue{REG_SZ, Text("abc")}, fails, "abc"},
      {"sz with embedded zero", RegistryValue{REG_SZ, Text({"AB\0CD\0", 6})}, fails, "AB"},
      {"expand-sz", RegistryValue{REG_EXPAND_SZ, Text({"%PATH%\0", 7})}, fails, "%PATH%"},
      {"missing", std::nullopt, fails, ""},
  };
  test::ScratchKey scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRaw(scratch.Path(), "Value", c.stored);
    Win32RegistryKey key;
    ASSERT_TRUE(key.OpenExisting(scratch.Path()));
    EXPECT_EQ(key.ReadInteger("value"), c.integer);
    EXPECT_EQ(key.ReadBool("VALUE"), c.integer ? std::optional(*c.integer != 0) : std::nullopt);
    EXPECT_EQ(key.ReadText("Value"), c.text);
  }
}

TEST(RegistryWin32, OpensCreatesWritesAndCloses) {
  test::ScratchKey scratch;
  const std::string path = scratch.Path() + "\\Parent\\Store";
  Win32RegistryKey key;
  EXPECT_FALSE(key.OpenExisting(path));
  EXPECT_FALSE(KeyExists(scratch.Path() + "\\Parent"));
  EXPECT_FALSE(key.WriteInteger("Speed", 1));

  ASSERT_TRUE(key.OpenOrCreate(path));
  EXPECT_TRUE(key.WriteInteger("Negative", -2));
  EXPECT_TRUE(key.WriteBool("True", true));
  EXPECT_TRUE(key.WriteText("Text", "Courier New"));
  EXPECT_TRUE(key.WriteText("Empty", ""));
  EXPECT_EQ(GetRaw(path, "Negative"), (RegistryValue{REG_DWORD, {0xfe, 0xff, 0xff, 0xff}}));
  EXPECT_EQ(GetRaw(path, "True"), (RegistryValue{REG_DWORD, {1, 0, 0, 0}}));
  EXPECT_EQ(GetRaw(path, "Text"), (RegistryValue{REG_SZ, Text({"Courier New\0", 12})}));
  EXPECT_EQ(GetRaw(path, "Empty"), (RegistryValue{REG_SZ, {0}}));

  // Opening again (any case) gives up the key held before; a closed key reads and writes nothing.
  ASSERT_TRUE(key.OpenExisting(scratch.Path() + "\\PARENT\\store"));
  EXPECT_EQ(key.ReadInteger("negative"), -2);
  key.Close();
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(key.ReadInteger("Negative"));
  EXPECT_FALSE(key.ReadText("Missing"));
  EXPECT_FALSE(key.WriteText("Text", "x"));
  EXPECT_EQ(GetRaw(path, "Text"), (RegistryValue{REG_SZ, Text({"Courier New\0", 12})}));
}

TEST(RegistryWin32, ReadsEachFixtureAsTheMemoryRegistryDoes) {
  const char* files[] = {"no-key.reg",        "empty-key.reg",    "first-use.reg",
                         "configured.reg",    "out-of-range.reg", "custom-text-dword.reg",
                         "speed-string.reg",  "qword-value.reg",  "expand-text.reg",
                         "embedded-zero.reg", "empty-texts.reg",  "ends-before-cellsize.reg"};
  const std::string from(StoreKeyPath);
  std::vector<std::string> names(StoreValueNames.begin(), StoreValueNames.end());
  names.push_back("NotInTheStore");

  for (const char* file : files) {
    SCOPED_TRACE(file);
    test::ScratchKey scratch;
    const std::string to = scratch.Path() + "\\Drellow107";
    MemoryRegistry memory;
    ASSERT_TRUE(memory.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + file));
    EXPECT_EQ(test::ImportKey(memory, from, to), memory.KeyExists(from));

    MemoryRegistryKey expected(memory);
    Win32RegistryKey actual;
    ASSERT_EQ(actual.OpenExisting(to), expected.OpenExisting(from));
    if (!expected.IsOpen()) continue;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(GetRaw(to, name), memory.Find(from, name));
      EXPECT_EQ(actual.ReadInteger(name), expected.ReadInteger(name));
      EXPECT_EQ(actual.ReadText(name), expected.ReadText(name));
    }
  }
}

}  // namespace
}  // namespace drellow
