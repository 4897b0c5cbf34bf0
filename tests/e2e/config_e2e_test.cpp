// The real Drellow.scr started without arguments and with /c, as Windows starts its configuration
// dialog; driven through its controls and by key and mouse input, observed through its windows,
// the registry and its exit code.
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/config_form.h"
#include "config/katakana.h"
#include "config/memory_registry.h"
#include "config/palette.h"
#include "config/settings_store.h"
#include "engine/saver_thread.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/registry_key_win32.h"
#include "registry_import.h"
#include "win32_test_support.h"

namespace drellow::test {
namespace {

const std::string kCaption(ConfigForm.caption);
const std::string kStore(StoreKeyPath);

int Scale(int pixels) {
  static const int dpi = [] {
    const HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value;
  }();
  return MulDiv(pixels, dpi, 96);
}

// WM_GETTEXT itself: GetWindowText does not ask another process's controls.
std::string TextOf(HWND window) {
  char buffer[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  return buffer;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

const char* ClassFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return "Static";
    case ControlKind::TrackBar:
      return "msctls_trackbar32";
    case ControlKind::ComboBox:
    case ControlKind::ColourList:
      return "ComboBox";
    case ControlKind::Edit:
      return "Edit";
    default:
      return "Button";
  }
}

// The window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window) {
  RECT place;
  GetWindowRect(window, &place);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

POINT ScreenPoint(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

// Under Wine the cursor position follows the X pointer: a position left alone for 100 ms is read
// back from X, and the X pointer is warped only after the move is queued. A button pressed before
// the pointer has followed lands where the cursor used to be, so the move must settle first.
bool MoveCursorTo(POINT at) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = (at.x * 65536 + width / 2) / width;
  move.mi.dy = (at.y * 65536 + height / 2) / height;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SendInput(1, &move, sizeof(INPUT));
    PumpFor(150);
    POINT now{};
    if (GetCursorPos(&now) && now.x == at.x && now.y == at.y) return true;
  }
  return false;
}

bool ClickAt(POINT at) {
  if (!MoveCursorTo(at)) return false;
  INPUT input[2] = {};
  for (INPUT& one : input) one.type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, input, sizeof(INPUT)) == 2;
}

// The screen as a 24-bit bottom-up BMP file, for a person to look at.
void SaveScreenshot(const std::string& name) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  const std::string path = ScreenshotFolder() + "\\" + name;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    std::fwrite(bits, size, 1, out);
    std::fclose(out);
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// The store as the registry holds it, read directly.
class StoredValues {
 public:
  StoredValues() {
    opened_ = RegOpenKeyExA(HKEY_CURRENT_USER, kStore.c_str(), 0, KEY_READ, &key_) == 0;
  }
  ~StoredValues() {
    if (opened_) RegCloseKey(key_);
  }
  StoredValues(const StoredValues&) = delete;
  StoredValues& operator=(const StoredValues&) = delete;

  bool Exists() const { return opened_; }
  DWORD Count() const {
    DWORD count = 0;
    if (opened_) {
      RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                       nullptr, nullptr, nullptr);
    }
    return count;
  }
  std::optional<std::int32_t> Dword(const std::string& name) const {
    DWORD type = 0;
    std::int32_t value = 0;
    DWORD size = sizeof value;
    if (!opened_ ||
        RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != 0 ||
        type != REG_DWORD || size != 4) {
      return std::nullopt;
    }
    return value;
  }
  std::optional<std::string> Sz(const std::string& name) const {
    DWORD type = 0;
    char text[512] = {};
    DWORD size = sizeof text;
    if (!opened_ ||
        RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text),
                         &size) != 0 ||
        type != REG_SZ) {
      return std::nullopt;
    }
    // Written with its terminating zero.
    if (size == 0 || text[size - 1] != '\0') return std::nullopt;
    return std::string(text);
  }

 private:
  HKEY key_ = nullptr;
  bool opened_ = false;
};

// What the dialog's controls show: each stored value's control, by value name.
struct Shown {
  std::map<std::string, std::int32_t> integers;  // track bars and check boxes
  std::map<std::string, std::string> texts;      // the edit and the font list
  std::string sizeLabel;
};

// A running Drellow.scr and its configuration dialog, with the controls found where the form
// description places them.
class ConfigDialog {
 public:
  explicit ConfigDialog(const std::string& arguments, const std::string& program = ScreenSaverPath(),
                        const std::string& directory = "")
      : process_(program, arguments, directory) {
    if (!process_.Started()) return;
    WaitFor(
        [&] {
          window_ = FindWindowTitled(kCaption);
          return window_ != nullptr && IsWindowVisible(window_);
        },
        20000);
    if (!window_) return;
    WaitFor([&] { return Focus() != nullptr; }, 3000);
    FindControls();
  }
  ~ConfigDialog() {
    if (window_ && Running()) {
      PostMessageA(window_, WM_CLOSE, 0, 0);
      Ended(5000);
    }
  }
  ConfigDialog(const ConfigDialog&) = delete;
  ConfigDialog& operator=(const ConfigDialog&) = delete;

