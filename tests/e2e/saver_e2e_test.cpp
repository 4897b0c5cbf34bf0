// The real Drellow.scr started with /s as Windows starts it, driven by real input (SendInput) and
// observed through its window, the screen and its exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/engine_rig.h"
#include "config/katakana.h"
#include "config/memory_registry.h"
#include "config/palette.h"
#include "config/settings_store.h"
#include "password_double.h"
#include "platform/win32/gdi_canvas.h"
#include "registry_import.h"
#include "win32_test_support.h"

namespace drellow::test {
namespace {

constexpr char kTitle[] = "Full Screen - Screen Saver Window ";
// Timer1 refills the grace every 2000 ms from the form's creation.
constexpr int kTick = 2000;

// The saver process, ended by the test if the test itself did not end it.
class Saver {
 public:
  Saver() : process_(ScreenSaverPath(), "/s") {
    if (!process_.Started()) return;
    // Poll closely: the moment the window appears is the phase of the form's timer.
    for (int waited = 0; waited < 20000 && window_ == nullptr; waited += 5) {
      window_ = FindWindowTitled(kTitle);
      if (window_ == nullptr) Sleep(5);
    }
    created_ = GetTickCount();
  }
  ~Saver() {
    if (Running() && window_ != nullptr) {
      PostMessageA(window_, WM_CLOSE, 0, 0);
      process_.WaitExit(5000);
    }
    // ChildProcess terminates whatever is left.
  }

  HWND Window() const { return window_; }
  bool Running() { return process_.Started() && !process_.WaitExit(0); }
  bool EndsWithin(int milliseconds) { return process_.WaitExit(milliseconds); }
  DWORD ExitCode() const { return process_.ExitCode(); }

  // Sleeps until the given time after the window appeared.
  void WaitUntil(int millisecondsAfterCreation) const {
    const int left = millisecondsAfterCreation - static_cast<int>(GetTickCount() - created_);
    if (left > 0) Sleep(static_cast<DWORD>(left));
  }
  int SinceCreation() const { return static_cast<int>(GetTickCount() - created_); }

  // Input goes to the foreground window: wait until that is the saver.
  bool InFront() const {
    for (int waited = 0; waited < 5000; waited += 20) {
      if (GetForegroundWindow() == window_) return true;
      Sleep(20);
    }
    return false;
  }

 private:
  ChildProcess process_;
  HWND window_ = nullptr;
  DWORD created_ = 0;
};

void SendMouse(DWORD flags, DWORD data = 0) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.mouseData = data;
  SendInput(1, &input, sizeof(INPUT));
}

void Click() {
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
}

// One move to a point away from where the cursor is, so each gives exactly one WM_MOUSEMOVE.
void MoveMouse() {
  POINT at;
  GetCursorPos(&at);
  const int x = 100 + (at.x + 37) % 800;
  const int y = 100 + (at.y + 23) % 500;
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = x * 65536 / GetSystemMetrics(SM_CXSCREEN) + 16;
  input.mi.dy = y * 65536 / GetSystemMetrics(SM_CYSCREEN) + 16;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof(INPUT));
}

void MoveMouse(int times) {
  for (int i = 0; i < times; ++i) {
    MoveMouse();
    Sleep(15);
  }
}

// The whole screen as 32-bit pixels, top row first.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB

  static Screenshot Take() {
    Screenshot shot;
    shot.width = GetSystemMetrics(SM_CXSCREEN);
    shot.height = GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO info = TopDownInfo32(shot.width, shot.height);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    shot.pixels.assign(words, words + static_cast<std::size_t>(shot.width) * shot.height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
  }

  void SaveBmp(const std::string& path) const { SaveBitmap32(path, width, height, pixels.data()); }
};

int Red(std::uint32_t p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
int Green(std::uint32_t p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(std::uint32_t p) {
  return static_cast<int>(p & 0xFF);
}

struct Census {
  std::size_t black = 0;
  std::size_t green = 0;
  std::size_t other = 0;
  std::set<int> greenBands;  // 16-pixel-wide bands of the screen that hold green
  int greenLeft = 1 << 30;
  int greenRight = -1;
};

Census Count(const Screenshot& shot) {
  Census census;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
      const int r = Red(p), g = Green(p), b = Blue(p);
      if (r < 24 && g < 24 && b < 24) {
        ++census.black;
      } else if (g >= r + 24 && g >= b + 24) {
        ++census.green;
        census.greenBands.insert(x / 16);
        census.greenLeft = std::min(census.greenLeft, x);
        census.greenRight = std::max(census.greenRight, x);
      } else {
        ++census.other;
      }
    }
  }
  return census;
}

