// A downloaded .scr is started from a folder where other downloads drop files. Libraries planted
// there under a system library's name, beside a copy of the saver and in its current folder, must
// never be loaded, whatever it is started for. Wine is told to prefer a library it finds over its
// own, one name at a time, so it searches as Windows does.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_form.h"
#include "win32_test_support.h"

namespace drellow::test {
namespace {

// Libraries Windows does not always take from the system directory, which the saver or the
// system libraries it uses load. version.dll is left out: Wine's own user32 loads it before any
// code of a program runs.
const std::vector<std::string> kNames = {"wtsapi32", "uxtheme", "dwmapi", "shcore", "mpr", "winmm"};
// Long enough for what a mode loads once its window is up (themes, the display watch, frames).
constexpr int kSettle = 500;

bool OwnedBy(HWND window, const ChildProcess& process) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return window != nullptr && owner == process.Id();
}

// A folder holding a copy of the saver, and the folder it is started in.
class Folders {
 public:
  Folders() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "drellow-dll-planting";
    CreateDirectoryA(root_.c_str(), nullptr);
    for (const std::string& folder : Both()) CreateDirectoryA(folder.c_str(), nullptr);
    copied_ = CopyFileA(ScreenSaverPath().c_str(), SaverFile().c_str(), FALSE) != FALSE;
  }
  ~Folders() {
    for (const std::string& folder : Both()) {
      for (const std::string& file : Paths(folder, "*")) DeleteFileA(file.c_str());
      RemoveDirectoryA(folder.c_str());
    }
    RemoveDirectoryA(root_.c_str());
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;

  bool Ready() const { return copied_; }
  std::string Saver() const { return root_ + "\\saver"; }
  std::string Current() const { return root_ + "\\current"; }
  std::string SaverFile() const { return Saver() + "\\Drellow.scr"; }

  // The planted library under `name`, in both folders.
  bool Plant(const std::string& name) const {
    const std::string planted = SiblingProgram("drellow_planted_dll.dll");
    bool all = true;
    for (const std::string& folder : Both()) {
      all = CopyFileA(planted.c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE) && all;
    }
    return all;
  }
  // The marks of planted libraries that were loaded, by path; marks and libraries are removed.
  std::vector<std::string> TakeMarks() const {
    std::vector<std::string> marks;
    for (const std::string& folder : Both()) {
      for (const std::string& mark : Paths(folder, "*.loaded")) marks.push_back(mark);
      for (const std::string& planted : Paths(folder, "*.dll")) DeleteFileA(planted.c_str());
    }
    for (const std::string& mark : marks) DeleteFileA(mark.c_str());
    return marks;
  }

 private:
  std::vector<std::string> Both() const { return {Saver(), Current()}; }
  // The full paths of the files in `folder` that match `pattern`.
  static std::vector<std::string> Paths(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return paths;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        paths.push_back(folder + "\\" + found.cFileName);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return paths;
  }

  std::string root_;
  bool copied_ = false;
};

// Wine told to take these libraries, where it finds them, before its own, for the program of
// this file name; as WINEDLLOVERRIDES=NAME=n,b does, which a Windows process cannot hand on to the
// processes it starts. Removed again at the end.
class NativeFirst {
 public:
  NativeFirst(const std::string& program, const std::vector<std::string>& names)
      : key_("Software\\Wine\\AppDefaults\\" + program) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    static const char kOrder[] = "native,builtin";
    for (const std::string& name : names) {
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOrder),
                     sizeof kOrder);
    }
    RegCloseKey(key);
  }
  ~NativeFirst() { RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }
  NativeFirst(const NativeFirst&) = delete;
  NativeFirst& operator=(const NativeFirst&) = delete;

 private:
  std::string key_;
};