  HWND Window() const { return window_; }
  HWND operator[](std::string_view name) const {
    const auto found = controls_.find(std::string(name));
    return found == controls_.end() ? nullptr : found->second;
  }
  bool Running() { return process_.Started() && !process_.WaitExit(0); }
  bool Ended(int milliseconds = 10000) {
    return WaitFor([&] { return process_.WaitExit(0); }, milliseconds);
  }
  DWORD ExitCode() const { return process_.ExitCode(); }

  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info)) return nullptr;
    return info.hwndFocus;
  }
  std::string FocusName() const {
    const HWND focus = Focus();
    for (const auto& [name, control] : controls_) {
      if (control == focus) return name;
    }
    return "(not a control)";
  }

  // A key pressed on the focused control, as the keyboard delivers it to the dialog's thread.
  void Press(WORD key) const {
    const HWND focus = Focus();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(focus, WM_KEYDOWN, key, 1 | scan);
    PostMessageA(focus, WM_KEYUP, key, 1 | scan | (LPARAM{3} << 30));
  }

  // The user's moves, as the controls report them to their parent.
  void MoveTrackBar(std::string_view name, int position) const {
    const HWND bar = (*this)[name];
    SendMessageA(bar, TBM_SETPOS, TRUE, position);
    SendMessageA(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(bar));
  }
  void Click(std::string_view name) const { SendMessageA((*this)[name], BM_CLICK, 0, 0); }
  bool PickFont(const std::string& face) const {
    const HWND list = (*this)["ComboBoxFonts"];
    const LRESULT index = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(face.c_str()));
    if (index == CB_ERR) return false;
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    return true;
  }
  void PressButton(std::string_view name) const { PostMessageA((*this)[name], BM_CLICK, 0, 0); }

  bool Checked(std::string_view name) const {
    return SendMessageA((*this)[name], BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  int Position(std::string_view name) const {
    return static_cast<int>(SendMessageA((*this)[name], TBM_GETPOS, 0, 0));
  }
  bool CustomControlsEnabled() const {
    int enabled = 0;
    for (const char* name : {"TextCustom", "TrackBarOften", "TrackBarSubtle", "Label4", "Label5",
                             "Label18", "Label6"}) {
      enabled += IsWindowEnabled((*this)[name]) ? 1 : 0;
    }
    EXPECT_TRUE(enabled == 0 || enabled == 7) << enabled << " of the custom controls enabled";
    return enabled == 7;
  }

  Shown Show() const {
    Shown shown;
    for (std::size_t i = 1; i < StoreValueNames.size(); ++i) {
      const std::string name(StoreValueNames[i]);
      const ControlRow* control = FormControlFor(name);
      switch (control->kind) {
        case ControlKind::TrackBar:
          shown.integers[name] = Position(control->name);
          break;
        case ControlKind::CheckBox:
          shown.integers[name] = Checked(control->name) ? 1 : 0;
          break;
        default:
          shown.texts[name] = TextOf((*this)[control->name]);
          break;
      }
    }
    shown.sizeLabel = TextOf((*this)["LabelFontSize"]);
    return shown;
  }

 private:
  // Each control of the form description: a window of its kind's class, a child of its parent's
  // window, at the place the description gives (the right edge for right-aligned labels, which
  // may grow to the left to fit their text).
  void FindControls() {
    std::vector<HWND> all;
    EnumChildWindows(
        window_,
        [](HWND child, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    for (const ControlRow& entry : ConfigFormControls()) {
      const HWND parent = entry.parent.empty() ? window_ : (*this)[entry.parent];
      if (!parent) continue;
      const bool byRight = entry.kind == ControlKind::Label && entry.Has(control_flag::RightAligned);
      for (HWND candidate : all) {
        if (GetParent(candidate) != parent ||
            lstrcmpiA(ClassOf(candidate).c_str(), ClassFor(entry.kind)) != 0) {
          continue;
        }
        const RECT place = PlaceInParent(candidate);
        const bool placed =
            place.top == Scale(entry.top) && (byRight ? place.right == Scale(entry.left + entry.width)
                                                     : place.left == Scale(entry.left));
        if (placed) {
          controls_[std::string(entry.name)] = candidate;
          break;
        }
      }
    }
  }

  ChildProcess process_;
  HWND window_ = nullptr;
  std::map<std::string, HWND> controls_;
};

// A top-level window of the test's own, brought to the front before the saver starts.
class FrontWindow {
 public:
  FrontWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DrellowE2EFront";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "DrellowE2EFront", "Drellow e2e front window",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(window_);
    WaitFor([&] { return GetForegroundWindow() == window_; }, 3000);
  }
  ~FrontWindow() {
    DestroyWindow(window_);
    UnregisterClassA("DrellowE2EFront", GetModuleHandleA(nullptr));
  }
  FrontWindow(const FrontWindow&) = delete;
  FrontWindow& operator=(const FrontWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Every test starts without a settings store and leaves none behind.
class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DeleteKeyTree(kStore)); }
  void TearDown() override { EXPECT_TRUE(DeleteKeyTree(kStore)); }

  static void Import(const std::string& fixture) {
    MemoryRegistry registry;
    ASSERT_TRUE(registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + fixture));
    ASSERT_TRUE(ImportKey(registry, kStore, kStore));
  }
  static void SetText(const std::string& name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kStore.c_str(), 0, KEY_SET_VALUE, &key), 0);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }

  // The store holds all 23 values and the three beyond them, FirstUse 0 first, and each as the
  // dialog showed it.
  static void ExpectStored(const Shown& shown) {
    const StoredValues stored;
    ASSERT_TRUE(stored.Exists());
    EXPECT_EQ(stored.Count(), StoreValueNames.size() + ExtraValueNames.size());
    EXPECT_EQ(stored.Dword("FirstUse"), 0);
    for (const auto& [name, value] : shown.integers) EXPECT_EQ(stored.Dword(name), value) << name;
    for (const auto& [name, text] : shown.texts) EXPECT_EQ(stored.Sz(name), text) << name;
  }
};

