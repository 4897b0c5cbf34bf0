#include "windows/full_screen.h"

#include "engine/saver_thread.h"
#include "platform/win32/engine_platform_win32.h"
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
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    // CS_OWNDC: one device context for the window's whole life, which the engine's canvas keeps.
    windowClass.style = CS_OWNDC | CS_DBLCLKS;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = FormBrush();
    windowClass.lpszClassName = kClassName;
    return RegisterWindowClass(windowClass, DefaultProcedure::Plain);
  }();
  (void)registered;
}

EngineRef TfrmFullScreen::StartRainEngine(DrawingSurface* canvas, const Rect& area) {
  return MeasuredRainEngine(nullptr)(canvas, area);
}

TfrmFullScreen::EngineStarter TfrmFullScreen::MeasuredRainEngine(
    std::shared_ptr<FrameStats> frames) {
  return [frames](DrawingSurface* canvas, const Rect& area) {
    // The engine reads the store only while it is being constructed.
    Win32RegistryKey store;
    return TSaverBasics::LaunchMeasured<TSaverThread>(frames, Win32EnginePlatform::Instance(),
                                                      canvas, area, store);
  };
}

TfrmFullScreen::TfrmFullScreen(EngineStarter startEngine) : startEngine_(std::move(startEngine)) {
  RegisterFormClass();
  // The design-time bounds; FormCreate replaces them.
  Create(WS_EX_TOPMOST, kClassName, kCaption, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
         640, 480, nullptr);
  timer1_.emplace(Handle(), Timer1Id, Timer1Interval);
  FormCreate();
}

TfrmFullScreen::~TfrmFullScreen() {
  // The saver's own form is never destroyed; a test destroys one only after its engine ended.
  Engine.Terminate();
  timer1_.reset();
  canvas_.reset();
  // The window goes last, with the base.
}

void TfrmFullScreen::FormCreate() {
  width_ = GetSystemMetrics(SM_CXSCREEN);
  height_ = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(Handle(), nullptr, 0, 0, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  GraceCount = FullGrace;
  ShowCursor(FALSE);
  dc_ = GetDC(Handle());
  canvas_ = std::make_unique<GdiCanvas>(dc_, width_, height_);
  canvas_->SetBrushStyle(BrushStyle::Solid);
  canvas_->SetBrushColor(0x000000);
  canvas_->FillRect(Rect{0, 0, width_, height_});
}

void TfrmFullScreen::Show() {
  ShowWindow(Handle(), SW_SHOW);
  FormShow();
}

void TfrmFullScreen::FormShow() {
  if (Engine) return;
  Engine = startEngine_(canvas_.get(), Rect{0, 0, width_, height_});
  SetFocus(Handle());
}

void TfrmFullScreen::MouseActivity() {
  if (GraceCount > 0) {
    --GraceCount;
  } else {
    RequestClose();
  }
}

void TfrmFullScreen::RequestClose() {
  if (!PasswordRequired()) {
    CloseSaver();
    return;
  }
  // Let the user work the password dialog.
  ShowCursor(TRUE);
  {
    const SystemLibrary library("PASSWORD.CPL");
    const auto verify = library.Entry<VerifyScreenSavePwdProc>("VerifyScreenSavePwd");
    // A library that cannot be used lets the saver close, as if there were no password.
    if (verify == nullptr || verify(Handle())) CloseSaver();
  }
  GraceCount = FullGrace;
  ShowCursor(FALSE);
}

void TfrmFullScreen::StopEngine() {
  if (!Engine) return;
  Engine.Terminate();
  Engine = EngineRef();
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
}

void TfrmFullScreen::Close() {
  FormClose();
  closed_ = true;
}

LRESULT TfrmFullScreen::Message(UINT message, WPARAM wParam, LPARAM lParam) {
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
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void RunFullScreen() {
  const RunStats stats;
  // Never freed: a frame step the engine requested before it was told to stop may still run
  // while the process ends, and must find the form's canvas valid.
  auto* frmFullScreen = new TfrmFullScreen(TfrmFullScreen::MeasuredRainEngine(stats.Frames()));
  frmFullScreen->Show();
  MSG message;
  while (!frmFullScreen->Closed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  stats.Write();
}

}  // namespace drellow