// A white window of the harness under the saver: whatever of it shows was not covered.
class WhiteBackdrop {
 public:
  WhiteBackdrop() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "DrellowTestBackdrop";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "backdrop", WS_POPUP | WS_VISIBLE, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window_);
    PumpFor(300);
  }
  ~WhiteBackdrop() { DestroyWindow(window_); }

 private:
  HWND window_ = nullptr;
};

TEST(SaverE2E, RainCoversTheWholeScreenWithinTwoSeconds) {
  WhiteBackdrop backdrop;
  const Census before = Count(Screenshot::Take());
  ASSERT_GT(before.other, before.black) << "the screen capture sees the white backdrop";

  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  // Keep the backdrop's window answering while the saver runs over it.
  PumpFor(1800 - saver.SinceCreation());
  const Screenshot shot = Screenshot::Take();
  shot.SaveBmp(ScreenshotFolder() + "\\saver-fullscreen.bmp");
  const Census census = Count(shot);
  const std::size_t all = shot.pixels.size();
  std::printf("black %zu green %zu other %zu bands %zu span %d..%d\n", census.black, census.green,
              census.other, census.greenBands.size(), census.greenLeft, census.greenRight);
  EXPECT_GT(census.black, all * 80 / 100) << "mostly black";
  EXPECT_LT(census.other, all / 200) << "nothing of the backdrop shows, nor any other colour";
  EXPECT_GT(census.green, 2000u) << "glyphs are drawn";
  EXPECT_GE(census.greenBands.size(), 12u) << "in many columns";
  EXPECT_LT(census.greenLeft, shot.width / 4);
  EXPECT_GT(census.greenRight, shot.width * 3 / 4) << "spread over the whole width";

  // The window as it stands once shown (it is created with design bounds first).
  const HWND window = saver.Window();
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  RECT rect = {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));

  EXPECT_TRUE(saver.Running());
}

// The cell side the rain shows. A glyph never fills its cell's width, so a band of every cell
// stays dark all over the screen: the smallest period with a dark band of at least an eighth of
// it is the side. Sides that divide or are not multiples of the real one smear the ink over every
// place.
int CellSideSeen(const Screenshot& shot) {
  std::vector<long> ink(static_cast<std::size_t>(shot.width));
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
      if (Green(p) >= 0x44 && Green(p) >= Red(p) && Green(p) >= Blue(p)) ++ink[x];
    }
  }
  for (int side = 6; side <= 128; ++side) {
    std::vector<long> place(static_cast<std::size_t>(side));
    for (int x = 0; x < shot.width; ++x) place[x % side] += ink[x];
    const auto dark = std::count(place.begin(), place.end(), 0L);
    if (dark * 8 >= side) return side;
  }
  return 0;
}

// At a display scaling (Wine's LogPixels) the default 24-pixel cells grow by density / 96. A
// LogPixels no display has is taken as 96.
TEST(SaverE2E, AtADisplayScalingTheCellsGrowWithIt) {
  const struct {
    int ppi, side;
  } cases[] = {{96, 24}, {120, 30}, {144, 36}, {192, 48}, {100'000'000, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppi);
    std::optional<LogPixelsSetting> scaling;
    if (c.ppi != 96) scaling.emplace(static_cast<DWORD>(c.ppi));
    Saver saver;
    ASSERT_NE(saver.Window(), nullptr);
    saver.WaitUntil(2500);
    const Screenshot shot = Screenshot::Take();
    shot.SaveBmp(ScreenshotFolder() + "\\saver-" + std::to_string(c.ppi) + "dpi.bmp");
    const Census census = Count(shot);
    EXPECT_GT(census.green, 2000u);
    EXPECT_LT(census.other, shot.pixels.size() / 200);
    EXPECT_EQ(CellSideSeen(shot), c.side);
  }
}

// A store holding only FontColour: the built-in defaults in another colour. Removed again after.
class StoredColour {
 public:
  explicit StoredColour(std::uint32_t colour) {
    DeleteKeyTree(key_);
    MemoryRegistry settings;
    Store(settings, "FontColour", static_cast<std::int32_t>(colour));
    imported_ = ImportKey(settings, key_, key_);
  }
  ~StoredColour() { DeleteKeyTree(key_); }
  bool Imported() const { return imported_; }