TEST_F(ConfigDialogTest, OpensWithEveryControlOfTheFormInPlaceShowingTheDefaults) {
  ConfigDialog dialog("");
  ASSERT_NE(dialog.Window(), nullptr);
  PumpFor(500);
  SaveScreenshot("config-dialog.bmp");

  // A fixed dialog frame with a close box and nothing to resize, minimise or maximise it.
  const LONG style = GetWindowLongA(dialog.Window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(GetWindow(dialog.Window(), GW_OWNER), nullptr);
  RECT client;
  GetClientRect(dialog.Window(), &client);
  EXPECT_EQ(client.right, Scale(ConfigForm.clientWidth));
  EXPECT_EQ(client.bottom, Scale(ConfigForm.clientHeight));
  RECT frame;
  GetWindowRect(dialog.Window(), &frame);
  EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1) << "centred";
  EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1) << "centred";

  for (const ControlRow& entry : ConfigFormControls()) {
    SCOPED_TRACE(std::string(entry.name));
    const HWND control = dialog[entry.name];
    ASSERT_NE(control, nullptr) << "not found in its place";
    const RECT place = PlaceInParent(control);
    if (entry.kind == ControlKind::Label) {
      EXPECT_GE(place.right - place.left, Scale(entry.width));
    } else {
      EXPECT_EQ(place.right - place.left, Scale(entry.width));
      if (entry.kind != ControlKind::ComboBox && entry.kind != ControlKind::ColourList) {
        EXPECT_EQ(place.bottom - place.top, Scale(entry.height));
      }
    }
    if (entry.Has(control_flag::Link)) {
      EXPECT_EQ(TextOf(control), DRELLOW_HOMEPAGE);
    } else if (entry.kind == ControlKind::Button || entry.kind == ControlKind::GroupBox ||
               entry.kind == ControlKind::CheckBox || entry.kind == ControlKind::RadioButton ||
               (entry.kind == ControlKind::Label && entry.name != "LabelFontSize")) {
      EXPECT_EQ(TextOf(control), entry.caption);
    }
    if (entry.kind == ControlKind::TrackBar) {
      EXPECT_EQ(SendMessageA(control, TBM_GETRANGEMIN, 0, 0), 0);
      EXPECT_EQ(SendMessageA(control, TBM_GETRANGEMAX, 0, 0), entry.rangeMax);
      EXPECT_EQ(SendMessageA(control, TBM_GETLINESIZE, 0, 0), 1);
      EXPECT_EQ(SendMessageA(control, TBM_GETPAGESIZE, 0, 0), 1);
      const LONG barStyle = GetWindowLongA(control, GWL_STYLE);
      EXPECT_EQ(barStyle & (TBS_VERT | TBS_AUTOTICKS | TBS_BOTH | TBS_NOTICKS | TBS_TOP),
                TBS_AUTOTICKS | TBS_BOTTOM);
    }
  }
  EXPECT_EQ(GetWindowLongA(dialog["butOK"], GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetDlgCtrlID(dialog["butOK"]), IDOK);
  EXPECT_EQ(GetDlgCtrlID(dialog["butCancel"]), IDCANCEL);
  const LONG listStyle = GetWindowLongA(dialog["ComboBoxFonts"], GWL_STYLE);
  EXPECT_EQ(listStyle & (CBS_DROPDOWNLIST | CBS_SORT), CBS_DROPDOWNLIST | CBS_SORT);
  EXPECT_GT(SendMessageA(dialog["ComboBoxFonts"], CB_GETCOUNT, 0, 0), 1);

  // The dialog's defaults, shown by the real controls.
  const Shown shown = dialog.Show();
  const std::map<std::string, std::int32_t> defaults = {
      {"Speed", 1},      {"Tracers", 2},      {"Erasers", 2},     {"Density", 4},  {"Scrolling", 2},
      {"Shocks", 2},     {"CustomSubtle", 9}, {"CustomOften", 3}, {"CellSize", 3}, {"FontBold", 1},
      {"FontMirror", 1}, {"FontFlash", 1},    {"TextA1", 1},      {"TextA2", 1},   {"TextA3", 0},
      {"TextA4", 0},     {"TextA5", 0},       {"TextA6", 0},      {"TextA7", 0},   {"Idle", 1}};
  EXPECT_EQ(shown.integers, defaults);
  EXPECT_EQ(shown.sizeLabel, "24");
  EXPECT_EQ(shown.texts.at("CustomText"), "ZENTHA");
  EXPECT_EQ(shown.texts.at("FontName"), "Courier New");
  EXPECT_FALSE(dialog.CustomControlsEnabled());
  EXPECT_EQ(dialog.FocusName(), "butOK");

  dialog.PressButton("butCancel");
  ASSERT_TRUE(dialog.Ended());
  EXPECT_EQ(dialog.ExitCode(), 0u);
  EXPECT_FALSE(StoredValues().Exists());
}

