// DoFrame on a real GdiCanvas over a full-screen window: what a frame costs with GDI doing the
// drawing. Prints microseconds per frame, of DoFrame and of the display update after it, and paints
// per frame for each case.
#include <windows.h>

#include <cstdio>

#include "bench/bench_cases.h"
#include "config/memory_registry.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "startup/command_line.h"

namespace {

using namespace drellow;

double Microseconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart);
}

void Measure(HWND window, HDC dc, const bench::FrameCase& c, int frames) {
  MemoryRegistry registry;
  c.Store(registry);
  MemoryRegistryKey key(registry);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  GdiCanvas canvas(dc, width, height);
  bench::PaintCounter counter;
  TSaverThread engine(Win32EnginePlatform::Instance(), &canvas, Rect{0, 0, width, height}, key,
                      &counter);
  MSG message;
  for (int i = 0; i < 300; ++i) engine.DoFrame();
  GdiFlush();
  counter.paints = 0;
  // DoFrame alone, and the message pump after it, where Wine hands the window's changed pixels to
  // the X server once the thread has nothing else to do.
  LONGLONG drawing = 0, pumping = 0;
  LARGE_INTEGER start, drawn, pumped;
  for (int i = 0; i < frames; ++i) {
    QueryPerformanceCounter(&start);
    engine.DoFrame();
    GdiFlush();
    QueryPerformanceCounter(&drawn);
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    QueryPerformanceCounter(&pumped);
    drawing += drawn.QuadPart - start.QuadPart;
    pumping += pumped.QuadPart - drawn.QuadPart;
  }
  std::printf("%-24s %dx%d grid %dx%d: DoFrame %7.1f us, display update %7.1f us, %6.1f paints/frame\n",
              c.name, width, height, engine.MaxCol + 1, engine.MaxRow + 1,
              Microseconds(drawing) / frames, Microseconds(pumping) / frames,
              static_cast<double>(counter.paints) / frames);
}

}  // namespace

int main() {
  RunMode = ModeSaver;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"DrellowGdiBench";
  windowClass.style = CS_OWNDC;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                                0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  HDC dc = GetDC(window);
  Measure(window, dc, bench::DefaultCase(), 2000);
  Measure(window, dc, bench::WorstCase(), 500);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return 0;
}