 private:
  const std::string key_{StoreKeyPath};
  bool imported_ = false;
};

// In amber every lit pixel is one of the amber shades, or a glyph's smoothed edge of one (the
// shade scaled towards black), and none is green.
TEST(SaverE2E, InAmberEveryLitPixelIsOfTheAmberPaletteAndNoneIsGreen) {
  constexpr std::uint32_t Amber = 0x0000BFFF;
  const StoredColour stored(Amber);
  ASSERT_TRUE(stored.Imported());
  const Palette palette = PaletteOf(Amber);
  // Faded and trail share their direction; red is the largest channel of each shade.
  const std::uint32_t shades[] = {palette.Trail, palette.HeadDim, palette.HeadBright};
  const auto channel = [](std::uint32_t bgr, int shift) { return int((bgr >> shift) & 0xFF); };
  const auto inPalette = [&](int r, int g, int b) {
    return std::any_of(std::begin(shades), std::end(shades), [&](std::uint32_t s) {
      const int sr = channel(s, 0), sg = channel(s, 8), sb = channel(s, 16);
      if (r > sr + 2) return false;
      return std::abs(g - r * sg / sr) <= 3 && std::abs(b - r * sb / sr) <= 3;
    });
  };

  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  saver.WaitUntil(2500);
  const Screenshot shot = Screenshot::Take();
  shot.SaveBmp(ScreenshotFolder() + "\\saver-amber.bmp");
  std::size_t lit = 0, outside = 0, green = 0, heads = 0;
  for (const std::uint32_t p : shot.pixels) {
    const int r = Red(p), g = Green(p), b = Blue(p);
    if (std::max({r, g, b}) < 24) continue;
    ++lit;
    green += g > r ? 1 : 0;
    outside += inPalette(r, g, b) ? 0 : 1;
    // 0x00RRGGBB on screen.
    heads += (p == 0xFFE188u || p == 0xBBA155u) ? 1 : 0;
  }
  std::printf("lit %zu outside the palette %zu green %zu head %zu\n", lit, outside, green, heads);
  EXPECT_GT(lit, 2000u) << "glyphs are drawn";
  EXPECT_EQ(outside, 0u) << "every lit pixel is an amber shade";
  EXPECT_EQ(green, 0u);
  EXPECT_GT(heads, 0u) << "the tracers' heads in their own shades";
  EXPECT_TRUE(saver.Running());
}

// Which pixels of a 24-pixel cell are lit, relative to the cell's brightest green: the shape of
// its glyph whatever the paint kind's shade. Empty for a dark cell.
using CellMask = std::vector<bool>;
constexpr int kCell = 24;

CellMask MaskOf(const std::vector<std::uint32_t>& pixels, int stride, int left, int top) {
  int brightest = 0;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      brightest =
          std::max(brightest, Green(pixels[static_cast<std::size_t>(top + y) * stride + left + x]));
    }
  }
  if (brightest < 0x30) return {};
  CellMask mask(kCell * kCell);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      const int g = Green(pixels[static_cast<std::size_t>(top + y) * stride + left + x]);
      mask[static_cast<std::size_t>(y * kCell + x)] = g * 2 >= brightest;
    }
  }
  return mask;
}

// The mask of one glyph as the saver draws it with the built-in settings: 23-point bold, its box
// 6 rows above the cell, flipped by the mirror. Drawn by the same canvas code, in this process.
CellMask GlyphMask(const std::string& face, std::u16string_view wide, char narrow) {
  GdiBitmap cell(kCell, kCell);
  cell.SetPixelsPerInch(96);
  cell.SetFontName(face);
  cell.SetFontSize(23);
  cell.SetFontBold(true);
  cell.SetBrushStyle(BrushStyle::Solid);
  cell.SetBrushColor(0x000000);
  cell.FillRect(Rect{0, 0, kCell, kCell});
  cell.SetBrushStyle(BrushStyle::Clear);
  cell.SetFontColor(0x00FF00);
  if (wide.empty()) {
    cell.DrawText(0, -6, std::string(1, narrow));
  } else {
    cell.DrawWideText(0, -6, wide);
  }
  std::vector<std::uint32_t> pixels(kCell * kCell);
  BITMAPINFO info = TopDownInfo32(kCell, kCell);
  HBITMAP current = static_cast<HBITMAP>(GetCurrentObject(cell.Handle(), OBJ_BITMAP));
  GetDIBits(cell.Handle(), current, 0, kCell, pixels.data(), &info, DIB_RGB_COLORS);
  // The mirror: column x shows the glyph's column 23 - x.
  for (int y = 0; y < kCell; ++y) {
    std::reverse(pixels.begin() + y * kCell, pixels.begin() + (y + 1) * kCell);
  }
  return MaskOf(pixels, kCell, 0, 0);
}

