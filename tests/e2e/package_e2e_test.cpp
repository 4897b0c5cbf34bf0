// The signed 64-bit MSI package installed, upgraded and removed silently with msiexec, as an
// administrator or a device manager does; observed through the system folder, the "Apps &
// features" entries, the installed saver itself and the user's registry.
#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>
#include <msi.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "registry_import.h"
#include "win32_test_support.h"

namespace drellow::test {
namespace {

const std::string kStore(StoreKeyPath);
constexpr char kDesktop[] = "Control Panel\\Desktop";
constexpr char kSaverChoice[] = "SCRNSAVE.EXE";
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, MAX_PATH);
  return folder;
}

std::string InstalledSaver() {
  return SystemFolder() + "\\Drellow.scr";
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH] = {};
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return full;
}

// This build's package, signed as a release is (the signing test made it), and one built from
// the unsigned .scr with the next version.
std::string Package() {
  return FullPath(SiblingProgram(DRELLOW_MSI));
}
std::string SignedSaver() {
  return FullPath(SiblingProgram(DRELLOW_SIGNED_SCR));
}
std::string NextPackage() {
  return FullPath(SiblingProgram(DRELLOW_NEXT_MSI));
}

// msiexec with the given action ("/i" or "/x") on a package, silently; its exit code.
DWORD Msiexec(const std::string& action, const std::string& package) {
  ChildProcess msiexec(SystemFolder() + "\\msiexec.exe", action + " \"" + package + "\" /qn");
  if (!msiexec.Started()) return ~DWORD{0};
  if (!msiexec.WaitExit(180000)) return WAIT_TIMEOUT;
  return msiexec.ExitCode();
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> ReadText(HKEY key, const char* name) {
  char text[2048] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof text - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  return std::string(text);
}

// An "Apps & features" entry named Drellow.
struct Entry {
  std::string productCode;  // the entry's key name
  std::string version;
  std::string publisher;
  std::string aboutUrl;
};

std::vector<Entry> DrellowEntries() {
  std::vector<Entry> entries;
  HKEY uninstall = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstall, 0, KEY_READ | KEY_WOW64_64KEY, &uninstall) !=
      ERROR_SUCCESS) {
    return entries;
  }
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY product = nullptr;
    if (RegOpenKeyExA(uninstall, name, 0, KEY_READ | KEY_WOW64_64KEY, &product) != ERROR_SUCCESS) {
      continue;
    }
    if (ReadText(product, "DisplayName") == "Drellow") {
      entries.push_back({name, ReadText(product, "DisplayVersion").value_or(""),
                         ReadText(product, "Publisher").value_or(""),
                         ReadText(product, "URLInfoAbout").value_or("")});
    }
    RegCloseKey(product);
  }
  RegCloseKey(uninstall);
  return entries;
}

// Every value of an HKEY_CURRENT_USER key, by name: type and bytes. Nothing if the key is missing.
using Values = std::map<std::string, std::pair<DWORD, std::vector<BYTE>>>;

std::optional<Values> ReadValues(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  Values values;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameLength = sizeof name;
    BYTE data[4096];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &size) !=
        ERROR_SUCCESS) {
      break;
    }
    values[name] = {type, std::vector<BYTE>(data, data + size)};
  }
  RegCloseKey(key);
  return values;
}

std::optional<std::string> SaverChoice() {
  HKEY desktop = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &desktop) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  auto choice = ReadText(desktop, kSaverChoice);
  RegCloseKey(desktop);
  return choice;
}

// The user picks a screen saver in the display settings; nothing picks none.
void ChooseSaver(const std::optional<std::string>& path) {
  HKEY desktop = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kDesktop, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &desktop, nullptr),
            ERROR_SUCCESS);
  if (path) {
    RegSetValueExA(desktop, kSaverChoice, 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()),
                   static_cast<DWORD>(path->size() + 1));
  } else {
    RegDeleteValueA(desktop, kSaverChoice);
  }
  RegCloseKey(desktop);
}

// The system's screen-saver setting names no file that is missing.
void ExpectChoiceNamesNoMissingFile(const char* when) {
  const auto choice = SaverChoice();
  if (choice) {
    EXPECT_TRUE(FileExists(*choice)) << when << ": SCRNSAVE.EXE is " << *choice;
  }
}

// Each test starts with nothing of the package installed and the user's own settings in the
// store, and leaves the machine as it found it, also when it fails halfway.
class PackageE2E : public testing::Test {
 protected:
  void SetUp() override {
    RemoveAnyInstall();
    savedChoice_ = SaverChoice();
    ASSERT_FALSE(FileExists(InstalledSaver())) << "left over from an earlier run";
    ASSERT_TRUE(DrellowEntries().empty()) << "left over from an earlier run";
    MemoryRegistry settings;
    ASSERT_TRUE(settings.LoadRegFile(DRELLOW_FIXTURES "/configured.reg"));
    ASSERT_TRUE(DeleteKeyTree(kStore));
    ASSERT_TRUE(ImportKey(settings, kStore, kStore));
    settingsBefore_ = ReadValues(kStore);
    ASSERT_TRUE(settingsBefore_ && !settingsBefore_->empty());
  }

