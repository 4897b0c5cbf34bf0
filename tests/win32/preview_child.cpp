// Hosts the preview in its own process and measures it from inside, where the pixels a child
// window draws can be read back. Writes "key value" lines to the file named by argument 1 and
// ends right after RunPreview returns, as the screen saver does: a frame request still pending
// then is never served. Argument 2 picks the host:
//   framed     a 152 x 112 child host at (100, 80) of a 400 x 300 backdrop
//   offscreen  a 152 x 112 top-level host at (-300, 50)
//   parented   a host whose own child is the preview; the test sends WM_QUIT another way
//   hiding     the framed host, whose backdrop is hidden, shown, minimised and restored while the
//              frames are counted
#include <windows.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "engine/engine_display.h"
#include "engine/saver_thread.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/monitors.h"
#include "windows/preview.h"

namespace {

using drellow::PreviewRect;

constexpr int kHostWidth = 152;
constexpr int kHostHeight = 112;
constexpr COLORREF kBackdropColor = RGB(40, 60, 200);
constexpr COLORREF kHostColor = RGB(200, 200, 200);

std::ofstream* out = nullptr;
HWND backdrop = nullptr;
HWND host = nullptr;
DWORD started = 0;
DWORD firstRain = 0;
DWORD destroyedAt = 0;
int ticks = 0;

void Write(const std::string& key, long long value) {
  *out << key << ' ' << value << '\n';
  out->flush();
}

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> bgrx;
  COLORREF At(int x, int y) const {
    const DWORD p = bgrx[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

// The screen under a window, read through the screen's device context.
Pixels Capture(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  Pixels pixels;
  pixels.width = rect.right - rect.left;
  pixels.height = rect.bottom - rect.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.width;
  info.bmiHeader.biHeight = -pixels.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const DWORD*>(bits);
  pixels.bgrx.assign(first, first + static_cast<size_t>(pixels.width) * pixels.height);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  return pixels;
}

void SaveBitmap(const Pixels& pixels, const std::string& path) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = pixels.width;
  header.biHeight = -pixels.height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  const DWORD size = static_cast<DWORD>(pixels.bgrx.size() * sizeof(DWORD));
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + size;
  std::ofstream bmp(path, std::ios::binary);
  bmp.write(reinterpret_cast<const char*>(&file), sizeof file);
  bmp.write(reinterpret_cast<const char*>(&header), sizeof header);
  bmp.write(reinterpret_cast<const char*>(pixels.bgrx.data()), size);
}

bool Lit(COLORREF c) {
  return c != RGB(0, 0, 0);
}
// A shade of the rain: no channel brighter than green.
bool Greenish(COLORREF c) {
  return GetGValue(c) >= GetRValue(c) && GetGValue(c) >= GetBValue(c);
}

int CountLit(const Pixels& pixels, const RECT& area) {
  int lit = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) lit += Lit(pixels.At(x, y)) ? 1 : 0;
  }
  return lit;
}

// What the framed host shows: rain inside the host, the backdrop untouched around it.
void Measure(const std::string& screenshot) {
  const Pixels pixels = Capture(backdrop);
  RECT hostRect;
  GetWindowRect(host, &hostRect);
  MapWindowPoints(nullptr, backdrop, reinterpret_cast<POINT*>(&hostRect), 2);
  int inside = 0, insideNotRain = 0, outside = 0, outsideChanged = 0;
  // Lit pixels by their place in a cell counted from the host's corner: 5 pixels at 96 dpi, more
  // on a denser screen. A glyph never fills its whole cell, so some rows and columns of every
  // cell stay dark; any other cell size spreads the glyphs over every place.
  const int cell = drellow::ScaleForDensity(5, drellow::WindowPixelsPerInch(host));
  Write("cell_side", cell);
  std::vector<int> rowPlace(static_cast<size_t>(cell)), columnPlace(static_cast<size_t>(cell));
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const COLORREF c = pixels.At(x, y);
      const bool inHost =
          x >= hostRect.left && x < hostRect.right && y >= hostRect.top && y < hostRect.bottom;
      if (inHost) {
        ++inside;
        if (Lit(c) && !Greenish(c)) ++insideNotRain;
        if (Lit(c)) {
          ++rowPlace[static_cast<size_t>((y - hostRect.top) % cell)];
          ++columnPlace[static_cast<size_t>((x - hostRect.left) % cell)];
        }
      } else {
        ++outside;
        if (c != kBackdropColor) ++outsideChanged;
      }
    }
  }
  Write("inside", inside);
  Write("lit", CountLit(pixels, hostRect));
  Write("not_rain", insideNotRain);
  Write("outside", outside);
  Write("outside_changed", outsideChanged);
  int darkRows = 0, darkColumns = 0;
  for (int i = 0; i < cell; ++i) {
    darkRows += rowPlace[static_cast<size_t>(i)] == 0 ? 1 : 0;
    darkColumns += columnPlace[static_cast<size_t>(i)] == 0 ? 1 : 0;
  }
  Write("dark_cell_rows", darkRows);
  Write("dark_cell_columns", darkColumns);
  SaveBitmap(pixels, screenshot);
}

void DescribeChild() {
  HWND child = GetWindow(host, GW_CHILD);
  Write("child_found", child != nullptr ? 1 : 0);
  if (child == nullptr) return;
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  Write("child_class_ok", std::string(name) == "SaverPreviewWindow" ? 1 : 0);
  Write("child_style", GetWindowLongW(child, GWL_STYLE));
  Write("child_exstyle", GetWindowLongW(child, GWL_EXSTYLE));
  Write("class_style", static_cast<long long>(GetClassLongPtrW(child, GCL_STYLE)));
  Write("class_brush", static_cast<long long>(GetClassLongPtrW(child, GCLP_HBRBACKGROUND)));
  Write("class_cursor", static_cast<long long>(GetClassLongPtrW(child, GCLP_HCURSOR)));
  Write("class_icon", static_cast<long long>(GetClassLongPtrW(child, GCLP_HICON)));
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&rect), 2);
  Write("child_left", rect.left);
  Write("child_top", rect.top);
  Write("child_width", rect.right - rect.left);
  Write("child_height", rect.bottom - rect.top);
}

