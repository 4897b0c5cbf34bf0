#include "windows/preview.h"

#include <memory>

#include "engine/saver_thread.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/monitors.h"
#include "platform/win32/registry_key_win32.h"
#include "windows/run_stats.h"

namespace drellow {

Rect PreviewRect;
EngineRef PreviewEngine;

namespace {

constexpr wchar_t kPreviewClass[] = L"SaverPreviewWindow";
// How often the host's visibility is looked at: often enough that a hidden preview rests at once,
// seldom enough to cost nothing.
constexpr UINT_PTR kVisibilityTimer = 1;
constexpr UINT kVisibilityInterval = 250;

// Nobody sees a host that is hidden or sits in a minimised window.
bool HostSeen(HWND host) {
  if (!IsWindowVisible(host)) return false;
  const HWND desktop = GetDesktopWindow();
  for (HWND window = host; window != nullptr && window != desktop;
       window = GetAncestor(window, GA_PARENT)) {
    if (IsIconic(window)) return false;
  }
  return true;
}

bool RegisterPreviewClass(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_PARENTDC;
  windowClass.lpfnWndProc = PreviewWndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kPreviewClass;
  // A second run in the same process finds the class of the first.
  return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kVisibilityTimer) {
    PreviewEngine.SetPaused(!HostSeen(GetParent(window)));
    return 0;
  }
  if (message == WM_DESTROY || message == WM_CLOSE) PostMessageW(window, WM_QUIT, 0, 0);
  return DefWindowProcW(window, message, wParam, lParam);
}

void RunPreview(HWND host, const PreviewEngineStarter& startEngine) {
  PreviewEngine = EngineRef();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterPreviewClass(instance)) return;

  RECT outer;
  if (!GetWindowRect(host, &outer)) return;
  // Only the host's size counts, wherever it is on the screen.
  PreviewRect = Rect{0, 0, outer.right - outer.left, outer.bottom - outer.top};

  const HWND child =
      CreateWindowExW(0, kPreviewClass, L"Drellow", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                      PreviewRect.Right, PreviewRect.Bottom, host, nullptr, instance, nullptr);
  if (child == nullptr) return;
  // Taken once for the whole run and never released: it goes with the process.
  const HDC dc = GetDC(child);
  if (dc == nullptr) return;

  auto surface = std::make_unique<GdiCanvas>(dc, PreviewRect.Right, PreviewRect.Bottom);
  // Cells are sized for the density of the monitor that shows the host.
  const EngineDisplay display{PreviewRect.Right, PreviewRect.Bottom, WindowPixelsPerInch(host),
                              true};
  PreviewEngine = startEngine(surface.get(), PreviewRect, display);
  SetTimer(child, kVisibilityTimer, kVisibilityInterval, nullptr);

  // Frame requests are served inside GetMessage's wait, and by nothing after this loop.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  PreviewEngine.Terminate();
  PreviewEngine.StopFrames();
  surface.reset();
}

void RunPreview(HWND host) {
  const RunStats stats;
  const std::shared_ptr<FrameStats>& frames = stats.Frames();
  RunPreview(host,
             [&frames](DrawingSurface* surface, const Rect& area, const EngineDisplay& display) {
               Win32RegistryKey store;
               return TSaverBasics::LaunchMeasured<TSaverThread>(
                   frames, Win32EnginePlatform::Instance(), surface, area, display, store);
             });
  stats.Write();
}

}  // namespace drellow