TEST_F(ConfigDialogTest, OkStoresWhatTheDialogShowsAndTheNextEngineUsesIt) {
  Shown shown;
  {
    ConfigDialog dialog("");
    ASSERT_NE(dialog.Window(), nullptr);
    dialog.Click("CheckBoxA7");
    dialog.MoveTrackBar("TrackBarPriority", 3);
    dialog.MoveTrackBar("TrackBarTracers", 4);
    dialog.MoveTrackBar("TrackBarErasers", 0);
    dialog.MoveTrackBar("TrackBarDensity", 9);
    dialog.MoveTrackBar("TrackBarScroll", 5);
    dialog.MoveTrackBar("TrackBarShocks", 1);
    dialog.MoveTrackBar("TrackBarOften", 7);
    dialog.MoveTrackBar("TrackBarSubtle", 2);
    dialog.MoveTrackBar("TrackBarSize", 6);
    for (const char* box : {"CheckBoxA3", "CheckBoxA6", "CheckBoxBold", "CheckBoxFlash",
                            "CheckBoxA1", "CheckBoxProcIdle"}) {
      dialog.Click(box);
    }
    ASSERT_TRUE(dialog.PickFont("Arial"));
    SendMessageA(dialog["TextCustom"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>("NEO 42"));

    shown = dialog.Show();
    EXPECT_EQ(shown.sizeLabel, "72");
    EXPECT_EQ(shown.texts.at("FontName"), "Arial");
    EXPECT_EQ(shown.integers.at("TextA7"), 1);
    EXPECT_FALSE(StoredValues().Exists()) << "nothing is stored before OK";

    dialog.PressButton("butOK");
    ASSERT_TRUE(dialog.Ended());
    EXPECT_EQ(dialog.ExitCode(), 0u);
  }
  ExpectStored(shown);
  const StoredValues stored;
  EXPECT_EQ(stored.Dword("Speed"), 3);
  EXPECT_EQ(stored.Sz("CustomText"), "NEO 42");

  // The next engine reads exactly these.
  GdiBitmap surface(64, 64);
  Win32RegistryKey store;
  TSaverThread engine(Win32EnginePlatform::Instance(), &surface, Rect{0, 0, 64, 64},
                      EngineDisplay{1024, 768}, store);
  EXPECT_FALSE(engine.FirstUse);
  EXPECT_EQ(engine.FrameDelay, PaceTable[3]);
  EXPECT_EQ(engine.Tracers, 4);
  EXPECT_EQ(engine.Erasers, 0);
  EXPECT_EQ(engine.Density, 9);
  EXPECT_EQ(engine.Scrolling, 5);
  EXPECT_EQ(engine.Shocks, 1);
  EXPECT_EQ(engine.CustomOften, 7);
  EXPECT_EQ(engine.CustomSubtle, 2);
  EXPECT_EQ(engine.CellSize, 72);
  EXPECT_EQ(engine.CustomText, "NEO 42");
  EXPECT_EQ(engine.FontName, "Arial");
  EXPECT_FALSE(engine.FontBold);
  EXPECT_TRUE(engine.Mirror);
  EXPECT_FALSE(engine.FontFlash);
  EXPECT_FALSE(engine.TextA1);
  EXPECT_TRUE(engine.TextA2);
  EXPECT_TRUE(engine.TextA3);
  EXPECT_FALSE(engine.TextA4);
  EXPECT_FALSE(engine.TextA5);
  EXPECT_TRUE(engine.TextA6);
  EXPECT_TRUE(engine.TextA7);
  EXPECT_FALSE(engine.Idle);
  EXPECT_EQ(engine.Priority(), ThreadPriority::Normal);
}

TEST_F(ConfigDialogTest, CancelEscAndTheCloseBoxWriteNothingWhileEnterWritesEverything) {
  struct Case {
    const char* way;
    std::function<void(ConfigDialog&)> close;
    bool writes;
  };
  const Case cases[] = {
      {"Cancel", [](ConfigDialog& d) { d.PressButton("butCancel"); }, false},
      {"Esc", [](ConfigDialog& d) { d.Press(VK_ESCAPE); }, false},
      {"close box", [](ConfigDialog& d) { PostMessageA(d.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); },
       false},
      {"Enter", [](ConfigDialog& d) { d.Press(VK_RETURN); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    ASSERT_TRUE(DeleteKeyTree(kStore));
    ConfigDialog dialog("");
    ASSERT_NE(dialog.Window(), nullptr);
    dialog.Click("CheckBoxA4");
    dialog.MoveTrackBar("TrackBarDensity", 8);
    // Back on the default button, where Enter and Esc are pressed.
    SendMessageA(dialog.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dialog["butOK"]), TRUE);
    WaitFor([&] { return dialog.Focus() == dialog["butOK"]; }, 2000);
    const Shown shown = dialog.Show();
    c.close(dialog);
    ASSERT_TRUE(dialog.Ended());
    EXPECT_EQ(dialog.ExitCode(), 0u);
    if (c.writes) {
      ExpectStored(shown);
      EXPECT_EQ(StoredValues().Dword("TextA4"), 1);
    } else {
      EXPECT_FALSE(StoredValues().Exists());
    }
  }
}

TEST_F(ConfigDialogTest, TabFollowsTheFormsOrderAndTheSizeLabelFollowsArrowKeys) {
  Import("configured.reg");  // TextA7 on: the custom controls take part in the tab order
  ConfigDialog dialog("");
  ASSERT_NE(dialog.Window(), nullptr);
  ASSERT_TRUE(dialog.CustomControlsEnabled());

  const std::vector<std::string> tabOrder = {"butOK",
                                             "butCancel",
                                             "TrackBarPriority",
                                             "CheckBoxProcIdle",
                                             "CheckBoxMirror",
                                             "ComboBoxFonts",
                                             "TrackBarSize",
                                             "CheckBoxBold",
                                             "CheckBoxA1",
                                             "CheckBoxA2",
                                             "CheckBoxA7",
                                             "CheckBoxA3",
                                             "CheckBoxA5",
                                             "CheckBoxA6",
                                             "CheckBoxA4",
                                             "TrackBarOften",
                                             "TextCustom",
                                             "TrackBarSubtle",
                                             "CheckBoxFlash",
                                             "TrackBarTracers",
                                             "TrackBarErasers",
                                             "TrackBarDensity",
                                             "TrackBarScroll",
                                             "TrackBarShocks",
                                             "ComboBoxColour",
                                             "butColour",
                                             "PaintBoxColour",
                                             "CheckBoxA8",
                                             "RadioEvery",
                                             "TrackBarGlow",
                                             "CheckBoxClock",
                                             "butOK"};
  std::vector<std::string> visited = {dialog.FocusName()};
  while (visited.size() < tabOrder.size()) {
    const HWND before = dialog.Focus();
    dialog.Press(VK_TAB);
    WaitFor([&] { return dialog.Focus() != before; }, 2000);
    visited.push_back(dialog.FocusName());
  }
  EXPECT_EQ(visited, tabOrder);

  // Keys on the focused size bar move it as a user does; the label follows at once.
  while (dialog.FocusName() != "TrackBarSize" && visited.size() < 2 * tabOrder.size()) {
    const HWND before = dialog.Focus();
    dialog.Press(VK_TAB);
    WaitFor([&] { return dialog.Focus() != before; }, 2000);
    visited.push_back(dialog.FocusName());
  }
  ASSERT_EQ(dialog.FocusName(), "TrackBarSize");
  const HWND label = dialog["LabelFontSize"];
  EXPECT_EQ(TextOf(label), "16");
  dialog.Press(VK_HOME);
  EXPECT_TRUE(WaitFor([&] { return TextOf(label) == "8"; }, 2000)) << TextOf(label);
  for (const char* expected : {"12", "16", "24", "36", "48", "72", "90"}) {
    dialog.Press(VK_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return TextOf(label) == expected; }, 2000))
        << "expected " << expected << ", shows " << TextOf(label);
  }
  dialog.Press(VK_RIGHT);
  PumpFor(200);
  EXPECT_EQ(TextOf(label), "90") << "the bar ends at 7";
  dialog.Press(VK_LEFT);
  EXPECT_TRUE(WaitFor([&] { return TextOf(label) == "72"; }, 2000));
  EXPECT_EQ(dialog.Position("TrackBarSize"), 6);

  dialog.PressButton("butCancel");
  ASSERT_TRUE(dialog.Ended());
}

