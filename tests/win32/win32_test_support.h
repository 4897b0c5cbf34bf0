#pragma once

// Small helpers shared by the Windows tests: child processes, window lookups, pumping.
#include <windows.h>

#include <functional>
#include <map>
#include <cstdint>
#include <string>

namespace drellow::test {

// The calling thread's cursor display count, left as it was.
int CursorCount();
bool ScreenSaverRunning();
void SetScreenSaverRunning(bool running);
// A key pressed and released, as the keyboard sends it to the window in front.
void SendKey(WORD key);

// The header of 32-bit pixels (0x00RRGGBB, top row first) of the given size, for GDI's DIB calls.
BITMAPINFO TopDownInfo32(int width, int height);
// Writes 32-bit pixels (0x00RRGGBB, top row first) as a BMP file, for a person to look at.
void SaveBitmap32(const std::string& path, int width, int height, const std::uint32_t* pixels);

// Pumps this thread's messages for the given time.
void PumpFor(int milliseconds);
// Pumps this thread's messages until `done` or the time is up: another process may send messages
// to our windows and wait for them. Whether `done` came true.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000);
// A top-level window with exactly this title, or null.
HWND FindWindowTitled(const std::string& title);
HWND WaitForWindowTitled(const std::string& title, int milliseconds);
void CloseWindowTitled(const std::string& title);
// The texts of a message box's static controls, joined.
std::string DialogText(HWND dialog);
// A program next to the running test program.
std::string SiblingProgram(const std::string& name);
// The built Drellow.scr (build/<preset>/src), seen from a test program in build/<preset>/tests/*.
std::string ScreenSaverPath();
// Where a test writes screenshots for a person to look at: build/<preset>/screenshots.
std::string ScreenshotFolder();

// The number of monitors the scripts laid the X screen out as (DRELLOW_MONITORS_EXPECTED), or 0
// outside their sessions of several monitors.
int ExpectedMonitors();

// HKCU\Control Panel\Desktop "LogPixels": the display scaling Wine gives the processes started
// while this lives. Removed again on destruction.
class LogPixelsSetting {
 public:
  explicit LogPixelsSetting(DWORD pixelsPerInch);
  ~LogPixelsSetting();
  LogPixelsSetting(const LogPixelsSetting&) = delete;
  LogPixelsSetting& operator=(const LogPixelsSetting&) = delete;
};

class ChildProcess {
 public:
  // Started in `directory` when one is given, else in the test's own current directory.
  ChildProcess(const std::string& program, const std::string& arguments,
               const std::string& directory = "");
  ~ChildProcess();
  bool Started() const { return info_.hProcess != nullptr; }
  bool WaitExit(int milliseconds);
  DWORD ExitCode() const;
  DWORD Id() const { return info_.dwProcessId; }
  DWORD MainThreadId() const { return info_.dwThreadId; }
  HANDLE Handle() const { return info_.hProcess; }

 private:
  PROCESS_INFORMATION info_{};
};

// DRELLOW_STATS, naming a fresh file in the temporary folder, for the processes started while it
// lives; removed again, with the file, at the end.
class StatsRequest {
 public:
  explicit StatsRequest(const std::string& fileName);
  ~StatsRequest();
  StatsRequest(const StatsRequest&) = delete;
  StatsRequest& operator=(const StatsRequest&) = delete;
  // The file's "name value" lines; empty when there is no file.
  std::map<std::string, double> Read() const;

 private:
  std::string path_;
};

}  // namespace drellow::test
