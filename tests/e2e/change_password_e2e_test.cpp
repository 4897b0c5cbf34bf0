// The password change as the display settings start it: Drellow.scr /a <window>. The saver loads
// MPR.DLL from the system directory by its full path, so a recording stand-in takes the place of
// that file while a test runs, and Wine is told to take a native mpr.dll rather than its own for
// Drellow.scr alone (AppDefaults; WINEDLLOVERRIDES set here would not reach the child's loader).
// Everything is put back afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32_test_support.h"

namespace drellow {
namespace {

std::string TempFile(const std::string& name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + name;
}

// What the system directory's mpr.dll is while it lives; the original comes back afterwards.
class SystemMpr {
 public:
  enum Stand { WithEntry, WithoutEntry, Missing };

  explicit SystemMpr(Stand stand) {
    char directory[MAX_PATH] = {};
    GetSystemDirectoryA(directory, MAX_PATH);
    path_ = std::string(directory) + "\\mpr.dll";
    saved_ = path_ + ".drellow-saved";
    // A run that died half-way left the original aside.
    if (GetFileAttributesA(saved_.c_str()) != INVALID_FILE_ATTRIBUTES) Restore();
    moved_ = MoveFileA(path_.c_str(), saved_.c_str()) != 0;
    if (stand != Missing) {
      const char* standIn =
          stand == WithEntry ? "drellow_fake_mpr.dll" : "drellow_fake_mpr_no_entry.dll";
      placed_ = CopyFileA(test::SiblingProgram(standIn).c_str(), path_.c_str(), FALSE) != 0;
    }
  }
  ~SystemMpr() { Restore(); }
  bool Ready(Stand stand) const { return moved_ && (stand == Missing || placed_); }

 private:
  void Restore() {
    DeleteFileA(path_.c_str());
    MoveFileA(saved_.c_str(), path_.c_str());
  }

  std::string path_;
  std::string saved_;
  bool moved_ = false;
  bool placed_ = false;
};

// Wine's per-program DLL override "mpr" = "native" for Drellow.scr, for a while. Keys this
// creates are removed again; a value that was there comes back.
class NativeMprForSaver {
 public:
  NativeMprForSaver() {
    std::string path;
    for (const char* part : {"Software\\Wine\\AppDefaults", "\\Drellow.scr", "\\DllOverrides"}) {
      path += part;
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
      } else {
        created_.insert(created_.begin(), path);
      }
    }
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof previous_;
    had_ = RegQueryValueExA(key_, "mpr", nullptr, nullptr, reinterpret_cast<BYTE*>(previous_),
                            &size) == ERROR_SUCCESS;
    set_ = RegSetValueExA(key_, "mpr", 0, REG_SZ, reinterpret_cast<const BYTE*>("native"), 7) ==
           ERROR_SUCCESS;
  }
  ~NativeMprForSaver() {
    if (key_ != nullptr) {
      if (had_) {
        RegSetValueExA(key_, "mpr", 0, REG_SZ, reinterpret_cast<const BYTE*>(previous_),
                       static_cast<DWORD>(strlen(previous_) + 1));
      } else {
        RegDeleteValueA(key_, "mpr");
      }
      RegCloseKey(key_);
    }
    for (const std::string& path : created_) RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
  }
  bool Set() const { return set_; }

 private:
  HKEY key_ = nullptr;
  std::vector<std::string> created_;  // deepest first
  char previous_[64] = {};
  bool had_ = false;
  bool set_ = false;
};

// An environment variable of this process, and so of the processes it starts, for a while.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    char previous[4096] = {};
    const DWORD length = GetEnvironmentVariableA(name, previous, sizeof previous);
    had_ = length > 0 && length < sizeof previous;
    if (had_) previous_ = previous;
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? previous_.c_str() : nullptr); }

 private:
  const char* name_;
  bool had_ = false;
  std::string previous_;
};

struct Outcome {
  DWORD exitCode = 0;
  std::string log;  // the stand-in's record: load, call ..., free or exit
};

// Runs Drellow.scr with the arguments while the system directory's mpr.dll is as given.
Outcome ChangePassword(SystemMpr::Stand stand, const std::string& arguments) {
  Outcome run;
  const std::string logPath = TempFile("drellow-fake-mpr.log");
  DeleteFileA(logPath.c_str());
  {
    SystemMpr mpr(stand);
    EXPECT_TRUE(mpr.Ready(stand)) << "could not set the system's mpr.dll aside";
    NativeMprForSaver nativeMpr;
    EXPECT_TRUE(nativeMpr.Set()) << "could not set the DLL override";
    ScopedVariable log("DRELLOW_FAKE_MPR_LOG", logPath);
    test::ChildProcess saver(test::ScreenSaverPath(), arguments);
    EXPECT_TRUE(saver.Started());
    EXPECT_TRUE(saver.WaitExit(15000)) << "the password change did not end";
    run.exitCode = saver.ExitCode();
  }
  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  run.log = text.str();
  in.close();
  DeleteFileA(logPath.c_str());
  return run;
}

TEST(ChangePasswordE2E, CallsTheServiceOnceWithTheWindowThenFreesIt) {
  HWND window = CreateWindowExW(0, L"STATIC", L"Display settings", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const std::string handle =
      std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
  struct Case {
    std::string arguments;
    std::string handle;  // as the service receives it
  };
  const Case cases[] = {
      {"/a " + handle, handle},
      {"/a $1F", "31"},
      // A negative number stands as read.
      {"/a -5", "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = ChangePassword(SystemMpr::WithEntry, c.arguments);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.log, "load\ncall SCRSAVE " + c.handle + " 0 0\nfree\n");
  }
  DestroyWindow(window);
}

TEST(ChangePasswordE2E, EndsQuietlyWithoutTheLibraryOrItsEntry) {
  const Outcome noEntry = ChangePassword(SystemMpr::WithoutEntry, "/a 123");
  EXPECT_EQ(noEntry.exitCode, 0u);
  EXPECT_EQ(noEntry.log, "load\nfree\n");

  const Outcome noLibrary = ChangePassword(SystemMpr::Missing, "/a 123");
  EXPECT_EQ(noLibrary.exitCode, 0u);
  EXPECT_EQ(noLibrary.log, "");
}

TEST(ChangePasswordE2E, NoWindowNumberLoadsNothing) {
  for (const char* arguments : {"/a 0", "/a xyz"}) {
    SCOPED_TRACE(arguments);
    const Outcome run = ChangePassword(SystemMpr::WithEntry, arguments);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.log, "");
  }
}

}  // namespace
}  // namespace drellow