std::string screenshotPath;
std::string layout;
std::atomic<int> frames{0};

// The real rain, counting its frames.
class CountingRain : public drellow::TSaverThread {
 public:
  using TSaverThread::TSaverThread;
  void DoFrame() override {
    ++frames;
    TSaverThread::DoFrame();
  }
};

// The steps of "hiding": at each time (ms from the start) write the frame count under a name,
// then change the backdrop.
struct HidingStep {
  DWORD at;
  const char* name;
  int show;  // a ShowWindow command for the backdrop, or -1
};
constexpr HidingStep kHidingSteps[] = {
    {500, "frames_shown", SW_HIDE},        {1300, "frames_hidden", -1},
    {2300, "frames_hidden_later", SW_SHOW}, {3300, "frames_shown_again", SW_MINIMIZE},
    {4100, "frames_minimised", -1},         {5100, "frames_minimised_later", SW_RESTORE},
    {6100, "frames_restored", -1},
};
std::size_t hidingStep = 0;

void StepHiding(DWORD now) {
  if (hidingStep >= std::size(kHidingSteps) || now < kHidingSteps[hidingStep].at) return;
  const HidingStep& step = kHidingSteps[hidingStep++];
  Write(step.name, frames);
  if (step.show >= 0) ShowWindow(backdrop, step.show);
  if (step.show == SW_MINIMIZE) Write("backdrop_iconic", IsIconic(backdrop) ? 1 : 0);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  const DWORD now = GetTickCount() - started;
  ++ticks;
  if (layout == "hiding") {
    StepHiding(now);
    if (hidingStep < std::size(kHidingSteps)) return;
    KillTimer(nullptr, timer);
    destroyedAt = GetTickCount();
    DestroyWindow(host);
    return;
  }
  if (layout == "framed" && firstRain == 0) {
    const Pixels pixels = Capture(host);
    if (CountLit(pixels, RECT{0, 0, pixels.width, pixels.height}) >= 40) {
      firstRain = now;
      Write("first_rain_ms", firstRain);
    }
  }
  // Measure a while after the rain has started (or after giving up on it), then end the run.
  const bool settled = layout != "framed" ? now >= 500
                       : firstRain != 0   ? now >= firstRain + 500
                                          : now >= 3000;
  if (!settled) return;
  KillTimer(nullptr, timer);
  Write("rect_left", PreviewRect.Left);
  Write("rect_top", PreviewRect.Top);
  Write("rect_right", PreviewRect.Right);
  Write("rect_bottom", PreviewRect.Bottom);
  DescribeChild();
  if (layout == "framed") Measure(screenshotPath);
  destroyedAt = GetTickCount();
  if (layout == "parented") {
    // A quit message from elsewhere ends the loop too, leaving the child in place.
    PostQuitMessage(0);
  } else {
    DestroyWindow(host);
  }
}

HWND MakeWindow(const wchar_t* className, COLORREF color, DWORD style, int x, int y, int w, int h,
                HWND parent) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(color);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, className, L"", style, x, y, w, h, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(window);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::ofstream file(argv[1], std::ios::trunc);
  out = &file;
  layout = argv[2];
  screenshotPath = argv[3];

  if (layout == "framed" || layout == "hiding") {
    backdrop = MakeWindow(L"DrellowTestBackdrop", kBackdropColor, WS_POPUP | WS_VISIBLE, 40, 40,
                          400, 300, nullptr);
    host = MakeWindow(L"DrellowTestHost", kHostColor, WS_CHILD | WS_VISIBLE, 100, 80, kHostWidth,
                      kHostHeight, backdrop);
  } else if (layout == "offscreen" || layout == "parented") {
    const int x = layout == "offscreen" ? -300 : 100;
    const int y = layout == "offscreen" ? 50 : 200;
    host = MakeWindow(L"DrellowTestHost", kHostColor, WS_POPUP | WS_VISIBLE, x, y, kHostWidth,
                      kHostHeight, nullptr);
  } else {
    return 2;
  }
  // Let the windows paint before the preview starts, so the backdrop is settled.
  MSG message;
  for (DWORD end = GetTickCount() + 300; static_cast<int>(end - GetTickCount()) > 0;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }

  SetTimer(nullptr, 0, 50, Tick);
  started = GetTickCount();
  if (layout == "hiding") {
    drellow::RunPreview(host, [](drellow::DrawingSurface* surface, const drellow::Rect& area,
                                 const drellow::EngineDisplay& display) {
      drellow::MemoryRegistry noSettings;
      drellow::MemoryRegistryKey store(noSettings);
      return drellow::TSaverBasics::Launch<CountingRain>(drellow::Win32EnginePlatform::Instance(),
                                                         surface, area, display, store);
    });
  } else {
    drellow::RunPreview(host);
  }
  Write("returned_after_ms", static_cast<long long>(GetTickCount() - destroyedAt));
  Write("engine_started", drellow::PreviewEngine ? 1 : 0);
  if (layout == "parented") Write("child_kept", GetWindow(host, GW_CHILD) != nullptr ? 1 : 0);
  // Leaves at once, as the screen saver's main block does.
  file.close();
  ExitProcess(0);
}
