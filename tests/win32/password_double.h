#pragma once

// The tests' stand-in for the screen-saver password library and the desktop setting that asks
// for it. Both undo what they did when they go out of scope.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace drellow::test {

// Puts a test library into the system directory as "PASSWORD.CPL" and removes it again, together
// with its answer and call record under HKCU\Software\DrellowTest.
class PasswordLibraryDouble {
 public:
  enum class Kind {
    Verifier,  // exports VerifyScreenSavePwd, answering as SetAnswer says
    NoEntry,   // loads, but has no VerifyScreenSavePwd
  };
  explicit PasswordLibraryDouble(Kind kind = Kind::Verifier);
  ~PasswordLibraryDouble();
  PasswordLibraryDouble(const PasswordLibraryDouble&) = delete;
  PasswordLibraryDouble& operator=(const PasswordLibraryDouble&) = delete;

  bool Installed() const { return installed_; }
  void SetAnswer(bool accept);
  int Calls() const;
  HWND LastWindow() const;
  // The cursor display count of the calling thread during the last call.
  int CursorCountInCall() const;

  static std::string InstalledPath();

 private:
  bool installed_ = false;
};

// The value "ScreenSaveUsePassword" of HKCU\Control Panel\desktop, restored on destruction.
class DesktopPasswordSetting {
 public:
  DesktopPasswordSetting();
  ~DesktopPasswordSetting();
  DesktopPasswordSetting(const DesktopPasswordSetting&) = delete;
  DesktopPasswordSetting& operator=(const DesktopPasswordSetting&) = delete;

  void SetInteger(DWORD value);
  void SetText(const std::string& text);
  void Remove();

 private:
  void Write(DWORD type, const void* data, DWORD size);

  bool existed_ = false;
  DWORD type_ = REG_NONE;
  std::vector<BYTE> data_;
};

}  // namespace drellow::test
