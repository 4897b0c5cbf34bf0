// The real Drellow.scr started with /s on a desktop of one or several monitors, large ones among
// them (the Xorg dummy session of scripts/test, whose root window is magenta: a colour the saver
// never draws). Driven by real input on a monitor other than the primary one, observed through the
// whole virtual screen. DRELLOW_MONITORS_CELL_SIZE, when set, is the stored CellSize index the
// saver runs with (0: 8-pixel cells); without it the saver has no settings, so its defaults.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/engine_rig.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/engine_display.h"
#include "password_double.h"
#include "platform/win32/monitors.h"
#include "registry_import.h"
#include "win32_test_support.h"

namespace drellow::test {
namespace {

constexpr char kTitle[] = "Full Screen - Screen Saver Window ";
constexpr int kTick = 2000;

// Every top-level window of the saver, found by its title.
std::vector<HWND> SaverWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) {
        char title[64] = {};
        GetWindowTextA(window, title, sizeof title);
        if (std::string(title) == kTitle && IsWindowVisible(window)) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND SaverWindowOver(const RECT& area) {
  for (HWND window : SaverWindows()) {
    RECT rect;
    GetWindowRect(window, &rect);
    if (EqualRect(&rect, &area)) return window;
  }
  return nullptr;
}

const Monitor& FirstOther(const std::vector<Monitor>& monitors) {
  return *std::find_if(monitors.begin(), monitors.end(),
                       [](const Monitor& m) { return !m.Primary; });
}

// Input in virtual-screen coordinates, so it can reach any monitor.
void MoveTo(int x, int y) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = ((x - vx) * 65536 + vw / 2) / vw;
  input.mi.dy = ((y - vy) * 65536 + vh / 2) / vh;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  SendInput(1, &input, sizeof(INPUT));
}

void MoveWithin(const RECT& area, int times) {
  for (int i = 0; i < times; ++i) {
    MoveTo(area.left + 100 + 37 * i, area.top + 100 + 23 * i);
    Sleep(15);
  }
}

void Press(DWORD down, DWORD up) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = down;
  input[1].mi.dwFlags = up;
  SendInput(2, input, sizeof(INPUT));
}

// The saver process, ended by the test if the test itself did not end it.
class Saver {
 public:
  explicit Saver(std::size_t windows) : process_(ScreenSaverPath(), "/s") {
    for (int waited = 0; waited < 20000 && SaverWindows().size() < windows; waited += 20) Sleep(20);
    shown_ = SaverWindows().size() >= windows;
    created_ = GetTickCount();
  }
  ~Saver() {
    if (Running()) {
      for (HWND window : SaverWindows()) PostMessageA(window, WM_CLOSE, 0, 0);
      process_.WaitExit(5000);
    }
  }
  bool Shown() const { return shown_; }
  bool Running() { return process_.Started() && !process_.WaitExit(0); }
  bool EndsWithin(int milliseconds) { return process_.WaitExit(milliseconds); }
  DWORD ExitCode() const { return process_.ExitCode(); }
  int SinceCreation() const { return static_cast<int>(GetTickCount() - created_); }
  void WaitUntil(int milliseconds) const {
    const int left = milliseconds - SinceCreation();
    if (left > 0) Sleep(static_cast<DWORD>(left));
  }

 private:
  ChildProcess process_;
  bool shown_ = false;
  DWORD created_ = 0;
};

// The whole virtual screen, or a part of it, 0x00RRGGBB, top row first.
struct Shot {
  RECT area{};
  std::vector<std::uint32_t> pixels;

  static Shot Take() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Take(RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
  }