// How many pixels of a window on screen have each of some colours (0x00BBGGRR).
std::vector<int> PixelsOf(HWND window, const std::vector<std::uint32_t>& colours) {
  RECT area;
  GetWindowRect(window, &area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<int> counts(colours.size());
  const HDC screen = GetDC(nullptr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF pixel = GetPixel(screen, area.left + x, area.top + y);
      for (std::size_t i = 0; i < colours.size(); ++i) counts[i] += pixel == colours[i] ? 1 : 0;
    }
  }
  ReleaseDC(nullptr, screen);
  return counts;
}

// A visible top-level window that `owner` owns, or null.
HWND OwnedWindow(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The swatch shows each shade of the colour in a good part of its box.
void ExpectSwatchOf(const ConfigDialog& dialog, std::uint32_t colour) {
  const Palette p = PaletteOf(colour);
  const HWND swatch = dialog["PaintBoxColour"];
  InvalidateRect(swatch, nullptr, FALSE);
  std::vector<int> counts;
  WaitFor(
      [&] {
        counts = PixelsOf(swatch, {p.Faded, p.Trail, p.HeadDim, p.HeadBright});
        return std::all_of(counts.begin(), counts.end(), [](int n) { return n > 100; });
      },
      3000);
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_GT(counts[i], 100) << "shade " << i;
}

// The fourth box: the colour list and its swatch, the katakana check box, the monitor buttons,
// the glow's bar and the time's box. A store of the 23 alone opens as it always did; OK then writes the values after
// them.
TEST_F(ConfigDialogTest, TheLookBoxShowsTheColourAtOnceAndOkStoresItsValues) {
  Import("configured.reg");
  constexpr std::uint32_t Amber = 0x00BFFF;
  Shown shown;
  {
    ConfigDialog dialog("");
    ASSERT_NE(dialog.Window(), nullptr);
    const HWND list = dialog["ComboBoxColour"];
    EXPECT_EQ(TextOf(list), "Green");
    EXPECT_FALSE(dialog.Checked("CheckBoxA8"));
    EXPECT_TRUE(dialog.Checked("RadioEvery"));
    EXPECT_FALSE(dialog.Checked("RadioMain"));
    EXPECT_FALSE(dialog.Checked("CheckBoxClock"));
    ExpectSwatchOf(dialog, defaults::FontColour);

    const LRESULT amber = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>("Amber"));
    ASSERT_NE(amber, CB_ERR);
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(amber), 0);
    SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    ExpectSwatchOf(dialog, Amber);
    SaveScreenshot("config-dialog-amber.bmp");

    // The colour picker opens from the dialog; cancelled, it leaves the colour as it was.
    dialog.PressButton("butColour");
    HWND picker = nullptr;
    WaitFor(
        [&] {
          picker = OwnedWindow(dialog.Window());
          return picker != nullptr;
        },
        5000);
    ASSERT_NE(picker, nullptr) << "the system's colour picker";
    PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(picker); }, 3000));
    EXPECT_EQ(TextOf(list), "Amber");

    dialog.Click("CheckBoxA8");
    // Tab reaches the checked button of the two; an arrow key moves the choice to the other.
    SendMessageA(dialog.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dialog["RadioEvery"]),
                 TRUE);
    WaitFor([&] { return dialog.FocusName() == "RadioEvery"; }, 2000);
    dialog.Press(VK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return dialog.FocusName() == "RadioMain"; }, 2000));
    EXPECT_TRUE(WaitFor([&] { return dialog.Checked("RadioMain"); }, 2000));
    EXPECT_FALSE(dialog.Checked("RadioEvery")) << "one choice of monitors";
    EXPECT_EQ(dialog.Position("TrackBarGlow"), 0) << "no glow";
    dialog.Press(VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return dialog.FocusName() == "TrackBarGlow"; }, 2000));
    for (int i = 0; i < 3; ++i) dialog.Press(VK_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return dialog.Position("TrackBarGlow") == 2; }, 2000))
        << "the bar ends at Strong";
    dialog.Click("CheckBoxClock");
    EXPECT_TRUE(dialog.Checked("CheckBoxClock"));
    SaveScreenshot("config-dialog-look.bmp");
    shown = dialog.Show();
    dialog.PressButton("butOK");
    ASSERT_TRUE(dialog.Ended());
  }
  ExpectStored(shown);
  const StoredValues stored;
  EXPECT_EQ(stored.Dword("FontColour"), static_cast<std::int32_t>(Amber));
  EXPECT_EQ(stored.Dword("TextA8"), 1);
  EXPECT_EQ(stored.Dword("Monitors"), 1);
  EXPECT_EQ(stored.Dword("Glow"), 2);
  EXPECT_EQ(stored.Dword("Clock"), 1);

  ConfigDialog again("");
  ASSERT_NE(again.Window(), nullptr);
  EXPECT_EQ(TextOf(again["ComboBoxColour"]), "Amber");
  EXPECT_TRUE(again.Checked("CheckBoxA8"));
  EXPECT_TRUE(again.Checked("RadioMain"));
  EXPECT_TRUE(again.Checked("CheckBoxClock"));
  EXPECT_FALSE(again.Checked("RadioEvery"));
  EXPECT_EQ(again.Position("TrackBarGlow"), 2);
  again.PressButton("butCancel");
  ASSERT_TRUE(again.Ended());
}

