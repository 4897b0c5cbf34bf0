/*
 * Puts a substitute password library and a chosen desktop setting in place for the lifetime of two
 * objects. The test and the library share no memory: they talk through one registry key, where the
 * test leaves the answer and the library leaves its call record, so this also works when another
 * process loads the library. The desktop setting is saved with its type on construction and
 * written back, or removed if there was none, on destruction.
 */
#include "password_double.h"

#include <cstdint>

#include "win32_test_support.h"

namespace drellow::test {
namespace {

constexpr char kRecordKey[] = "Software\\DrellowTest";
constexpr char kDesktopKey[] = "Control Panel\\desktop";
constexpr char kUsePassword[] = "ScreenSaveUsePassword";

// Gives nothing for a missing key or value, and also for data longer than 8 bytes, the size of the
// largest number recorded.
std::optional<std::vector<BYTE>> ReadRecord(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(8);
  DWORD size = static_cast<DWORD>(data.size());
  const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  data.resize(size);
  return data;
}

std::uint64_t RecordNumber(const char* name) {
  const auto data = ReadRecord(name);
  std::uint64_t value = 0;
  if (data) {
    // The bytes are stored lowest first, so they are taken from the last to the first, which
    // serves 4-byte and 8-byte values alike: 2C 01 00 00 gives 0, 0, 1, then 256 + 44 = 300. A
    // missing record reads as 0.
    for (std::size_t i = data->size(); i-- > 0;) value = (value << 8) | (*data)[i];
  }
  return value;
}

}  // namespace

std::string PasswordLibraryDouble::InstalledPath() {
  char directory[MAX_PATH] = {};
  GetSystemDirectoryA(directory, MAX_PATH);
  return std::string(directory) + "\\PASSWORD.CPL";
}

PasswordLibraryDouble::PasswordLibraryDouble(Kind kind) {
  // Built in the Windows tests' folder; reached the same way from there and from e2e.
  const std::string source =
      SiblingProgram(kind == Kind::Verifier ? "..\\win32\\drellow_password_double.dll"
                                            : "..\\win32\\drellow_password_no_entry.dll");
  // Clears the answer and counts an earlier run may have left, so SetAnswer has to come after
  // construction.
  RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey);
  installed_ = CopyFileA(source.c_str(), InstalledPath().c_str(), FALSE) != 0;
}

PasswordLibraryDouble::~PasswordLibraryDouble() {
  DeleteFileA(InstalledPath().c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, kRecordKey);
}

void PasswordLibraryDouble::SetAnswer(bool accept) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  const DWORD value = accept ? 1 : 0;
  RegSetValueExA(key, "PasswordAnswer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                 sizeof value);
  RegCloseKey(key);
}

int PasswordLibraryDouble::Calls() const {
  return static_cast<int>(RecordNumber("PasswordCalls"));
}

HWND PasswordLibraryDouble::LastWindow() const {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(RecordNumber("PasswordWindow")));
}

int PasswordLibraryDouble::CursorCountInCall() const {
  // The count was stored as an unsigned DWORD; going through 32 bits restores its sign, so
  // 4294967295 reads as -1. With no call recorded this is 0, which only Calls can tell from a real
  // count of 0.
  return static_cast<int>(static_cast<std::int32_t>(RecordNumber("PasswordCursor")));
}

DesktopPasswordSetting::DesktopPasswordSetting() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD size = 0;
  // The first query gets only the type and size, the second the bytes.
  if (RegQueryValueExA(key, kUsePassword, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    existed_ =
        RegQueryValueExA(key, kUsePassword, nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
}

DesktopPasswordSetting::~DesktopPasswordSetting() {
  if (existed_) {
    Write(type_, data_.data(), static_cast<DWORD>(data_.size()));
  } else {
    Remove();
  }
}

void DesktopPasswordSetting::SetInteger(DWORD value) {
  Write(REG_DWORD, &value, sizeof value);
}

void DesktopPasswordSetting::SetText(const std::string& text) {
  // The size of a REG_SZ value includes the terminating zero: "1" is written as 2 bytes.
  Write(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void DesktopPasswordSetting::Remove() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  RegDeleteValueA(key, kUsePassword);
  RegCloseKey(key);
}

void DesktopPasswordSetting::Write(DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, kUsePassword, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

}  // namespace drellow::test