  void TearDown() override {
    RemoveAnyInstall();
    DeleteKeyTree(kStore);
    ChooseSaver(savedChoice_);
  }

  static void RemoveAnyInstall() {
    for (const Entry& entry : DrellowEntries()) Msiexec("/x", entry.productCode);
  }

  std::optional<Values> settingsBefore_;

 private:
  std::optional<std::string> savedChoice_;
};

TEST_F(PackageE2E, InstallsRunsUpgradesAndUninstallsLeavingTheUsersSettings) {
  ASSERT_EQ(Msiexec("/i", Package()), 0u);
  ASSERT_TRUE(FileExists(InstalledSaver())) << InstalledSaver();
  const std::string signedSaver = FileBytes(SignedSaver());
  ASSERT_FALSE(signedSaver.empty()) << SignedSaver();
  EXPECT_TRUE(FileBytes(InstalledSaver()) == signedSaver)
      << "the installed .scr is not the signed one";
  auto entries = DrellowEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].version, DRELLOW_VERSION);
  EXPECT_EQ(entries[0].publisher, DRELLOW_PUBLISHER);
  EXPECT_EQ(entries[0].aboutUrl, DRELLOW_HOMEPAGE);
  char icon[MAX_PATH] = {};
  DWORD iconLength = MAX_PATH;
  EXPECT_EQ(MsiGetProductInfoA(entries[0].productCode.c_str(), "ProductIcon", icon, &iconLength),
            static_cast<UINT>(ERROR_SUCCESS));
  EXPECT_TRUE(FileExists(icon)) << "entry's icon: " << icon;
  ExpectChoiceNamesNoMissingFile("after the install");

  {
    // The installed (signed) saver runs full-screen and a key ends it. Its form ignores input
    // during the first tick of its timer (2 s).
    ChildProcess saver(InstalledSaver(), "/s");
    ASSERT_TRUE(saver.Started());
    const HWND window = WaitForWindowTitled("Full Screen - Screen Saver Window ", 20000);
    ASSERT_NE(window, nullptr);
    Sleep(2300);
    for (int waited = 0; waited < 5000 && GetForegroundWindow() != window; waited += 20) Sleep(20);
    SendKey(VK_SPACE);
    ASSERT_TRUE(saver.WaitExit(10000)) << "a key did not end the installed saver";
    EXPECT_EQ(saver.ExitCode(), 0u);
  }

  // The user picks it in the display settings (Windows may write the path in capitals).
  std::string chosen = InstalledSaver();
  CharUpperA(chosen.data());
  ChooseSaver(chosen);

  ASSERT_EQ(Msiexec("/i", NextPackage()), 0u);
  entries = DrellowEntries();
  ASSERT_EQ(entries.size(), 1u) << "the newer version did not replace the older one";
  EXPECT_EQ(entries[0].version, DRELLOW_NEXT_VERSION);
  EXPECT_TRUE(FileExists(InstalledSaver())) << "the upgrade lost the file";
  EXPECT_EQ(SaverChoice(), chosen) << "the upgrade changed the user's choice";
  ExpectChoiceNamesNoMissingFile("after the upgrade");

  ASSERT_EQ(Msiexec("/x", NextPackage()), 0u);
  EXPECT_FALSE(FileExists(InstalledSaver()));
  EXPECT_TRUE(DrellowEntries().empty());
  EXPECT_EQ(ReadValues(kStore), settingsBefore_) << "the user's settings changed";
  EXPECT_EQ(SaverChoice(), std::nullopt) << "the choice of the removed saver was kept";
  ExpectChoiceNamesNoMissingFile("after the uninstall");
}

// Against a fresh install of the newer version: Wine, unlike Windows, forgets that version's
// upgrade code when an upgrade to it removes the older one, and then sees nothing to refuse.
TEST_F(PackageE2E, RefusesToReplaceANewerVersion) {
  ASSERT_EQ(Msiexec("/i", NextPackage()), 0u);
  EXPECT_EQ(Msiexec("/i", Package()), static_cast<DWORD>(ERROR_INSTALL_FAILURE))
      << "the older version was not refused";
  const auto entries = DrellowEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].version, DRELLOW_NEXT_VERSION);
  EXPECT_TRUE(FileExists(InstalledSaver()));
}

TEST_F(PackageE2E, UninstallKeepsAScreenSaverTheUserChoseLater) {
  ASSERT_EQ(Msiexec("/i", Package()), 0u);
  ChooseSaver(InstalledSaver());
  // Later the user picks another saver, whose file has the same name in another folder.
  const std::string other = FullPath(ScreenSaverPath());
  ASSERT_TRUE(FileExists(other));
  ChooseSaver(other);

  ASSERT_EQ(Msiexec("/x", Package()), 0u);
  EXPECT_FALSE(FileExists(InstalledSaver()));
  EXPECT_EQ(SaverChoice(), other);
  ExpectChoiceNamesNoMissingFile("after the uninstall");
}

}  // namespace
}  // namespace drellow::test