TEST_F(ConfigDialogTest, AClickOnTheCustomGroupEnablesItsControlsAndOneOnItsCheckBoxDisables) {
  ConfigDialog dialog("");
  ASSERT_NE(dialog.Window(), nullptr);
  ASSERT_FALSE(dialog.Checked("CheckBoxA7"));
  ASSERT_FALSE(dialog.CustomControlsEnabled());
  SetForegroundWindow(dialog.Window());
  WaitFor([&] { return GetForegroundWindow() == dialog.Window(); }, 2000);

  // An empty spot inside the group box, below its labels.
  const POINT inGroup = ScreenPoint(dialog["GroupBoxCustom"], Scale(140), Scale(110));
  ASSERT_TRUE(ClickAt(inGroup)) << "the cursor never reached the group";
  EXPECT_TRUE(WaitFor([&] { return dialog.Checked("CheckBoxA7"); }, 3000));
  EXPECT_TRUE(dialog.CustomControlsEnabled());
  ASSERT_TRUE(ClickAt(inGroup));
  PumpFor(300);
  EXPECT_TRUE(dialog.Checked("CheckBoxA7")) << "a click on the group never turns it off";

  // The part of the check box that lies over the group box's corner: the check box is on top.
  const POINT onCheckBox = ScreenPoint(dialog["GroupBox2"], Scale(40), Scale(181));
  EXPECT_EQ(WindowFromPoint(onCheckBox), dialog["CheckBoxA7"]);
  ASSERT_TRUE(ClickAt(onCheckBox)) << "the cursor never reached the check box";
  EXPECT_TRUE(WaitFor([&] { return !dialog.Checked("CheckBoxA7"); }, 3000));
  EXPECT_FALSE(dialog.CustomControlsEnabled());

  dialog.PressButton("butCancel");
  ASSERT_TRUE(dialog.Ended());
  EXPECT_FALSE(StoredValues().Exists());
}

