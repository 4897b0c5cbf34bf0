// DoFrame on a real GdiCanvas over a full-screen window: what a frame costs with GDI doing the
// drawing. Prints microseconds per frame, of DoFrame and of the display update after it, and paints
// per frame for each case.
//   drellow_gdi_bench             the two cases on the primary screen
//   drellow_gdi_bench --monitors  the default case on every monitor at once, one window and one
//                                 engine each, as the saver runs them
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_cases.h"
#include "config/memory_registry.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/monitors.h"

namespace {

using namespace drellow;

double Microseconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// A topmost popup over a rectangle of the virtual screen, with its own DC.
HWND MakeWindow(const RECT& area) {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DrellowGdiBench";
    windowClass.style = CS_OWNDC;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
  return CreateWindowExW(WS_EX_TOPMOST, L"DrellowGdiBench", L"", WS_POPUP | WS_VISIBLE, area.left,
                         area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// One monitor's window, canvas and engine.
struct Screen {
  Screen(const RECT& area, const EngineDisplay& display, RegistryKey& store)
      : window(MakeWindow(area)),
        canvas(GetDC(window), display.Width, display.Height),
        engine(Win32EnginePlatform::Instance(), &canvas, Rect{0, 0, display.Width, display.Height},
               display, store, &counter) {}
  ~Screen() { DestroyWindow(window); }

  HWND window;
  GdiCanvas canvas;
  bench::PaintCounter counter;
  TSaverThread engine;
};

void Measure(const std::vector<Monitor>& monitors, const bench::FrameCase& c, int frames) {
  MemoryRegistry registry;
  c.Store(registry);
  std::vector<std::unique_ptr<Screen>> screens;
  for (const Monitor& monitor : monitors) {
    MemoryRegistryKey key(registry);
    screens.push_back(std::make_unique<Screen>(
        monitor.Area,
        EngineDisplay{monitor.Width(), monitor.Height(), monitor.PixelsPerInch, false}, key));
  }
  for (int i = 0; i < 300; ++i) {
    for (auto& screen : screens) screen->engine.DoFrame();
  }
  GdiFlush();
  Pump();
  for (auto& screen : screens) screen->counter.paints = 0;
  // DoFrame alone, and the message pump after it, where Wine hands the windows' changed pixels to
  // the X server once the thread has nothing else to do.
  LONGLONG drawing = 0, pumping = 0;
  LARGE_INTEGER start, drawn, pumped;
  for (int i = 0; i < frames; ++i) {
    QueryPerformanceCounter(&start);
    for (auto& screen : screens) screen->engine.DoFrame();
    GdiFlush();
    QueryPerformanceCounter(&drawn);
    Pump();
    QueryPerformanceCounter(&pumped);
    drawing += drawn.QuadPart - start.QuadPart;
    pumping += pumped.QuadPart - drawn.QuadPart;
  }
  const double perFrame = Microseconds(drawing) / frames;
  const double update = Microseconds(pumping) / frames;
  long long paints = 0;
  for (auto& screen : screens) paints += screen->counter.paints;
  if (screens.size() == 1) {
    const Screen& s = *screens.front();
    std::printf("%-24s %dx%d grid %dx%d: DoFrame %7.1f us, display update %7.1f us, %6.1f paints/frame\n",
                c.name, s.engine.Display.Width, s.engine.Display.Height, s.engine.MaxCol + 1,
                s.engine.MaxRow + 1, perFrame, update, static_cast<double>(paints) / frames);
    return;
  }
  std::printf("%s on %zu monitors:", c.name, screens.size());
  for (auto& screen : screens) {
    std::printf(" %dx%d (grid %dx%d)", screen->engine.Display.Width, screen->engine.Display.Height,
                screen->engine.MaxCol + 1, screen->engine.MaxRow + 1);
  }
  std::printf("\n  DoFrame %8.1f us per frame of all monitors, %8.1f us per monitor; display update "
              "%8.1f us; %7.1f paints/frame\n",
              perFrame, perFrame / static_cast<double>(screens.size()), update,
              static_cast<double>(paints) / frames);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Monitor> monitors = DesktopMonitors();
  if (argc > 1 && std::strcmp(argv[1], "--monitors") == 0) {
    Measure(monitors, bench::DefaultCase(), 2000);
    return 0;
  }
  const std::vector<Monitor> primary(monitors.begin(), monitors.begin() + 1);
  Measure(primary, bench::DefaultCase(), 2000);
  Measure(primary, bench::WorstCase(), 500);
  Measure(primary, bench::DefaultGlowCase(), 2000);
  Measure(primary, bench::WorstGlowCase(), 500);
  Measure(primary, bench::DefaultClockCase(), 2000);
  return 0;
}
