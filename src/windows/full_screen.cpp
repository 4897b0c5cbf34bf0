#include "windows/full_screen.h"

#include <utility>

#include "config/engine_reader.h"
#include "engine/bands.h"
#include "engine/saver_thread.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/registry_key_win32.h"
#include "windows/saver_session.h"

namespace drellow {

namespace {

constexpr wchar_t kClassName[] = L"TfrmFullScreen";
constexpr wchar_t kCaption[] = L"Full Screen - Screen Saver Window ";
// The form's colour; never painted, since background erasing is suppressed.
constexpr COLORREF kGreen = RGB(0, 128, 0);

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
  return [frames = std::move(frames)](DrawingSurface* canvas, const Rect& area,
                                      const EngineDisplay& display) {
    // The engine reads the store only while it is being constructed.
    Win32RegistryKey store;
    return TSaverBasics::LaunchMeasured<TSaverThread>(frames, Win32EnginePlatform::Instance(),
                                                      canvas, area, display, store);
  };
}

int TfrmFullScreen::StoredCellSide(const EngineDisplay& display) {
  Win32RegistryKey store;
  return CellSide(StoredCellSize(store), display);
}

TfrmFullScreen::TfrmFullScreen(SaverSession& session, const Monitor& monitor,
                               const EngineStarter& startEngine, DcGetter getDc,
                               CellSideOf cellSide, bool rain)
    : session_(session),
      startEngine_(startEngine),
      getDc_(getDc),
      cellSide_(cellSide),
      rain_(rain) {
  RegisterFormClass();
  // The design-time bounds; FormCreate replaces them.
  Create(WS_EX_TOPMOST, kClassName, kCaption, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
         640, 480, nullptr);
  // Without a window of its own, a DC would be the whole screen's.
  if (Handle() == nullptr) return;
  FormCreate(monitor);
}

TfrmFullScreen::~TfrmFullScreen() {
  // The saver's own forms are never destroyed; a test destroys one only after its engines ended.
  Engine.Terminate();
  bandSurfaces_.clear();
  canvas_.reset();
}

void TfrmFullScreen::FormCreate(const Monitor& monitor) {
  bounds_ = monitor.Area;
  width_ = monitor.Width();
  height_ = monitor.Height();
  SetWindowPos(Handle(), nullptr, bounds_.left, bounds_.top, width_, height_,
               SWP_NOZORDER | SWP_NOACTIVATE);
  display_ = EngineDisplay{width_, height_, monitor.PixelsPerInch, false};
  dc_ = getDc_(Handle());
  if (dc_ == nullptr) return;
  canvas_ = std::make_unique<GdiCanvas>(dc_, width_, height_);
  canvas_->SetBrushStyle(BrushStyle::Solid);
  canvas_->SetBrushColor(0x000000);
  canvas_->FillRect(Rect{0, 0, width_, height_});
}

void TfrmFullScreen::FormShow() {
  if (Engine || Failed() || !rain_) return;
  bands_ = BandLayout(width_, height_, cellSide_(display_));
  for (const Rect& band : bands_) {
    // A monitor no wider than the grid is one band: one engine on the form's own canvas, as ever.
    // Otherwise each band's engine sees a screen of the band's size, on its part of the canvas.
    DrawingSurface* surface = canvas_.get();
    if (bands_.size() > 1) {
      bandSurfaces_.push_back(std::make_unique<TileSurface>(*canvas_, band));
      surface = bandSurfaces_.back().get();
    }
    const int width = band.Right - band.Left, height = band.Bottom - band.Top;
    const bool banded = bands_.size() > 1;
    Engine.Add(startEngine_(surface, Rect{0, 0, width, height},
                            EngineDisplay{width, height, display_.PixelsPerInch, false,
                                          banded ? width_ : 0, banded ? band.Left : 0}));
  }
  if (session_.Unseen()) Engine.SetPaused(true);
}

void TfrmFullScreen::FormPaint(HDC dc, const RECT& area) {
  // A rain repaints what it shows; a form without one must not let the desktop show through.
  if (!rain_) FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TfrmFullScreen::FormMouseDown() {
  session_.RequestClose(Handle());
}

void TfrmFullScreen::FormMouseMove() {
  session_.MouseActivity(Handle());
}

void TfrmFullScreen::FormMouseUp() {
  session_.MouseActivity(Handle());
}

void TfrmFullScreen::Timer1Timer() {
  session_.Timer1Timer();
}

void TfrmFullScreen::StopEngine() {
  Engine.Terminate();
}

LRESULT TfrmFullScreen::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (session_.WatchMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_SYSCOMMAND:
      // The whole command is compared: only SC_SCREENSAVE itself is swallowed, so no second
      // screen saver starts while this one runs.
      if (wParam == SC_SCREENSAVE) return 1;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      session_.RequestClose(Handle());
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(Handle(), &paint);
      FormPaint(dc, paint.rcPaint);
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
      session_.Close();
      return 0;
    case WM_DISPLAYCHANGE:
      // Every top-level window hears of it; the session acts once for all.
      session_.DisplayChanged(Handle());
      break;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace drellow