int Distance(const CellMask& a, const CellMask& b) {
  int different = 0;
  for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
  return different;
}

// With only TextA8 set, the rain is made of the film's katakana: every lit cell is one of the
// glyphs the saver offers (the 56 letters from the fallback face, the digits and capitals from the
// chosen one), many different katakana show, and no cell is anything else, such as a box.
TEST(SaverE2E, WithTheKatakanaOnTheRainShowsManyDifferentKatakanaAndNothingElse) {
  const std::string store(StoreKeyPath);
  ASSERT_TRUE(DeleteKeyTree(store));
  MemoryRegistry settings;
  ASSERT_TRUE(settings.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/katakana.reg"));
  ASSERT_TRUE(ImportKey(settings, store, store));

  struct Reference {
    CellMask mask;
    bool katakana;
    int code;
  };
  std::vector<Reference> references;
  for (int b = FirstKatakanaLetter; b <= LastKatakanaLetter; ++b) {
    const char16_t wide = KatakanaOf(static_cast<std::uint8_t>(b));
    references.push_back({GlyphMask(std::string(KatakanaFallbackFont), {&wide, 1}, 0), true, b});
  }
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    references.push_back({GlyphMask(std::string(defaults::FontName), {}, c), false, c});
  }

  Screenshot shot;
  {
    Saver saver;
    ASSERT_NE(saver.Window(), nullptr);
    saver.WaitUntil(3000);
    shot = Screenshot::Take();
  }
  EXPECT_TRUE(DeleteKeyTree(store));
  shot.SaveBmp(ScreenshotFolder() + "\\saver-katakana.bmp");

  int lit = 0, katakana = 0, unmatched = 0;
  std::set<int> seen;
  for (int top = 0; top + kCell <= shot.height; top += kCell) {
    for (int left = 0; left + kCell <= shot.width; left += kCell) {
      const CellMask mask = MaskOf(shot.pixels, shot.width, left, top);
      if (mask.empty()) continue;
      ++lit;
      const Reference* best = nullptr;
      int bestDistance = kCell * kCell;
      for (const Reference& r : references) {
        const int d = Distance(mask, r.mask);
        if (d < bestDistance) {
          bestDistance = d;
          best = &r;
        }
      }
      // A few pixels of smoothing may fall either side of the threshold.
      if (bestDistance > 20) {
        ++unmatched;
        continue;
      }
      if (best->katakana) {
        ++katakana;
        seen.insert(best->code);
      }
    }
  }
  std::printf("lit cells %d, katakana %d (%zu different), unmatched %d\n", lit, katakana,
              seen.size(), unmatched);
  EXPECT_GT(lit, 150);
  EXPECT_GT(katakana, lit * 4 / 10) << "56 of the 92 glyphs offered are katakana";
  EXPECT_GE(seen.size(), 30u);
  EXPECT_LE(unmatched, lit / 100) << "every lit cell is a glyph the saver offers";
}

// Each of these ends the saver at once, with exit code 0.
struct ClosingInput {
  const char* name;
  void (*send)();
};

void PrintTo(const ClosingInput& c, std::ostream* os) {
  *os << c.name;
}

class SaverInput : public testing::TestWithParam<ClosingInput> {};

