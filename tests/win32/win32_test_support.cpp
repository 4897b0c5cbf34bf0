#include "win32_test_support.h"

#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace drellow::test {

int CursorCount() {
  const int shown = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return shown - 1;
}

bool ScreenSaverRunning() {
  BOOL running = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  return running != FALSE;
}

void SetScreenSaverRunning(bool running) {
  UINT previous = 0;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

void SendKey(WORD key) {
  INPUT input[2] = {};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = key;
  input[1] = input[0];
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

BITMAPINFO TopDownInfo32(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

void SaveBitmap32(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const DWORD bytes = static_cast<DWORD>(count * 4);
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + bytes;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&header, sizeof header, 1, out);
  std::fwrite(pixels, 4, count, out);
  std::fclose(out);
}

void PumpFor(int milliseconds) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  MSG message;
  while (static_cast<int>(end - GetTickCount()) > 0) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0;; waited += 20) {
    if (done()) return true;
    if (waited >= milliseconds) return false;
    PumpFor(20);
  }
}

HWND FindWindowTitled(const std::string& title) { return FindWindowA(nullptr, title.c_str()); }

HWND WaitForWindowTitled(const std::string& title, int milliseconds) {
  for (int waited = 0; waited <= milliseconds; waited += 20) {
    if (HWND window = FindWindowTitled(title)) return window;
    Sleep(20);
  }
  return nullptr;
}

void CloseWindowTitled(const std::string& title) {
  if (HWND window = FindWindowTitled(title)) PostMessageA(window, WM_COMMAND, IDOK, 0);
}

std::string DialogText(HWND dialog) {
  std::string text;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char buffer[1024] = {};
    // WM_GETTEXT itself: GetWindowText does not ask another process's controls.
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    text += buffer;
    text += '\n';
  }
  return text;
}

std::string SiblingProgram(const std::string& name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder + name;
}

std::string ScreenSaverPath() { return SiblingProgram("..\\..\\src\\windows\\Drellow.scr"); }

std::string ScreenshotFolder() {
  const std::string folder = SiblingProgram("..\\..\\screenshots");
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

ChildProcess::ChildProcess(const std::string& program, const std::string& arguments,
                           const std::string& directory) {
  std::string line = "\"" + program + "\" " + arguments;
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info_)) {
    info_ = {};
  }
}

ChildProcess::~ChildProcess() {
  if (!Started()) return;
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool ChildProcess::WaitExit(int milliseconds) {
  return WaitForSingleObject(info_.hProcess, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

int ExpectedMonitors() {
  char value[16] = {};
  if (GetEnvironmentVariableA("DRELLOW_MONITORS_EXPECTED", value, sizeof value) == 0) return 0;
  return std::atoi(value);
}

LogPixelsSetting::LogPixelsSetting(DWORD pixelsPerInch) {
  RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", REG_DWORD,
                  &pixelsPerInch, sizeof pixelsPerInch);
}

LogPixelsSetting::~LogPixelsSetting() {
  RegDeleteKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels");
}

StatsRequest::StatsRequest(const std::string& fileName) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  path_ = std::string(folder) + fileName;
  DeleteFileA(path_.c_str());
  SetEnvironmentVariableA("DRELLOW_STATS", path_.c_str());
}

StatsRequest::~StatsRequest() {
  SetEnvironmentVariableA("DRELLOW_STATS", nullptr);
  DeleteFileA(path_.c_str());
}

std::map<std::string, double> StatsRequest::Read() const {
  std::map<std::string, double> figures;
  std::ifstream file(path_);
  std::string name;
  double value = 0;
  while (file >> name >> value) figures[name] = value;
  return figures;
}

}  // namespace drellow::test