  static Shot Take(const RECT& area) {
    Shot shot;
    shot.area = area;
    const int width = shot.area.right - shot.area.left, height = shot.area.bottom - shot.area.top;
    BITMAPINFO info = TopDownInfo32(width, height);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, shot.area.left, shot.area.top, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    shot.pixels.assign(words, words + static_cast<std::size_t>(width) * height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
  }

  std::uint32_t At(int x, int y) const {
    const int width = area.right - area.left;
    return pixels[static_cast<std::size_t>(y - area.top) * width + (x - area.left)];
  }

  // Scaled down by a whole factor to at most 2048 pixels across: an 8K desktop would take 130 MB.
  void SaveBmp(const std::string& path) const {
    const int width = area.right - area.left, height = area.bottom - area.top;
    const int factor = (width + 2047) / 2048;
    std::vector<std::uint32_t> small;
    for (int y = 0; y < height; y += factor) {
      for (int x = 0; x < width; x += factor) small.push_back(At(area.left + x, area.top + y));
    }
    SaveBitmap32(path, (width + factor - 1) / factor, (height + factor - 1) / factor, small.data());
  }
};

struct Census {
  std::size_t all = 0, black = 0, green = 0, magenta = 0, other = 0;
  std::set<int> greenBands;  // 16-pixel-wide bands of the monitor that hold green
  int greenLeft = 1 << 30, greenRight = -1;
};

Census Count(const Shot& shot, const RECT& monitor) {
  Census census;
  for (int y = monitor.top; y < monitor.bottom; ++y) {
    for (int x = monitor.left; x < monitor.right; ++x) {
      const std::uint32_t p = shot.At(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ++census.all;
      if (r < 24 && g < 24 && b < 24) {
        ++census.black;
      } else if (r > 200 && b > 200 && g < 60) {
        ++census.magenta;
      } else if (g >= r + 24 && g >= b + 24) {
        ++census.green;
        census.greenBands.insert((x - monitor.left) / 16);
        census.greenLeft = std::min(census.greenLeft, static_cast<int>(x - monitor.left));
        census.greenRight = std::max(census.greenRight, static_cast<int>(x - monitor.left));
      } else {
        ++census.other;
      }
    }
  }
  return census;
}

// Where neighbouring cell rows of a monitor disagree: for each boundary between two rows of whole
// cells, the share of whole cell columns lit (any green pixel) on one side and dark on the other.
// A rain's streams run on across rows, so only a place where two rains meet breaks many columns.
struct RowBreaks {
  double worst = 0, median = 0;
  int worstBoundary = 0;  // in cells from the monitor's top: between rows n - 1 and n
  int boundaries = 0;
};

RowBreaks BreaksBetweenRows(const Shot& shot, const RECT& monitor, int side) {
  const int columns = (monitor.right - monitor.left) / side;
  const int rows = (monitor.bottom - monitor.top) / side;
  std::vector<std::vector<bool>> lit(static_cast<std::size_t>(rows),
                                     std::vector<bool>(static_cast<std::size_t>(columns)));
  for (int y = 0; y < rows * side; ++y) {
    for (int x = 0; x < columns * side; ++x) {
      const std::uint32_t p = shot.At(monitor.left + x, monitor.top + y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (g >= r + 24 && g >= b + 24) {
        lit[static_cast<std::size_t>(y / side)][static_cast<std::size_t>(x / side)] = true;
      }
    }
  }
  RowBreaks breaks;
  std::vector<double> shares;
  for (int row = 1; row < rows; ++row) {
    int broken = 0;
    for (int column = 0; column < columns; ++column) {
      broken += lit[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)] !=
                lit[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    shares.push_back(static_cast<double>(broken) / columns);
    if (shares.back() > breaks.worst) {
      breaks.worst = shares.back();
      breaks.worstBoundary = row;
    }
  }
  breaks.boundaries = static_cast<int>(shares.size());
  if (!shares.empty()) {
    std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
    breaks.median = shares[shares.size() / 2];
  }
  return breaks;
}

// The stored CellSize index the saver is to run with, -1 for none.
int CellSizeIndex() {
  char value[16] = {};
  if (GetEnvironmentVariableA("DRELLOW_MONITORS_CELL_SIZE", value, sizeof value) == 0) return -1;
  return std::atoi(value);
}

// The saver's settings for the test: the defaults with the cell size asked for, or none at all.
class StoredCells {
 public:
  StoredCells() {
    DeleteKeyTree(key_);
    if (CellSizeIndex() < 0) return;
    MemoryRegistry settings;
    StoreDefaults(settings);
    Store(settings, "CellSize", CellSizeIndex());
    imported_ = ImportKey(settings, key_, key_);
  }
  ~StoredCells() { DeleteKeyTree(key_); }
  bool Ready() const { return CellSizeIndex() < 0 || imported_; }
  // The side of the saver's cells on `monitor`.
  static int Side(const Monitor& monitor) {
    const int index = CellSizeIndex() < 0 ? defaults::CellSizeIndex : CellSizeIndex();
    return CellSide(CellSizePixels(index),
                    EngineDisplay{monitor.Width(), monitor.Height(), monitor.PixelsPerInch, false});
  }

 private:
  const std::string key_{StoreKeyPath};
  bool imported_ = false;
};

class MonitorsE2E : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cells_.Ready());
    monitors_ = DesktopMonitors();
    if (ExpectedMonitors() != 0) {
      ASSERT_EQ(static_cast<int>(monitors_.size()), ExpectedMonitors());
    }
    if (monitors_.size() < 2 && !OneMonitorWillDo()) GTEST_SKIP() << "a desktop of one monitor";
  }
  virtual bool OneMonitorWillDo() const { return false; }
  StoredCells cells_;
  std::vector<Monitor> monitors_;
};

class MonitorsCovered : public MonitorsE2E {
 protected:
  bool OneMonitorWillDo() const override { return true; }
};

// Glyphs seen so far in a monitor's last cell column and last cell row.
struct Edges {
  RECT column{}, row{};
  bool columnSeen = false, rowSeen = false;
};

// Within two seconds every monitor, however large, is black with rain and shows nothing of the
// desktop; within a few more the rain has reached its last cell column and its last cell row, at
// the cell size the saver runs with; 15 s after the start it is one rain from top to bottom. A key
// then ends it all.
TEST_F(MonitorsCovered, EveryMonitorShowsRainToItsRightAndBottomEdgeAndNothingOfTheDesktop) {
  const Shot before = Shot::Take();
  for (const Monitor& monitor : monitors_) {
    const Census census = Count(before, monitor.Area);
    ASSERT_GT(census.magenta, census.all / 2) << "the desktop's colour shows on every monitor";
  }
  Saver saver(monitors_.size());
  ASSERT_TRUE(saver.Shown()) << "one saver window per monitor";
  saver.WaitUntil(1800);
  // An 8K window takes Wine a while to show; the census waits until the rain has begun at the top
  // of every monitor.
  for (const Monitor& monitor : monitors_) {
    const RECT top{monitor.Area.left, monitor.Area.top, monitor.Area.right, monitor.Area.top + 96};
    while (Count(Shot::Take(top), top).green == 0 && saver.SinceCreation() < 15000) Sleep(100);
  }
  std::printf("rain on every monitor after %d ms\n", saver.SinceCreation());
  const Shot shot = Shot::Take();
  // Named by the desktop's size, so each layout of a run keeps its own.
  shot.SaveBmp(ScreenshotFolder() + "\\saver-monitors-" + std::to_string(monitors_.size()) + "-" +
               std::to_string(shot.area.right - shot.area.left) + "x" +
               std::to_string(shot.area.bottom - shot.area.top) + ".bmp");
  for (const Monitor& monitor : monitors_) {
    const Census c = Count(shot, monitor.Area);
    SCOPED_TRACE(std::to_string(monitor.Width()) + "x" + std::to_string(monitor.Height()) + " at " +
                 std::to_string(monitor.Area.left) + "," + std::to_string(monitor.Area.top));
    std::printf("monitor %ldx%ld at %ld,%ld: black %zu green %zu magenta %zu other %zu bands %zu\n",
                monitor.Area.right - monitor.Area.left, monitor.Area.bottom - monitor.Area.top,
                monitor.Area.left, monitor.Area.top, c.black, c.green, c.magenta, c.other,
                c.greenBands.size());
    EXPECT_EQ(c.magenta, 0u) << "no desktop pixel";
    EXPECT_LT(c.other, c.all / 200) << "nor any other colour";
    EXPECT_GT(c.black, c.all * 80 / 100) << "mostly black";
    EXPECT_GT(c.green, 1000u) << "glyphs are drawn";
    EXPECT_GE(c.greenBands.size(), 12u) << "in many columns";
    EXPECT_LT(c.greenLeft, monitor.Width() / 4);
    EXPECT_GT(c.greenRight, monitor.Width() * 3 / 4) << "over the monitor's whole width";
    const HWND window = SaverWindowOver(monitor.Area);
    ASSERT_NE(window, nullptr) << "a saver window covers exactly the monitor";
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  }
  ASSERT_TRUE(saver.Running());

  // Only a few drops a second start in any one column: look again until each edge has had some.
  // A drop reaches the last row of a grid as tall as the monitor after as many frames as it has
  // rows (270 on a 4K monitor at 8-pixel cells), so a busy machine gets plenty of time.
  std::vector<Edges> edges;
  for (const Monitor& monitor : monitors_) {
    const RECT& m = monitor.Area;
    const int side = StoredCells::Side(monitor);
    edges.push_back({RECT{m.right - side, m.top, m.right, m.bottom},
                     RECT{m.left, m.bottom - side, m.right, m.bottom}});
  }
  auto allSeen = [&edges] {
    return std::all_of(edges.begin(), edges.end(),
                       [](const Edges& e) { return e.columnSeen && e.rowSeen; });
  };
  while (!allSeen() && saver.SinceCreation() < 60000) {
    for (Edges& e : edges) {
      if (!e.columnSeen) e.columnSeen = Count(Shot::Take(e.column), e.column).green > 0;
      if (!e.rowSeen) e.rowSeen = Count(Shot::Take(e.row), e.row).green > 0;
    }
    Sleep(300);
  }
  std::printf("edges looked at for %d ms\n", saver.SinceCreation());
  for (std::size_t i = 0; i < monitors_.size(); ++i) {
    SCOPED_TRACE("monitor " + std::to_string(i) + ", cells of " +
                 std::to_string(StoredCells::Side(monitors_[i])));
    EXPECT_TRUE(edges[i].columnSeen) << "glyphs in the last cell column";
    EXPECT_TRUE(edges[i].rowSeen) << "glyphs in the last cell row";
  }
  // Once the rain has filled the screen, one rain from top to bottom: no row boundary where many
  // columns stop and others start. Where two rains met, half the columns broke there, while the
  // boundaries within a rain break one or two in a hundred.
  saver.WaitUntil(15000);
  for (const Monitor& monitor : monitors_) {
    const Shot shot = Shot::Take(monitor.Area);
    EXPECT_EQ(Count(shot, monitor.Area).magenta, 0u) << "still no desktop pixel";
    const int side = StoredCells::Side(monitor);
    const RowBreaks breaks = BreaksBetweenRows(shot, monitor.Area, side);
    std::printf(
        "monitor %ldx%ld, cells of %d: row boundaries break %.3f of the columns at most "
        "(between rows %d and %d), %.3f in the median\n",
        monitor.Area.right - monitor.Area.left, monitor.Area.bottom - monitor.Area.top, side,
        breaks.worst, breaks.worstBoundary - 1, breaks.worstBoundary, breaks.median);
    EXPECT_LT(breaks.worst, 0.3) << "a seam between cell rows " << breaks.worstBoundary - 1
                                 << " and " << breaks.worstBoundary;
  }

  SendKey(VK_SPACE);
  ASSERT_TRUE(saver.EndsWithin(3000));
  EXPECT_EQ(saver.ExitCode(), 0u);
  EXPECT_TRUE(SaverWindows().empty()) << "every monitor's window is gone";
}

// With Monitors 1 the other monitor keeps a black window, with no glyph and nothing of the desktop,
// while the primary one rains; a key ends both. Two monitors that fit the grid are enough to show
// it, so the other layouts skip it.
TEST_F(MonitorsE2E, WithTheMainMonitorOnlyTheOtherStaysBlackForTenSeconds) {
  const auto primary =
      std::find_if(monitors_.begin(), monitors_.end(), [](const Monitor& m) { return m.Primary; });
  ASSERT_NE(primary, monitors_.end());
  if (monitors_.size() != 2 || primary->Width() > 161 * StoredCells::Side(*primary)) {
    GTEST_SKIP() << "run on two monitors that fit the grid";
  }
  MemoryRegistry settings;
  StoreDefaults(settings);
  if (CellSizeIndex() >= 0) Store(settings, "CellSize", CellSizeIndex());
  Store(settings, "Monitors", 1);
  const std::string key(StoreKeyPath);
  ASSERT_TRUE(ImportKey(settings, key, key));
  const RECT main = primary->Area, other = FirstOther(monitors_).Area;

  Saver saver(monitors_.size());
  ASSERT_TRUE(saver.Shown()) << "a window on each monitor";
  saver.WaitUntil(1000);
  std::size_t rain = 0;
  int looks = 0;
  while (saver.SinceCreation() < 10000) {
    const Census c = Count(Shot::Take(other), other);
    ASSERT_EQ(c.black, c.all) << "the other monitor stays black, at " << saver.SinceCreation()
                              << " ms: green " << c.green << " magenta " << c.magenta << " other "
                              << c.other;
    rain = std::max(rain, Count(Shot::Take(main), main).green);
    ++looks;
    Sleep(400);
  }
  std::printf("the other monitor looked at %d times; most green on the main one %zu\n", looks,
              rain);
  EXPECT_GT(rain, 1000u) << "the main monitor rains";
  const Shot shot = Shot::Take();
  shot.SaveBmp(ScreenshotFolder() + "\\saver-monitors-main-only.bmp");
  EXPECT_EQ(Count(shot, main).magenta, 0u) << "no desktop pixel on the main monitor";
  ASSERT_TRUE(saver.Running());

  SendKey(VK_SPACE);
  ASSERT_TRUE(saver.EndsWithin(3000));
  EXPECT_EQ(saver.ExitCode(), 0u);
  EXPECT_TRUE(SaverWindows().empty()) << "both windows are gone";
}

// Each ends the saver with exit code 0 when it happens on another monitor than the primary one.
struct OtherMonitorInput {
  const char* name;
  void (*send)(const RECT& monitor);
};

void PrintTo(const OtherMonitorInput& c, std::ostream* os) {
  *os << c.name;
}

class MonitorsInput : public MonitorsE2E, public testing::WithParamInterface<OtherMonitorInput> {};

TEST_P(MonitorsInput, OnAnotherMonitorEndsTheSaver) {
  const RECT other = FirstOther(monitors_).Area;
  // The pointer waits on the other monitor before the saver starts.
  MoveTo((other.left + other.right) / 2, (other.top + other.bottom) / 2);
  Saver saver(monitors_.size());
  ASSERT_TRUE(saver.Shown());
  // Past the first tick, so that a burst of moves lies between two ticks.
  saver.WaitUntil(kTick + 300);
  ASSERT_TRUE(saver.Running());
  GetParam().send(other);
  ASSERT_TRUE(saver.EndsWithin(2000));
  EXPECT_EQ(saver.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonitorsInput,
    testing::Values(
        OtherMonitorInput{"Key", [](const RECT&) { SendKey(VK_SPACE); }},
        OtherMonitorInput{"Click",
                          [](const RECT&) { Press(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }},
        OtherMonitorInput{"SevenMoves", [](const RECT& other) { MoveWithin(other, 7); }}),
    [](const testing::TestParamInfo<OtherMonitorInput>& info) {
      return std::string(info.param.name);
    });

TEST_F(MonitorsE2E, AClickOnAnotherMonitorAsksThePasswordOnceThere) {
  DesktopPasswordSetting desktop;
  desktop.SetInteger(1);
  PasswordLibraryDouble library;
  ASSERT_TRUE(library.Installed());
  library.SetAnswer(true);
  const RECT other = FirstOther(monitors_).Area;
  MoveTo((other.left + other.right) / 2, (other.top + other.bottom) / 2);
  Saver saver(monitors_.size());
  ASSERT_TRUE(saver.Shown());
  const HWND there = SaverWindowOver(other);
  ASSERT_NE(there, nullptr);
  Sleep(500);
  Press(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(saver.EndsWithin(3000));
  EXPECT_EQ(saver.ExitCode(), 0u);
  EXPECT_EQ(library.Calls(), 1) << "one question for all monitors";
  EXPECT_EQ(library.LastWindow(), there) << "owned by the window of the monitor clicked on";
}

// A monitor that changes while the saver runs ends it, as a key press would.
TEST_F(MonitorsE2E, AMonitorChangingWhileTheSaverRunsEndsIt) {
  DISPLAY_DEVICEA device{};
  device.cb = sizeof device;
  std::string name;
  for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i, device.cb = sizeof device) {
    if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
        !(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) {
      name = device.DeviceName;
      break;
    }
  }
  ASSERT_FALSE(name.empty());
  DEVMODEA original{};
  original.dmSize = sizeof original;
  ASSERT_TRUE(EnumDisplaySettingsA(name.c_str(), ENUM_CURRENT_SETTINGS, &original));
  // scripts/test offers every output this mode besides its own.
  DEVMODEA changed = original;
  changed.dmPelsWidth = original.dmPelsWidth == 1024 ? 800 : 1024;
  changed.dmPelsHeight = original.dmPelsWidth == 1024 ? 600 : 768;
  changed.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;

  Saver saver(monitors_.size());
  ASSERT_TRUE(saver.Shown());
  Sleep(800);
  ASSERT_EQ(ChangeDisplaySettingsExA(name.c_str(), &changed, nullptr, 0, nullptr),
            DISP_CHANGE_SUCCESSFUL);
  const bool ended = saver.EndsWithin(3000);
  original.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
  ChangeDisplaySettingsExA(name.c_str(), &original, nullptr, 0, nullptr);
  ASSERT_TRUE(ended);
  EXPECT_EQ(saver.ExitCode(), 0u);
}

}  // namespace
}  // namespace drellow::test