TEST_P(SaverInput, EndsTheSaver) {
  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  ASSERT_TRUE(saver.InFront());
  // Past the first tick, so that a burst lies between two ticks.
  saver.WaitUntil(kTick + 300);
  ASSERT_TRUE(saver.Running());
  GetParam().send();
  ASSERT_TRUE(saver.EndsWithin(2000));
  EXPECT_EQ(saver.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, SaverInput,
                         testing::Values(ClosingInput{"Space", [] { SendKey(VK_SPACE); }},
                                         ClosingInput{"Alt", [] { SendKey(VK_MENU); }},
                                         ClosingInput{"F10", [] { SendKey(VK_F10); }},
                                         ClosingInput{"Click", Click},
                                         ClosingInput{"RightClick",
                                                      [] {
                                                        SendMouse(MOUSEEVENTF_RIGHTDOWN);
                                                        SendMouse(MOUSEEVENTF_RIGHTUP);
                                                      }},
                                         ClosingInput{"SevenMoves", [] { MoveMouse(7); }}),
                         [](const testing::TestParamInfo<ClosingInput>& info) {
                           return std::string(info.param.name);
                         });

TEST(SaverE2E, SixMovesBetweenTwoTicksAreToleratedAndTheSeventhCloses) {
  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  ASSERT_TRUE(saver.InFront());
  saver.WaitUntil(kTick + 300);
  MoveMouse(6);
  Sleep(600);
  ASSERT_LT(saver.SinceCreation(), 2 * kTick - 200) << "too slow to stay between two ticks";
  EXPECT_TRUE(saver.Running());
  MoveMouse(1);
  ASSERT_TRUE(saver.EndsWithin(2000));
  EXPECT_EQ(saver.ExitCode(), 0u);
}

TEST(SaverE2E, TheTimerRefillsTheGraceSoSlowMovementNeverCloses) {
  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  ASSERT_TRUE(saver.InFront());
  saver.WaitUntil(kTick + 300);
  // Six moves, then more than a tick's wait, three times over: 18 moves, never 7 between ticks.
  for (int burst = 0; burst < 3; ++burst) {
    if (burst > 0) Sleep(kTick + 200);
    MoveMouse(6);
    ASSERT_TRUE(saver.Running()) << "burst " << burst;
  }
  Sleep(300);
  EXPECT_TRUE(saver.Running());
}

// Close requests with the desktop's password setting and the stand-in password library.
TEST(SaverE2E, ARefusedPasswordKeepsTheRainGoingAndAnAcceptedOneCloses) {
  DesktopPasswordSetting desktop;
  desktop.SetInteger(1);
  PasswordLibraryDouble library;
  ASSERT_TRUE(library.Installed());
  library.SetAnswer(false);

  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  ASSERT_TRUE(saver.InFront());
  Sleep(500);
  SendKey(VK_SPACE);
  for (int i = 0; i < 100 && library.Calls() == 0; ++i) Sleep(20);
  EXPECT_EQ(library.Calls(), 1);
  EXPECT_EQ(library.LastWindow(), saver.Window()) << "the saver's window owns the password dialog";
  EXPECT_EQ(library.CursorCountInCall(), 0) << "the cursor is shown during the password call";
  EXPECT_FALSE(saver.EndsWithin(700));

  // The rain goes on: the screen keeps changing.
  const Screenshot first = Screenshot::Take();
  Sleep(400);
  const Screenshot second = Screenshot::Take();
  EXPECT_NE(first.pixels, second.pixels);

  ASSERT_TRUE(saver.InFront());
  SendKey(VK_SPACE);
  for (int i = 0; i < 100 && library.Calls() < 2; ++i) Sleep(20);
  EXPECT_EQ(library.Calls(), 2) << "the next key asks again";
  EXPECT_FALSE(saver.EndsWithin(700));

  library.SetAnswer(true);
  ASSERT_TRUE(saver.InFront());
  Click();
  ASSERT_TRUE(saver.EndsWithin(3000));
  EXPECT_EQ(saver.ExitCode(), 0u);
  EXPECT_EQ(library.Calls(), 3);
}

struct NoPasswordCase {
  const char* name;
  enum { Missing, Zero, One } setting;
  bool libraryInstalled;
};

void PrintTo(const NoPasswordCase& c, std::ostream* os) {
  *os << c.name;
}

class SaverWithoutPassword : public testing::TestWithParam<NoPasswordCase> {};

TEST_P(SaverWithoutPassword, ClosesAtOnceWithoutAsking) {
  const NoPasswordCase& c = GetParam();
  DesktopPasswordSetting desktop;
  if (c.setting == NoPasswordCase::Missing) desktop.Remove();
  if (c.setting == NoPasswordCase::Zero) desktop.SetInteger(0);
  if (c.setting == NoPasswordCase::One) desktop.SetInteger(1);
  std::unique_ptr<PasswordLibraryDouble> library;
  if (c.libraryInstalled) {
    library = std::make_unique<PasswordLibraryDouble>();
    ASSERT_TRUE(library->Installed());
    library->SetAnswer(false);
  } else {
    DeleteFileA(PasswordLibraryDouble::InstalledPath().c_str());
  }

  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  ASSERT_TRUE(saver.InFront());
  Sleep(500);
  SendKey(VK_SPACE);
  ASSERT_TRUE(saver.EndsWithin(2000));
  EXPECT_EQ(saver.ExitCode(), 0u);
  if (library) {
    EXPECT_EQ(library->Calls(), 0) << "no library is asked";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaverWithoutPassword,
    testing::Values(NoPasswordCase{"SettingMissing", NoPasswordCase::Missing, true},
                    NoPasswordCase{"SettingZero", NoPasswordCase::Zero, true},
                    NoPasswordCase{"LibraryAbsent", NoPasswordCase::One, false}),
    [](const testing::TestParamInfo<NoPasswordCase>& info) {
      return std::string(info.param.name);
    });

TEST(SaverE2E, CloseFromOutsideEndsTheSaverAndScreenSaveCommandChangesNothing) {
  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  Sleep(500);
  DWORD_PTR result = 0;
  ASSERT_TRUE(SendMessageTimeoutA(saver.Window(), WM_SYSCOMMAND, SC_SCREENSAVE, 0, SMTO_ABORTIFHUNG,
                                  3000, &result));
  EXPECT_EQ(result, 1u);
  EXPECT_FALSE(saver.EndsWithin(800));
  EXPECT_EQ(FindWindowTitled(kTitle), saver.Window()) << "no second saver window";
  EXPECT_TRUE(IsWindowVisible(saver.Window()));

  PostMessageA(saver.Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(saver.EndsWithin(2000));
  EXPECT_EQ(saver.ExitCode(), 0u);
}

// A close sent (not posted) from another process is handled inside the saver's wait for posted
// messages; the saver must still be gone at once, not at its next timer tick.
TEST(SaverE2E, ACloseSentFromAnotherProcessEndsTheSaverAtOnce) {
  struct Close {
    const char* name;
    UINT message;
    WPARAM command;
  };
  for (const Close& close :
       {Close{"WM_CLOSE", WM_CLOSE, 0}, Close{"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}}) {
    SCOPED_TRACE(close.name);
    Saver saver;
    ASSERT_NE(saver.Window(), nullptr);
    // Sent just after a timer tick, so the next one is far away.
    saver.WaitUntil(kTick + 100);
    DWORD_PTR result = 0;
    const DWORD start = GetTickCount();
    SendMessageTimeoutA(saver.Window(), close.message, close.command, 0, SMTO_ABORTIFHUNG, 3000,
                        &result);
    ASSERT_TRUE(saver.EndsWithin(1500));
    // Measured at about 100 ms; the fault this catches took until the next tick, near 2 s.
    EXPECT_LE(GetTickCount() - start, 1000u);
    EXPECT_EQ(saver.ExitCode(), 0u);
  }
}

TEST(SaverE2E, WithDrellowStatsItWritesItsFrameFiguresWhenItEnds) {
  StatsRequest stats("drellow-saver-stats.txt");
  Saver saver;
  ASSERT_NE(saver.Window(), nullptr);
  ASSERT_TRUE(saver.InFront());
  saver.WaitUntil(1500);
  SendKey(VK_SPACE);
  ASSERT_TRUE(saver.EndsWithin(2000));
  EXPECT_EQ(saver.ExitCode(), 0u);

  auto f = stats.Read();
  ASSERT_FALSE(f.empty()) << "no statistics file";
  // The default pace sleeps 30 ms after each frame.
  EXPECT_GE(f["frames"], 15);
  EXPECT_GT(f["fps"], 10);
  EXPECT_LT(f["fps"], 34);
  EXPECT_NEAR(f["fps"] * f["seconds"], f["frames"], 0.1 * f["frames"]);
  EXPECT_GT(f["doframe_median_ms"], 0);
  EXPECT_LE(f["doframe_median_ms"], f["doframe_p99_ms"]);
  EXPECT_LE(f["doframe_p99_ms"], f["doframe_max_ms"]);
  EXPECT_GE(f["round_trip_median_ms"], f["doframe_median_ms"]);
  EXPECT_LE(f["round_trip_median_ms"], f["round_trip_p99_ms"]);
  EXPECT_LE(f["round_trip_p99_ms"], f["round_trip_max_ms"]);
  EXPECT_GT(f["process_cpu_seconds"], 0);
}

}  // namespace
}  // namespace drellow::test
