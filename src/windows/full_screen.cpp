#include "windows/full_screen.h"

#include "engine/saver_thread.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/monitors.h"
#include "platform/win32/registry_key_win32.h"
#include "platform/win32/system_library.h"
#include "windows/run_stats.h"

namespace drellow {

namespace {

constexpr wchar_t kClassName[] = L"TfrmFullScreen";
constexpr wchar_t kCaption[] = L"Full Screen - Screen Saver Window ";
// The form's colour; never painted, since background erasing is suppressed.
constexpr COLORREF kGreen = RGB(0, 128, 0);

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

HBRUSH FormBrush() {
  // Belongs to the window class, which lives as long as the process.
  static const HBRUSH brush = CreateSolidBrush(kGreen);
  return brush;
}

}  // namespace

void TfrmFullScreen::RegisterFormClass() {
  WNDCLASSEXW windowClass{};
  // CS_OWNDC: one device context for the window's whole life, which the engine's canvas keeps.
  windowClass.style = CS_OWNDC | CS_DBLCLKS;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = FormBrush();
  windowClass.lpszClassName = kClassName;
  // Fails once the class exists; Create then tells whether it is ours.
  RegisterWindowClass(windowClass, DefaultProcedure::Plain);
}

EngineRef TfrmFullScreen::StartRainEngine(DrawingSurface* canvas, const Rect& area,
                                          const EngineDisplay& display) {
  return MeasuredRainEngine(nullptr)(canvas, area, display);
}

TfrmFullScreen::EngineStarter TfrmFullScreen::MeasuredRainEngine(
    std::shared_ptr<FrameStats> frames) {
  return [frames](DrawingSurface* canvas, const Rect& area, const EngineDisplay& display) {
    // The engine reads the store only while it is being constructed.
    Win32RegistryKey store;
    return TSaverBasics::LaunchMeasured<TSaverThread>(frames, Win32EnginePlatform::Instance(),
                                                      canvas, area, display, store);
  };
}

TfrmFullScreen::TfrmFullScreen(EngineStarter startEngine, DcGetter getDc)
    : leader_(*this), startEngine_(std::move(startEngine)), getDc_(getDc) {
  RegisterFormClass();
  // The design-time bounds; FormCreate replaces them.
  CreateWindowOver(RECT{0, 0, 640, 480});
  // Without a window of its own, a DC or a timer would be the whole screen's or the thread's.
  if (Handle() == nullptr) return;
  FormCreate();
  if (Failed()) return;
  timer1_.emplace(Handle(), Timer1Id, Timer1Interval);
  watch_.emplace(Handle());
  for (const Monitor& monitor : DesktopMonitors()) {
    if (monitor.Primary) continue;
    auto other = std::unique_ptr<TfrmFullScreen>(
        new TfrmFullScreen(*this, monitor.Area, monitor.PixelsPerInch));
    // A monitor whose form cannot be made stays uncovered; the saver runs on the others.
    if (!other->Failed()) others_.push_back(std::move(other));
  }
}

TfrmFullScreen::TfrmFullScreen(TfrmFullScreen& leader, const RECT& bounds, int pixelsPerInch)
    : leader_(leader), startEngine_(leader.startEngine_), getDc_(leader.getDc_) {
  CreateWindowOver(bounds);
  if (Handle() == nullptr) return;
  bounds_ = bounds;
  width_ = bounds.right - bounds.left;
  height_ = bounds.bottom - bounds.top;
  display_ = EngineDisplay{width_, height_, pixelsPerInch, false};
  MakeCanvas();
}

TfrmFullScreen::~TfrmFullScreen() {
  // The saver's own form is never destroyed; a test destroys one only after its engine ended.
  Engine.Terminate();
  watch_.reset();
  timer1_.reset();
  canvas_.reset();
  // The window goes last, with the base; the other forms go before it.
  others_.clear();
}

void TfrmFullScreen::CreateWindowOver(const RECT& bounds) {
  Create(WS_EX_TOPMOST, kClassName, kCaption, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
         bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr);
}

void TfrmFullScreen::FormCreate() {
  width_ = GetSystemMetrics(SM_CXSCREEN);
  height_ = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(Handle(), nullptr, 0, 0, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  bounds_ = RECT{0, 0, width_, height_};
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  display_ = EngineDisplay{width_, height_, MonitorPixelsPerInch(primary), false};
  GraceCount = FullGrace;
  MakeCanvas();
  if (Failed()) return;
  ShowCursor(FALSE);
}

void TfrmFullScreen::MakeCanvas() {
  dc_ = getDc_(Handle());
  if (dc_ == nullptr) return;
  canvas_ = std::make_unique<GdiCanvas>(dc_, width_, height_);
  canvas_->SetBrushStyle(BrushStyle::Solid);
  canvas_->SetBrushColor(0x000000);
  canvas_->FillRect(Rect{0, 0, width_, height_});
}

void TfrmFullScreen::Show() {
  // A window that could not be drawn on would only hide the desktop behind nothing.
  if (Failed()) return;
  // The other monitors' forms first, without taking the activation from this one.
  for (const auto& other : others_) {
    ShowWindow(other->Handle(), SW_SHOWNA);
    other->FormShow();
  }
  ShowWindow(Handle(), SW_SHOW);
  FormShow();
}

void TfrmFullScreen::FormShow() {
  if (Engine || Failed()) return;
  Engine = startEngine_(canvas_.get(), Rect{0, 0, width_, height_}, display_);
  if (leader_.watch_ && leader_.watch_->Unseen()) Engine.SetPaused(true);
  if (&leader_ == this) SetFocus(Handle());
}

void TfrmFullScreen::MouseActivity() {
  // One grace for all monitors.
  std::int32_t& grace = leader_.GraceCount;
  if (grace > 0) {
    --grace;
  } else {
    RequestClose();
  }
}

void TfrmFullScreen::RequestClose() {
  // Asked from the form that had the input, so the question shows on that monitor.
  leader_.RequestCloseFrom(Handle());
}

void TfrmFullScreen::RequestCloseFrom(HWND owner) {
  if (asking_) return;
  if (!PasswordRequired()) {
    CloseSaver();
    return;
  }
  // Let the user work the password dialog.
  asking_ = true;
  ShowCursor(TRUE);
  {
    const SystemLibrary library("PASSWORD.CPL");
    const auto verify = library.Entry<VerifyScreenSavePwdProc>("VerifyScreenSavePwd");
    // A library that cannot be used lets the saver close, as if there were no password.
    if (verify == nullptr || verify(owner)) CloseSaver();
  }
  asking_ = false;
  GraceCount = FullGrace;
  ShowCursor(FALSE);
}

void TfrmFullScreen::StopEngine() {
  if (&leader_ != this) return leader_.StopEngine();
  if (!Engine) return;
  Engine.Terminate();
  Engine = EngineRef();
  for (const auto& other : others_) {
    other->Engine.Terminate();
    other->Engine = EngineRef();
  }
  ClearScreenSaverRunning();
  ShowCursor(TRUE);
}

void TfrmFullScreen::CloseSaver() {
  StopEngine();
  Close();
}

void TfrmFullScreen::FormClose() {
  // Closed by something other than CloseSaver, such as a WM_CLOSE from the system.
  StopEngine();
  watch_.reset();
}

void TfrmFullScreen::Close() {
  if (&leader_ != this) return leader_.Close();
  FormClose();
  closed_ = true;
  // A WM_CLOSE sent from another thread or process is handled inside GetMessage, which would
  // then go on waiting for a posted message: give it one, so the loop ends at once.
  if (Handle() != nullptr) PostMessageW(Handle(), WM_NULL, 0, 0);
}

bool TfrmFullScreen::MonitorsChanged() const {
  const std::vector<Monitor> monitors = DesktopMonitors();
  if (monitors.size() != others_.size() + 1) return true;
  auto covered = [&monitors](const RECT& bounds) {
    for (const Monitor& monitor : monitors) {
      if (EqualRect(&monitor.Area, &bounds)) return true;
    }
    return false;
  };
  if (!covered(bounds_)) return true;
  for (const auto& other : others_) {
    if (!covered(other->bounds_)) return true;
  }
  return false;
}

LRESULT TfrmFullScreen::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (watch_ && watch_->OnMessage(message, wParam, lParam, result)) {
    // Rests and goes on from where it was: no reset, no clearing, the windows keep their picture.
    // The leader watches for all monitors.
    Engine.SetPaused(watch_->Unseen());
    for (const auto& other : others_) other->Engine.SetPaused(watch_->Unseen());
    return result;
  }
  switch (message) {
    case WM_SYSCOMMAND:
      // The whole command is compared: only SC_SCREENSAVE itself is swallowed, so no second
      // screen saver starts while this one runs.
      if (wParam == SC_SCREENSAVE) return 1;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      RequestClose();
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(Handle(), &paint);
      FormPaint();
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      FormMouseDown();
      return 0;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      FormMouseDown();
      return TRUE;
    case WM_MOUSEMOVE:
      FormMouseMove();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      FormMouseUp();
      return 0;
    case WM_XBUTTONUP:
      FormMouseUp();
      return TRUE;
    case WM_TIMER:
      if (wParam == Timer1Id) {
        Timer1Timer();
        return 0;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DISPLAYCHANGE:
      // Every top-level window hears of it; the leader decides once for all.
      if (&leader_ == this && Engine && MonitorsChanged()) RequestClose();
      break;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void RunFullScreen(const TfrmFullScreen::EngineStarter& startEngine) {
  // Never freed: a frame step the engine requested before it was told to stop may still run
  // while the process ends, and must find the form's canvas valid.
  auto* frmFullScreen = new TfrmFullScreen(startEngine);
  // Nothing to show and nothing to end it: the saver ends at once, as the preview does.
  if (frmFullScreen->Failed()) return;
  frmFullScreen->Show();
  MSG message;
  while (!frmFullScreen->Closed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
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