// A window of this process for the preview to lie in, as the display settings give it one.
class PreviewHost {
 public:
  PreviewHost()
      : window_(CreateWindowExW(0, L"STATIC", L"Preview host", WS_POPUP | WS_VISIBLE, 100, 100,
                                152, 112, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~PreviewHost() { DestroyWindow(window_); }
  PreviewHost(const PreviewHost&) = delete;
  PreviewHost& operator=(const PreviewHost&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

// How the saver is started, and the window that shows it is up: a top-level window with this
// title, or (without one) its preview window in the host.
struct Mode {
  const char* arguments;
  std::string_view title;
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.arguments; }

const Mode kDialog = {"/c", ConfigForm.caption};
const Mode kModes[] = {{"/s", "Full Screen - Screen Saver Window "}, kDialog, {"/p", {}}};

// One start of the saver program in the folder; its window is left up a moment, looked at, and
// then closed. False when the window never came or the saver did not end.
bool RunOnce(const Mode& mode, const std::string& saver, const std::string& folder, HWND host,
             const std::function<void(const ChildProcess&)>& look = {}) {
  std::string arguments = mode.arguments;
  if (mode.title.empty()) {
    arguments += ' ';
    arguments += std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(host)));
  }
  ChildProcess process(saver, arguments, folder);
  HWND window = nullptr;
  WaitFor(
      [&] {
        window = mode.title.empty() ? GetWindow(host, GW_CHILD)
                                    : FindWindowTitled(std::string(mode.title));
        return OwnedBy(window, process) && IsWindowVisible(window);
      },
      20000);
  if (!OwnedBy(window, process)) return false;
  PumpFor(kSettle);
  if (look) look(process);
  PostMessageA(window, WM_CLOSE, 0, 0);
  return WaitFor([&] { return process.WaitExit(0); }, 5000);
}

// The files of the modules a process has loaded, in lower case.
std::vector<std::string> ModuleFiles(const ChildProcess& process) {
  std::vector<HMODULE> modules(1024);
  DWORD bytes = 0;
  std::vector<std::string> files;
  if (!EnumProcessModules(process.Handle(), modules.data(),
                          static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes)) {
    return files;
  }
  modules.resize(std::min<std::size_t>(modules.size(), bytes / sizeof(HMODULE)));
  for (HMODULE module : modules) {
    char path[MAX_PATH] = {};
    if (GetModuleFileNameExA(process.Handle(), module, path, MAX_PATH) == 0) continue;
    files.push_back(path);
    for (char& c : files.back()) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return files;
}

// What the planting tests rest on: a planted library that is loaded leaves its mark. A program
// that leaves the search to the system loads every one of them from beside itself.
TEST(DllPlantingE2E, APlantedLibraryLoadedByNameLeavesItsMark) {
  Folders folders;
  for (const std::string& name : kNames) ASSERT_TRUE(folders.Plant(name)) << name;
  const std::string loader = folders.Saver() + "\\load_by_name.exe";
  ASSERT_TRUE(CopyFileA(SiblingProgram("drellow_load_by_name.exe").c_str(), loader.c_str(), FALSE));
  {
    NativeFirst nativeFirst("load_by_name.exe", kNames);
    std::string arguments;
    for (const std::string& name : kNames) arguments += name + ".dll ";
    ChildProcess process(loader, arguments, folders.Current());
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitExit(20000));
  }
  std::vector<std::string> marks = folders.TakeMarks();
  for (const std::string& name : kNames) {
    const std::string expected = folders.Saver() + "\\" + name + ".dll.loaded";
    EXPECT_NE(std::find(marks.begin(), marks.end(), expected), marks.end()) << expected;
  }
}

// Bound on first use by name, the common controls are still the manifest's version 6 from the
// side-by-side store, not the system directory's version 5.
TEST(DllPlantingE2E, TheDialogsCommonControlsAreTheManifestsVersionSix) {
  std::vector<std::string> files;
  ASSERT_TRUE(RunOnce(kDialog, ScreenSaverPath(), "", nullptr,
                      [&](const ChildProcess& process) { files = ModuleFiles(process); }));
  ASSERT_FALSE(files.empty()) << "no modules read from the dialog's process";
  const auto controls = std::find_if(files.begin(), files.end(), [](const std::string& file) {
    return file.ends_with("\\comctl32.dll");
  });
  ASSERT_NE(controls, files.end()) << "the dialog has no common controls";
  EXPECT_NE(controls->find("\\winsxs\\"), std::string::npos) << *controls;
  EXPECT_NE(controls->find("common-controls"), std::string::npos) << *controls;
}

class DllPlanting : public testing::TestWithParam<Mode> {};

TEST_P(DllPlanting, NoLibraryBesideTheSaverOrInItsCurrentFolderIsLoaded) {
  Folders folders;
  ASSERT_TRUE(folders.Ready());
  // One for all runs: destroying a window that held another process's child takes Wine 2 s.
  const PreviewHost host;
  ASSERT_NE(host.Handle(), nullptr);
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(folders.Plant(name));
    {
      NativeFirst nativeFirst("Drellow.scr", {name});
      EXPECT_TRUE(RunOnce(GetParam(), folders.SaverFile(), folders.Current(), host.Handle()))
          << "the saver's window did not come, or it did not end when closed";
    }
    for (const std::string& mark : folders.TakeMarks()) ADD_FAILURE() << "loaded: " << mark;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DllPlanting, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.arguments + 1);
                         });

}  // namespace
}  // namespace drellow::test