// Takes a face's Wine font replacement away while it lives, as on a Windows without that face:
// processes started meanwhile do without it.
class WithoutFontReplacement {
 public:
  explicit WithoutFontReplacement(const char* face) : face_(face) {
    char value[256] = {};
    DWORD size = sizeof value;
    had_ = RegGetValueA(HKEY_CURRENT_USER, kReplacements, face_, RRF_RT_REG_SZ, nullptr, value,
                        &size) == ERROR_SUCCESS;
    value_ = value;
    if (had_) RegDeleteKeyValueA(HKEY_CURRENT_USER, kReplacements, face_);
  }
  ~WithoutFontReplacement() {
    if (!had_) return;
    RegSetKeyValueA(HKEY_CURRENT_USER, kReplacements, face_, REG_SZ, value_.c_str(),
                    static_cast<DWORD>(value_.size() + 1));
  }
  bool Had() const { return had_; }

 private:
  static constexpr char kReplacements[] = "Software\\Wine\\Fonts\\Replacements";
  const char* face_;
  bool had_ = false;
  std::string value_;
};

// The note in the Look box: empty while the chosen face or the fallback has the half-width
// katakana; without the fallback it says so, and it follows the font list.
TEST_F(ConfigDialogTest, TheKatakanaNoteSaysSoOnlyWhenNoFontHasThem) {
  {
    ConfigDialog dialog("");
    ASSERT_NE(dialog.Window(), nullptr);
    EXPECT_EQ(TextOf(dialog["LabelKatakana"]), "");
  }
  WithoutFontReplacement noFallback("MS Gothic");
  ASSERT_TRUE(noFallback.Had()) << "the test prefix maps MS Gothic";
  ConfigDialog dialog("");
  ASSERT_NE(dialog.Window(), nullptr);
  EXPECT_EQ(TextOf(dialog["LabelKatakana"]), NoKatakanaNote) << "Courier New has none";
  ASSERT_TRUE(dialog.PickFont("IPAGothic"));
  EXPECT_EQ(TextOf(dialog["LabelKatakana"]), "");
  ASSERT_TRUE(dialog.PickFont("Courier New"));
  EXPECT_EQ(TextOf(dialog["LabelKatakana"]), NoKatakanaNote);
  dialog.PressButton("butCancel");
  ASSERT_TRUE(dialog.Ended());
}

