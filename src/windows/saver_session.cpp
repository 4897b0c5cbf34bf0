#include "windows/saver_session.h"

#include <algorithm>

#include "config/engine_reader.h"
#include "platform/win32/registry_key_win32.h"
#include "platform/win32/system_library.h"
#include "windows/run_stats.h"

namespace drellow {

namespace {

using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);

class OpenKey {
 public:
  OpenKey(HKEY root, const char* path) {
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// "ScreenSaveUsePassword" of the desktop settings: no key, or a missing or zero value, means no
// password. A value that is there but is no 32-bit integer counts as set: when in doubt, ask.
bool PasswordRequired() {
  const OpenKey desktop(HKEY_CURRENT_USER, "Control Panel\\desktop");
  if (desktop.Get() == nullptr) return false;
  DWORD type = REG_NONE;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  const LONG status =
      RegQueryValueExA(desktop.Get(), "ScreenSaveUsePassword", nullptr, &type, data, &size);
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return true;
  return (data[0] | data[1] | data[2] | data[3]) != 0;
}

void ClearScreenSaverRunning() {
  // The previous state the call writes here is not wanted.
  UINT scratch = 0;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
}

// The same rectangles, in any order.
bool SameAreas(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&b](const RECT& area) {
    return std::any_of(b.begin(), b.end(),
                       [&area](const RECT& other) { return EqualRect(&area, &other) != FALSE; });
  });
}

std::vector<RECT> AreasOf(const std::vector<Monitor>& monitors) {
  std::vector<RECT> areas;
  areas.reserve(monitors.size());
  for (const Monitor& monitor : monitors) areas.push_back(monitor.Area);
  return areas;
}

}  // namespace

std::vector<Monitor> SaverSession::ScreenMonitors() {
  Monitor primary;
  primary.Handle = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  primary.Area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  primary.Primary = true;
  primary.PixelsPerInch = MonitorPixelsPerInch(primary.Handle);
  std::vector<Monitor> monitors{primary};
  for (const Monitor& monitor : DesktopMonitors()) {
    if (!monitor.Primary) monitors.push_back(monitor);
  }
  return monitors;
}

MonitorChoice SaverSession::StoredMonitors() {
  Win32RegistryKey store;
  return StoredEngineSettings(store).Monitors;
}

SaverSession::SaverSession(TfrmFullScreen::EngineStarter startEngine,
                           TfrmFullScreen::DcGetter getDc, const MonitorList& monitors,
                           TfrmFullScreen::CellSideOf cellSide, MonitorsSetting monitorsSetting)
    : startEngine_(std::move(startEngine)), cellSide_(cellSide), monitors_(monitors) {
  const std::vector<Monitor> layout = monitors_();
  const Monitor primary = layout.empty() ? Monitor{} : layout.front();
  forms_.push_back(
      std::make_unique<TfrmFullScreen>(*this, primary, startEngine_, getDc, cellSide_));
  if (Failed()) return;
  ShowCursor(FALSE);
  timer1_.emplace(Primary().Handle(), TfrmFullScreen::Timer1Id, TfrmFullScreen::Timer1Interval);
  watch_.emplace(Primary().Handle());
  layout_ = AreasOf(layout);
  const bool othersRain = layout.size() < 2 || monitorsSetting() == MonitorChoice::Every;
  for (std::size_t i = 1; i < layout.size(); ++i) {
    auto form = std::make_unique<TfrmFullScreen>(*this, layout[i], startEngine_, getDc, cellSide_,
                                                 othersRain);
    if (!form->Failed()) forms_.push_back(std::move(form));
  }
}

SaverSession::~SaverSession() {
  // The saver's own session is never destroyed; a test destroys one only after its engines ended.
  watch_.reset();
  timer1_.reset();
  // The primary form's window goes last.
  while (!forms_.empty()) forms_.pop_back();
}

void SaverSession::Show() {
  // A window that could not be drawn on would only hide the desktop behind nothing.
  if (Failed()) return;
  // The other monitors' forms first, without taking the activation from the primary one.
  for (std::size_t i = 1; i < forms_.size(); ++i) {
    ShowWindow(forms_[i]->Handle(), SW_SHOWNA);
    forms_[i]->FormShow();
  }
  ShowWindow(Primary().Handle(), SW_SHOW);
  Primary().FormShow();
  SetFocus(Primary().Handle());
}

void SaverSession::MouseActivity(HWND from) {
  if (GraceCount > 0) {
    --GraceCount;
  } else {
    RequestClose(from);
  }
}

void SaverSession::RequestClose(HWND from) {
  if (asking_) return;
  if (!PasswordRequired()) {
    CloseSaver();
    return;
  }
  // Let the user work the password dialog, which the form with the input owns, so that it shows
  // on that monitor.
  asking_ = true;
  ShowCursor(TRUE);
  {
    const SystemLibrary library("PASSWORD.CPL");
    const auto verify = library.Entry<VerifyScreenSavePwdProc>("VerifyScreenSavePwd");
    // A library that cannot be used lets the saver close, as if there were no password.
    if (verify == nullptr || verify(from)) CloseSaver();
  }
  asking_ = false;
  GraceCount = FullGrace;
  ShowCursor(FALSE);
}

bool SaverSession::EnginesRunning() const {
  return std::any_of(forms_.begin(), forms_.end(),
                     [](const auto& form) { return static_cast<bool>(form->Engine); });
}

void SaverSession::StopEngines() {
  // Only running engines give the cursor back, once: the saver always shows its forms.
  if (!EnginesRunning()) return;
  for (const auto& form : forms_) form->StopEngine();
  ClearScreenSaverRunning();
  ShowCursor(TRUE);
}

void SaverSession::CloseSaver() {
  StopEngines();
  Close();
}

void SaverSession::FormClose() {
  // Closed by something other than CloseSaver, such as a WM_CLOSE from the system.
  StopEngines();
  watch_.reset();
}

void SaverSession::Close() {
  FormClose();
  closed_ = true;
  // A WM_CLOSE sent from another thread or process is handled inside GetMessage, which would
  // then go on waiting for a posted message: give it one, so the loop ends at once.
  if (Primary().Handle() != nullptr) PostMessageW(Primary().Handle(), WM_NULL, 0, 0);
}

void SaverSession::DisplayChanged(HWND from) {
  if (!EnginesRunning()) return;
  // Each form hears of the same change: it is acted on once.
  std::vector<RECT> now = AreasOf(monitors_());
  if (SameAreas(now, layout_)) return;
  layout_ = std::move(now);
  RequestClose(from);
}

bool SaverSession::WatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!watch_ || !watch_->OnMessage(message, wParam, lParam, result)) return false;
  // Rests and goes on from where it was: no reset, no clearing, the windows keep their picture.
  for (const auto& form : forms_) form->Engine.SetPaused(watch_->Unseen());
  return true;
}

void RunFullScreen(const TfrmFullScreen::EngineStarter& startEngine) {
  // Never freed: a frame step the engine requested before it was told to stop may still run
  // while the process ends, and must find the forms' canvases valid.
  auto* session = new SaverSession(startEngine);
  // Nothing to show and nothing to end it: the saver ends at once, as the preview does.
  if (session->Failed()) return;
  session->Show();
  MSG message;
  while (!session->Closed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void RunFullScreen() {
  const RunStats stats;
  RunFullScreen(TfrmFullScreen::MeasuredRainEngine(stats.Frames()));
  stats.Write();
}

}  // namespace drellow