TEST_F(ConfigDialogTest, StoredValuesOutsideTheBarsAreShownWithinThemAndWrittenBackSo) {
  struct Case {
    const char* storedFont;
    const char* shownFont;
  };
  for (const Case& c : {Case{"aRIAL", "Arial"}, Case{"No Such Face 123", ""}}) {
    SCOPED_TRACE(c.storedFont);
    ASSERT_TRUE(DeleteKeyTree(kStore));
    Import("out-of-range.reg");
    SetText("FontName", c.storedFont);
    Shown shown;
    {
      ConfigDialog dialog("");
      ASSERT_NE(dialog.Window(), nullptr);
      shown = dialog.Show();
      dialog.PressButton("butOK");
      ASSERT_TRUE(dialog.Ended());
    }
    const std::map<std::string, std::int32_t> bars = {
        {"Speed", 3},  {"Tracers", 0},      {"Erasers", 5},     {"Density", 9}, {"Scrolling", 5},
        {"Shocks", 5}, {"CustomSubtle", 9}, {"CustomOften", 3}, {"CellSize", 7}};
    for (const auto& [name, position] : bars) EXPECT_EQ(shown.integers.at(name), position) << name;
    EXPECT_EQ(shown.sizeLabel, "90");
    EXPECT_EQ(shown.texts.at("FontName"), c.shownFont);
    ExpectStored(shown);
  }
}

TEST_F(ConfigDialogTest, WithSlashCTheFrontWindowOwnsTheDialogAndIsDisabledUntilItCloses) {
  struct Case {
    const char* arguments;
    const char* button;  // null: the close box
  };
  for (const Case& c : {Case{"/c", "butOK"}, Case{"/c:123", "butCancel"}, Case{"/C", nullptr}}) {
    SCOPED_TRACE(std::string(c.arguments) + " closed by " + (c.button ? c.button : "close box"));
    FrontWindow front;
    ASSERT_EQ(GetForegroundWindow(), front.Handle());
    ConfigDialog dialog(c.arguments);
    ASSERT_NE(dialog.Window(), nullptr);
    EXPECT_EQ(GetWindow(dialog.Window(), GW_OWNER), front.Handle());
    EXPECT_FALSE(IsWindowEnabled(front.Handle()));

    if (c.button) {
      dialog.PressButton(c.button);
    } else {
      PostMessageA(dialog.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    ASSERT_TRUE(dialog.Ended());
    EXPECT_TRUE(IsWindowEnabled(front.Handle()));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == front.Handle(); }, 3000));
    ASSERT_TRUE(DeleteKeyTree(kStore));
  }
}

TEST_F(ConfigDialogTest, WithoutArgumentsNoWindowIsDisabled) {
  FrontWindow front;
  ConfigDialog dialog("");
  ASSERT_NE(dialog.Window(), nullptr);
  EXPECT_EQ(GetWindow(dialog.Window(), GW_OWNER), nullptr);
  PumpFor(300);
  EXPECT_TRUE(IsWindowEnabled(front.Handle()));
  dialog.PressButton("butCancel");
  ASSERT_TRUE(dialog.Ended());
  EXPECT_TRUE(IsWindowEnabled(front.Handle()));
}

// The link must start the Windows directory's explorer, never one that the search path finds
// first: beside the screen saver (which may sit in any folder) or in the current folder.
TEST_F(ConfigDialogTest, TheLinkNeverRunsAnExplorerBesideTheSaverOrInTheCurrentFolder) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string root = std::string(temp) + "drellow-planted";
  const std::string saverFolder = root + "\\saver";
  const std::string currentFolder = root + "\\current";
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA(saverFolder.c_str(), nullptr);
  CreateDirectoryA(currentFolder.c_str(), nullptr);
  const std::string saver = saverFolder + "\\Drellow.scr";
  ASSERT_TRUE(CopyFileA(ScreenSaverPath().c_str(), saver.c_str(), FALSE));
  const std::string planted = SiblingProgram("drellow_planted_explorer.exe");
  for (const std::string& folder : {saverFolder, currentFolder}) {
    ASSERT_TRUE(CopyFileA(planted.c_str(), (folder + "\\explorer.exe").c_str(), FALSE));
    DeleteFileA((folder + "\\explorer.exe.ran").c_str());
  }

  {
    ConfigDialog dialog("/c", saver, currentFolder);
    ASSERT_NE(dialog.Window(), nullptr);
    const HWND link = dialog["Label2"];
    ASSERT_NE(link, nullptr);
    PostMessageA(GetParent(link), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(link), STN_CLICKED),
                 reinterpret_cast<LPARAM>(link));
    // Long enough for a started program to have written its mark.
    PumpFor(3000);
    EXPECT_TRUE(dialog.Running()) << "the link leaves the dialog open";
  }
  for (const std::string& folder : {saverFolder, currentFolder}) {
    EXPECT_EQ(GetFileAttributesA((folder + "\\explorer.exe.ran").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the explorer.exe planted in " << folder << " ran";
  }
  for (const std::string& folder : {saverFolder, currentFolder}) {
    DeleteFileA((folder + "\\explorer.exe").c_str());
    DeleteFileA((folder + "\\explorer.exe.ran").c_str());
  }
  DeleteFileA(saver.c_str());
  for (const std::string& folder : {saverFolder, currentFolder, root}) {
    RemoveDirectoryA(folder.c_str());
  }
}

}  // namespace
}  // namespace drellow::test
