#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wtsapi32.h>

#include "config/memory_registry.h"
#include "engine/saver_basics.h"
#include "engine/saver_thread.h"
#include "password_double.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/monitors.h"
#include "session_teardown.h"
#include "win32_test_support.h"
#include "windows/saver_session.h"

namespace drellow {
namespace {

// Counts its frames and draws nothing: the form's behaviour does not depend on what is drawn.
class QuietEngine : public TSaverBasics {
 public:
  QuietEngine(DrawingSurface* canvas, const Rect& area, std::atomic<int>& frames)
      : TSaverBasics(Win32EnginePlatform::Instance(), canvas, area), frames_(frames) {
    FrameDelay = 5;
  }
  void DoFrame() override { ++frames_; }

 private:
  std::atomic<int>& frames_;
};

class FullScreenForm : public testing::Test {
 protected:
  void SetUp() override {
    Win32EnginePlatform::Instance();
    // A fresh prefix has no password setting; make sure of it for the tests that need none.
    desktop_.Remove();
    baseline_ = test::CursorCount();
    saver_ = std::make_unique<SaverSession>(
        [this](DrawingSurface* canvas, const Rect& area, const EngineDisplay& display) {
          areas_.push_back(area);
          displays_.push_back(display);
          canvases_.push_back(canvas);
          engines_.push_back(TSaverBasics::Launch<QuietEngine>(canvas, area, frames_));
          return engines_.back();
        });
  }

  void TearDown() override {
    test::EndSession(saver_, engines_);
    EXPECT_EQ(test::CursorCount(), baseline_) << "the test left the cursor hidden or shown";
  }

  // Starts the engine as the first show does, but leaves the window unmapped: the handlers do not
  // depend on it, and Wine takes seconds to unmap a full-screen window where no window manager
  // runs.
  void StartRunning() {
    saver_->Primary().FormShow();
    test::PumpFor(30);
    ASSERT_EQ(engines_.size(), 1u);
    test::SetScreenSaverRunning(true);
  }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(saver_->Primary().Handle(), message, wParam, lParam);
  }

  bool EngineStopped() const { return !engines_.empty() && !saver_->Primary().Engine; }
  int CursorRelative() const { return test::CursorCount() - baseline_; }

  test::DesktopPasswordSetting desktop_;
  int baseline_ = 0;
  std::unique_ptr<SaverSession> saver_;
  std::vector<EngineRef> engines_;
  std::vector<Rect> areas_;
  std::vector<EngineDisplay> displays_;
  std::vector<DrawingSurface*> canvases_;
  std::atomic<int> frames_{0};
};

TEST_F(FullScreenForm, IsABorderlessTopmostPopupOverTheScreenWithTheCursorHidden) {
  const HWND window = saver_->Primary().Handle();
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU | WS_CHILD));
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_FALSE(exStyle & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE));
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(window), nullptr);
  EXPECT_TRUE(GetClassLongPtrW(window, GCL_STYLE) & CS_OWNDC);
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Full Screen - Screen Saver Window ");

  EXPECT_EQ(CursorRelative(), -1);
  EXPECT_EQ(saver_->GraceCount, 6);
  EXPECT_FALSE(saver_->Primary().Engine);
  EXPECT_TRUE(engines_.empty()) << "no engine before the form is shown";
  // Only a running engine gives the cursor back on close, and the saver always shows its form.
  StartRunning();
}

TEST_F(FullScreenForm, TheFirstShowStartsOneEngineOnTheWholeScreenAndTakesTheFocus) {
  saver_->Show();
  test::PumpFor(100);
  ASSERT_EQ(engines_.size(), 1u);
  EXPECT_TRUE(saver_->Primary().Engine);
  EXPECT_GT(frames_, 0) << "frames run in the form's message pumping";
  EXPECT_EQ(areas_[0].Left, 0);
  EXPECT_EQ(areas_[0].Top, 0);
  EXPECT_EQ(areas_[0].Right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(areas_[0].Bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NE(canvases_[0], nullptr);
  EXPECT_EQ(GetFocus(), saver_->Primary().Handle());
  EXPECT_TRUE(IsWindowVisible(saver_->Primary().Handle()));

  saver_->Show();
  saver_->Primary().FormShow();
  test::PumpFor(50);
  EXPECT_EQ(engines_.size(), 1u) << "however often the form is shown, one engine";
}

TEST_F(FullScreenForm, NeitherEraseNorPaintDrawsAnything) {
  saver_->Show();
  test::PumpFor(50);
  HDC dc = GetDC(saver_->Primary().Handle());
  EXPECT_EQ(GetPixel(dc, 500, 400), RGB(0, 0, 0)) << "shown black, not in the class colour";
  SetPixel(dc, 10, 10, RGB(0, 0, 0));
  // The class brush is green: default erasing would show it.
  EXPECT_EQ(Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 0);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));

  InvalidateRect(saver_->Primary().Handle(), nullptr, TRUE);
  UpdateWindow(saver_->Primary().Handle());
  RECT update;
  EXPECT_FALSE(GetUpdateRect(saver_->Primary().Handle(), &update, FALSE)) << "WM_PAINT validates";
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));
  ReleaseDC(saver_->Primary().Handle(), dc);
}

// Mouse activity between two timer ticks: moves and releases wear the grace down; at 0 the next
// one requests the close.
struct MouseCase {
  const char* name;
  std::vector<UINT> messages;
  bool closes;
  int graceLeft;  // when still open
};

void PrintTo(const MouseCase& c, std::ostream* os) {
  *os << c.name;
}

class FullScreenMouse : public FullScreenForm, public testing::WithParamInterface<MouseCase> {};

TEST_P(FullScreenMouse, GraceCountDecidesWhenMovementCloses) {
  const MouseCase& c = GetParam();
  StartRunning();
  Send(WM_TIMER, TfrmFullScreen::Timer1Id);  // from a full grace, whatever came before
  for (UINT message : c.messages) {
    if (message == WM_TIMER) {
      Send(WM_TIMER, TfrmFullScreen::Timer1Id);
    } else {
      Send(message, 0, MAKELPARAM(100, 100));
    }
  }
  EXPECT_EQ(saver_->Closed(), c.closes);
  if (c.closes) {
    EXPECT_TRUE(EngineStopped());
    EXPECT_EQ(CursorRelative(), 0);
  } else {
    EXPECT_EQ(saver_->GraceCount, c.graceLeft);
    EXPECT_TRUE(saver_->Primary().Engine);
    EXPECT_EQ(CursorRelative(), -1);
  }
}

constexpr UINT M = WM_MOUSEMOVE;
constexpr UINT U = WM_LBUTTONUP;
constexpr UINT T = WM_TIMER;

INSTANTIATE_TEST_SUITE_P(
    Table, FullScreenMouse,
    testing::Values(
        MouseCase{"OneMove", {M}, false, 5}, MouseCase{"SixMoves", {M, M, M, M, M, M}, false, 0},
        MouseCase{"SevenMoves", {M, M, M, M, M, M, M}, true, 0},
        MouseCase{"SixMovesThenARelease", {M, M, M, M, M, M, U}, true, 0},
        MouseCase{
            "ReleasesCountLikeMoves", {U, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP, M}, false, 1},
        MouseCase{"TheTimerRefillsWhateverTheCount",
                  {M, M, M, M, M, M, T, M, M, M, M, M, M, T, M, M},
                  false,
                  4},
        MouseCase{"ATickAtFullGraceChangesNothing", {T, M, T}, false, 6},
        MouseCase{"SevenAfterARefill", {M, M, M, T, M, M, M, M, M, M, M}, true, 0}),
    [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// Every key press and button press requests the close at once, whatever the grace count; key
// releases and characters do nothing.
struct InputCase {
  UINT message;
  WPARAM wParam;
  bool closes;
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << "message 0x" << std::hex << c.message;
}

class FullScreenInput : public FullScreenForm, public testing::WithParamInterface<InputCase> {};

TEST_P(FullScreenInput, PressesCloseAtOnce) {
  const InputCase& c = GetParam();
  StartRunning();
  Send(WM_MOUSEMOVE);
  const LRESULT result = Send(c.message, c.wParam, MAKELPARAM(100, 100));
  EXPECT_EQ(saver_->Closed(), c.closes);
  EXPECT_EQ(EngineStopped(), c.closes);
  EXPECT_EQ(test::ScreenSaverRunning(), !c.closes);
  EXPECT_EQ(CursorRelative(), c.closes ? 0 : -1);
  // Handled here, not passed on: the default handling of a system key would enter menu mode.
  if (c.message == WM_KEYDOWN || c.message == WM_SYSKEYDOWN) {
    EXPECT_EQ(result, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullScreenInput,
    testing::Values(InputCase{WM_KEYDOWN, VK_SPACE, true}, InputCase{WM_KEYDOWN, VK_SHIFT, true},
                    InputCase{WM_SYSKEYDOWN, VK_MENU, true}, InputCase{WM_SYSKEYDOWN, VK_F10, true},
                    InputCase{WM_LBUTTONDOWN, MK_LBUTTON, true},
                    InputCase{WM_RBUTTONDOWN, MK_RBUTTON, true},
                    InputCase{WM_MBUTTONDOWN, MK_MBUTTON, true},
                    InputCase{WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), true},
                    InputCase{WM_LBUTTONDBLCLK, MK_LBUTTON, true},
                    InputCase{WM_RBUTTONDBLCLK, MK_RBUTTON, true},
                    InputCase{WM_MBUTTONDBLCLK, MK_MBUTTON, true},
                    InputCase{WM_XBUTTONDBLCLK, MAKEWPARAM(0, XBUTTON2), true},
                    InputCase{WM_KEYUP, VK_SPACE, false}, InputCase{WM_SYSKEYUP, VK_MENU, false},
                    InputCase{WM_CHAR, 'a', false}, InputCase{WM_SYSCHAR, 'a', false}));

TEST_F(FullScreenForm, ScreenSaveCommandIsSwallowedAndOtherCommandsReachTheDefault) {
  StartRunning();
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 1);
  // The whole command is compared: a neighbour reaches the default handling, which answers 0.
  // (Not SC_SCREENSAVE + 1: Wine's default handling opens its About box for that one.)
  EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE + 2), 0);
  test::PumpFor(50);
  EXPECT_FALSE(saver_->Closed());
  EXPECT_TRUE(saver_->Primary().Engine);
  EXPECT_TRUE(test::ScreenSaverRunning());
  EXPECT_EQ(CursorRelative(), -1);
  EXPECT_EQ(engines_.size(), 1u);

  // The default handling of SC_CLOSE sends WM_CLOSE, which closes the form.
  Send(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(saver_->Closed());
  EXPECT_TRUE(EngineStopped());
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_EQ(CursorRelative(), 0);
}

TEST_F(FullScreenForm, CloseFromOutsideStopsOnceAndALaterRequestOnlyClosesAgain) {
  StartRunning();
  const EngineRef engine = engines_[0];
  Send(WM_CLOSE);
  EXPECT_TRUE(saver_->Closed());
  EXPECT_TRUE(EngineStopped());
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_EQ(CursorRelative(), 0);
  test::PumpFor(100);
  EXPECT_TRUE(engine.WaitFinished(0)) << "the engine was told to stop";

  // The engine is gone: a key press neither shows the cursor again nor touches the state.
  test::SetScreenSaverRunning(true);
  Send(WM_KEYDOWN, VK_SPACE);
  Send(WM_CLOSE);
  EXPECT_EQ(CursorRelative(), 0);
  EXPECT_TRUE(test::ScreenSaverRunning());
}

// The password check on a close request, with the real registry and a stand-in library.
struct PasswordCase {
  const char* name;
  enum Setting { Missing, Zero, One, Text } setting;
  enum Library { Absent, Accepting, Refusing, NoEntry } library;
  bool asks;
  bool closes;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
  *os << c.name;
}

class FullScreenPassword : public FullScreenForm,
                           public testing::WithParamInterface<PasswordCase> {};

TEST_P(FullScreenPassword, ClosesOrGoesOnWithTheCursorBalanced) {
  const PasswordCase& c = GetParam();
  std::unique_ptr<test::PasswordLibraryDouble> library;
  if (c.library != PasswordCase::Absent) {
    library = std::make_unique<test::PasswordLibraryDouble>(
        c.library == PasswordCase::NoEntry ? test::PasswordLibraryDouble::Kind::NoEntry
                                           : test::PasswordLibraryDouble::Kind::Verifier);
    ASSERT_TRUE(library->Installed());
    library->SetAnswer(c.library == PasswordCase::Accepting);
  } else {
    DeleteFileA(test::PasswordLibraryDouble::InstalledPath().c_str());
  }
  switch (c.setting) {
    case PasswordCase::Missing:
      desktop_.Remove();
      break;
    case PasswordCase::Zero:
      desktop_.SetInteger(0);
      break;
    case PasswordCase::One:
      desktop_.SetInteger(1);
      break;
    case PasswordCase::Text:
      desktop_.SetText("0");
      break;
  }
  StartRunning();
  Send(WM_MOUSEMOVE);
  Send(WM_MOUSEMOVE);
  Send(WM_KEYDOWN, VK_SPACE);

  EXPECT_EQ(saver_->Closed(), c.closes);
  if (library && c.library != PasswordCase::NoEntry) {
    EXPECT_EQ(library->Calls(), c.asks ? 1 : 0) << "the library is asked only when required";
    if (c.asks) {
      EXPECT_EQ(library->LastWindow(), saver_->Primary().Handle())
          << "the form owns the password dialog";
      EXPECT_EQ(library->CursorCountInCall(), baseline_) << "the cursor shows during the call";
    }
  }
  // The library is freed whatever happened: it can be deleted at once.
  if (library) {
    EXPECT_TRUE(DeleteFileA(test::PasswordLibraryDouble::InstalledPath().c_str()));
  }

  if (c.closes) {
    EXPECT_TRUE(EngineStopped());
    EXPECT_FALSE(test::ScreenSaverRunning());
    EXPECT_EQ(CursorRelative(), 0);
  } else {
    EXPECT_TRUE(saver_->Primary().Engine);
    EXPECT_TRUE(test::ScreenSaverRunning());
    EXPECT_EQ(CursorRelative(), -1);
    EXPECT_EQ(saver_->GraceCount, 6) << "a refused password refills the grace";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullScreenPassword,
    testing::Values(
        PasswordCase{"NotSet", PasswordCase::Missing, PasswordCase::Refusing, false, true},
        PasswordCase{"Zero", PasswordCase::Zero, PasswordCase::Refusing, false, true},
        PasswordCase{"Accepted", PasswordCase::One, PasswordCase::Accepting, true, true},
        PasswordCase{"Refused", PasswordCase::One, PasswordCase::Refusing, true, false},
        PasswordCase{"NoLibrary", PasswordCase::One, PasswordCase::Absent, false, true},
        PasswordCase{"NoEntry", PasswordCase::One, PasswordCase::NoEntry, false, true},
        // A value that is not a 32-bit integer counts as set, even when its text says 0.
        PasswordCase{"TextValueCountsAsSet", PasswordCase::Text, PasswordCase::Refusing, true,
                     false}),
    [](const testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

TEST_F(FullScreenForm, ARefusedPasswordIsAskedAgainOnTheNextKey) {
  test::PasswordLibraryDouble library;
  ASSERT_TRUE(library.Installed());
  library.SetAnswer(false);
  desktop_.SetInteger(1);
  StartRunning();
  Send(WM_SYSKEYDOWN, VK_MENU);
  Send(WM_LBUTTONDOWN);
  EXPECT_EQ(library.Calls(), 2);
  EXPECT_FALSE(saver_->Closed());
  EXPECT_EQ(CursorRelative(), -1);

  library.SetAnswer(true);
  for (int i = 0; i < 7; ++i) Send(WM_MOUSEMOVE);
  EXPECT_EQ(library.Calls(), 3) << "the seventh move requests the close";
  EXPECT_TRUE(saver_->Closed());
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_EQ(CursorRelative(), 0);
}


// Creation failures: the form must start nothing that would draw on the desktop or outlive it.
struct CreationFailure {
  const char* name;
  enum Kind { NoWindow, ForeignClass, NoDc } kind;
};

void PrintTo(const CreationFailure& c, std::ostream* os) {
  *os << c.name;
}

HHOOK creationHook = nullptr;

// Refuses the creation of every window while installed.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(creationHook, code, wParam, lParam);
}

HDC WINAPI NoDc(HWND) {
  return nullptr;
}

class FullScreenCreation : public testing::TestWithParam<CreationFailure> {};

TEST_P(FullScreenCreation, FailedCreationStartsNothingAndHidesNoCursor) {
  const CreationFailure& c = GetParam();
  Win32EnginePlatform::Instance();
  const int baseline = test::CursorCount();
  std::atomic<int> frames{0};
  int started = 0;
  const auto starter = [&](DrawingSurface* canvas, const Rect& area, const EngineDisplay&) {
    ++started;
    return TSaverBasics::Launch<QuietEngine>(canvas, area, frames);
  };

  if (c.kind == CreationFailure::ForeignClass) {
    // The form's class name taken by a class of another procedure, as another program might.
    UnregisterClassW(L"TfrmFullScreen", GetModuleHandleW(nullptr));
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"TfrmFullScreen";
    ASSERT_NE(RegisterClassExW(&description), 0);
  }
  if (c.kind == CreationFailure::NoWindow) {
    creationHook = SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(creationHook, nullptr);
  }
  {
    SaverSession form(starter, c.kind == CreationFailure::NoDc ? NoDc : GetDC);
    if (creationHook != nullptr) UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
    EXPECT_TRUE(form.Failed());
    EXPECT_EQ(test::CursorCount(), baseline) << "no cursor hidden";
    form.Show();
    test::PumpFor(100);
    EXPECT_EQ(started, 0) << "no engine";
    EXPECT_FALSE(form.Primary().Engine);
    if (form.Primary().Handle() != nullptr) {
      EXPECT_FALSE(KillTimer(form.Primary().Handle(), TfrmFullScreen::Timer1Id)) << "no timer";
      EXPECT_FALSE(IsWindowVisible(form.Primary().Handle())) << "nothing on the screen";
    } else {
      EXPECT_EQ(FindWindowA(nullptr, "Full Screen - Screen Saver Window "), nullptr)
          << "no window of the other class left behind";
    }
    form.Close();
    EXPECT_EQ(test::CursorCount(), baseline);
  }
  if (c.kind == CreationFailure::ForeignClass) {
    EXPECT_TRUE(UnregisterClassW(L"TfrmFullScreen", GetModuleHandleW(nullptr)));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FullScreenCreation,
                         testing::Values(CreationFailure{"NoWindow", CreationFailure::NoWindow},
                                         CreationFailure{"ForeignClass",
                                                         CreationFailure::ForeignClass},
                                         CreationFailure{"NoDc", CreationFailure::NoDc}),
                         [](const testing::TestParamInfo<CreationFailure>& info) {
                           return std::string(info.param.name);
                         });

TEST(FullScreenRun, EndsAtOnceWhenItsWindowCannotBeMade) {
  Win32EnginePlatform::Instance();
  const int baseline = test::CursorCount();
  creationHook = SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(creationHook, nullptr);
  const DWORD start = GetTickCount();
  RunFullScreen();
  const DWORD took = GetTickCount() - start;
  UnhookWindowsHookEx(creationHook);
  creationHook = nullptr;
  // Only a hang is caught here: without a window, nothing would ever end the loop.
  EXPECT_LT(took, 5000u);
  EXPECT_EQ(test::CursorCount(), baseline);
}

// A close sent from another thread is handled inside the loop's wait, which must then end.
TEST_F(FullScreenForm, ACloseSentFromAnotherThreadEndsTheLoopAtOnce) {
  for (const UINT command : {0u, static_cast<UINT>(SC_CLOSE)}) {
    SCOPED_TRACE(command);
    if (saver_->Closed()) {
      for (const EngineRef& engine : engines_) test::WaitForEngine(engine);
      engines_.clear();
      saver_ = std::make_unique<SaverSession>(
          [this](DrawingSurface* canvas, const Rect& area, const EngineDisplay&) {
            engines_.push_back(TSaverBasics::Launch<QuietEngine>(canvas, area, frames_));
            return engines_.back();
          });
    }
    StartRunning();
    const HWND window = saver_->Primary().Handle();
    std::thread closer([window, command] {
      Sleep(200);
      if (command == 0) {
        SendMessageW(window, WM_CLOSE, 0, 0);
      } else {
        SendMessageW(window, WM_SYSCOMMAND, command, 0);
      }
    });
    const DWORD start = GetTickCount();
    MSG message;
    // The saver's own loop, with a timer far away so that nothing else would wake it.
    while (!saver_->Closed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD took = GetTickCount() - start;
    closer.join();
    EXPECT_TRUE(saver_->Closed());
    EXPECT_LT(took, 1500u) << "the loop waited for something else after the close";
    EXPECT_EQ(CursorRelative(), 0);
    test::SetScreenSaverRunning(false);
  }
}

// The saver rests while nobody can see it: the real rain engine under the form, told that the
// display went off or the session lost its display, and then that they are back.
struct RestCounts : EngineObserver {
  std::atomic<int> frames{0};
  std::atomic<int> resets{0};
  void OnReset() override { ++resets; }
};

class CountedRain : public TSaverThread {
 public:
  CountedRain(DrawingSurface* canvas, const Rect& area, const EngineDisplay& display,
              RegistryKey& store, RestCounts& counts)
      : TSaverThread(Win32EnginePlatform::Instance(), canvas, area, display, store, &counts),
        counts_(counts) {}
  void DoFrame() override {
    ++counts_.frames;
    TSaverThread::DoFrame();
  }

 private:
  RestCounts& counts_;
};

double ProcessCpuMilliseconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

struct Unseen {
  const char* name;
  std::function<void(HWND)> away;
  std::function<void(HWND)> back;
};

void PrintTo(const Unseen& c, std::ostream* os) {
  *os << c.name;
}

void PowerDisplay(HWND window, DWORD state) {
  // GUID_CONSOLE_DISPLAY_STATE
  const GUID display = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
  alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(POWERBROADCAST_SETTING) + 4] = {};
  auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
  setting->PowerSetting = display;
  setting->DataLength = sizeof state;
  CopyMemory(setting->Data, &state, sizeof state);
  SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(setting));
}

void SessionChange(HWND window, WPARAM change) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  SendMessageW(window, WM_WTSSESSION_CHANGE, change, session);
}

class FullScreenRest : public testing::TestWithParam<Unseen> {};

TEST_P(FullScreenRest, NoFramesWhileUnseenThenOnFromWhereItWasAndAKeyStillCloses) {
  const Unseen& c = GetParam();
  Win32EnginePlatform::Instance();
  const int baseline = test::CursorCount();
  MemoryRegistry noSettings;
  RestCounts counts;
  EngineRef engine;
  SaverSession form([&](DrawingSurface* canvas, const Rect& area, const EngineDisplay& display) {
    MemoryRegistryKey store(noSettings);
    engine = TSaverBasics::Launch<CountedRain>(canvas, area, display, store, counts);
    return engine;
  });
  ASSERT_FALSE(form.Failed());
  form.Primary().FormShow();
  for (int i = 0; i < 200 && counts.frames < 5; ++i) test::PumpFor(10);
  ASSERT_GE(counts.frames, 5) << "no frames before";
  const int resets = counts.resets;

  c.away(form.Primary().Handle());
  // A frame already requested may still run.
  test::PumpFor(200);
  const int frames = counts.frames;
  const double cpu = ProcessCpuMilliseconds();
  // The saver's own kind of loop, which sleeps in GetMessage, for two seconds.
  const UINT_PTR end = SetTimer(nullptr, 0, 2000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == end) break;
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, end);
  EXPECT_EQ(counts.frames, frames) << "frames ran while nobody could see them";
  EXPECT_LT(ProcessCpuMilliseconds() - cpu, 20.0) << "processor time used while resting";

  c.back(form.Primary().Handle());
  for (int i = 0; i < 200 && counts.frames < frames + 5; ++i) test::PumpFor(10);
  EXPECT_GE(counts.frames, frames + 5) << "no frames once it could be seen again";
  EXPECT_EQ(counts.resets, resets) << "the grid was reset";

  // Unseen again, a key press still ends the saver, and the resting engine ends with it.
  c.away(form.Primary().Handle());
  test::PumpFor(100);
  SendMessageW(form.Primary().Handle(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(form.Closed());
  EXPECT_TRUE(test::WaitForEngine(engine)) << "the resting engine did not end";
  EXPECT_EQ(test::CursorCount(), baseline);
  test::SetScreenSaverRunning(false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullScreenRest,
    testing::Values(
        Unseen{"DisplayOff", [](HWND w) { PowerDisplay(w, 0); }, [](HWND w) { PowerDisplay(w, 1); }},
        Unseen{"DisplayOffThenDimmed", [](HWND w) { PowerDisplay(w, 0); },
               [](HWND w) { PowerDisplay(w, 2); }},
        Unseen{"ConsoleDisconnected", [](HWND w) { SessionChange(w, WTS_CONSOLE_DISCONNECT); },
               [](HWND w) { SessionChange(w, WTS_CONSOLE_CONNECT); }},
        Unseen{"RemoteDisconnected", [](HWND w) { SessionChange(w, WTS_REMOTE_DISCONNECT); },
               [](HWND w) { SessionChange(w, WTS_REMOTE_CONNECT); }}),
    [](const testing::TestParamInfo<Unseen>& info) { return std::string(info.param.name); });

// The saver on a desktop of several monitors. These run where Wine reports more than one (the
// multi-monitor session of scripts/test) and are skipped on a single screen.
class FullScreenMonitors : public FullScreenForm {
 protected:
  void SetUp() override {
    // In the scripts' sessions of several monitors Wine must report them all; elsewhere these
    // tests have nothing to run on a single screen.
    if (test::ExpectedMonitors() != 0) {
      ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), test::ExpectedMonitors());
    }
    if (GetSystemMetrics(SM_CMONITORS) < 2) GTEST_SKIP() << "a desktop of one monitor";
    FullScreenForm::SetUp();
  }
  void TearDown() override {
    if (saver_) FullScreenForm::TearDown();
  }

  // Starts every form's engine as showing does, leaving the windows unmapped.
  void StartAll() {
    saver_->Primary().FormShow();
    for (const auto& other : Others()) other->FormShow();
    test::PumpFor(30);
    ASSERT_EQ(engines_.size(), DesktopMonitors().size());
    test::SetScreenSaverRunning(true);
  }
  // The forms of the monitors other than the primary one.
  std::vector<TfrmFullScreen*> Others() const {
    std::vector<TfrmFullScreen*> others;
    for (std::size_t i = 1; i < saver_->Forms().size(); ++i) {
      others.push_back(saver_->Forms()[i].get());
    }
    return others;
  }
  TfrmFullScreen& Other() const { return *Others().front(); }
  LRESULT SendOther(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(Other().Handle(), message, wParam, lParam);
  }
  int RunningEngines() const {
    int running = saver_->Primary().Engine ? 1 : 0;
    for (const auto& other : Others()) running += other->Engine ? 1 : 0;
    return running;
  }
};

TEST_F(FullScreenMonitors, EveryOtherMonitorHasATopmostFormAndAnEngineLaidOutForIt) {
  const std::vector<Monitor> monitors = DesktopMonitors();
  ASSERT_EQ(Others().size(), monitors.size() - 1);
  EXPECT_EQ(CursorRelative(), -1) << "the cursor is hidden once, whatever the monitors";
  for (const auto& other : Others()) {
    const RECT bounds = other->Bounds();
    const auto found = std::find_if(monitors.begin(), monitors.end(), [&](const Monitor& m) {
      return !m.Primary && EqualRect(&m.Area, &bounds);
    });
    ASSERT_NE(found, monitors.end()) << "a form over another monitor's rectangle";
    const HWND window = other->Handle();
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_TRUE(EqualRect(&rect, &bounds));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & (WS_CAPTION | WS_BORDER | WS_CHILD));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(other->Display().Width, found->Width());
    EXPECT_EQ(other->Display().Height, found->Height());
    EXPECT_EQ(other->Display().PixelsPerInch, found->PixelsPerInch);
    EXPECT_FALSE(other->Display().Preview);
  }
  StartAll();
  // One engine per form, each over its own canvas and laid out for its own monitor.
  EXPECT_EQ(displays_[0].Width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(displays_[0].Height, GetSystemMetrics(SM_CYSCREEN));
  for (std::size_t i = 1; i < engines_.size(); ++i) {
    const TfrmFullScreen& other = *Others()[i - 1];
    EXPECT_EQ(areas_[i].Left, 0);
    EXPECT_EQ(areas_[i].Top, 0);
    EXPECT_EQ(areas_[i].Right, other.Display().Width);
    EXPECT_EQ(areas_[i].Bottom, other.Display().Height);
    EXPECT_EQ(displays_[i].Width, other.Display().Width);
    EXPECT_NE(canvases_[i], canvases_[0]);
  }
  const int before = frames_;
  test::PumpFor(100);
  EXPECT_GT(frames_, before + static_cast<int>(engines_.size())) << "every engine runs frames";
  EXPECT_EQ(RunningEngines(), static_cast<int>(monitors.size()));
}

// Input on another monitor's form closes the whole saver, once: every engine stops, the flag is
// cleared, the cursor count ends where it started and the password is asked once, by that form.
struct OtherMonitorCase {
  const char* name;
  int primaryMoves;  // mouse moves on the primary form first
  std::vector<UINT> messages;  // then these on another monitor's form
  enum Password { None, Accepted, Refused } password;
  bool closes;
};

void PrintTo(const OtherMonitorCase& c, std::ostream* os) {
  *os << c.name;
}

class FullScreenOtherMonitor : public FullScreenMonitors,
                               public testing::WithParamInterface<OtherMonitorCase> {};

TEST_P(FullScreenOtherMonitor, ClosesEverythingOnceOrGoesOnEverywhere) {
  const OtherMonitorCase& c = GetParam();
  std::unique_ptr<test::PasswordLibraryDouble> library;
  if (c.password != OtherMonitorCase::None) {
    library = std::make_unique<test::PasswordLibraryDouble>();
    ASSERT_TRUE(library->Installed());
    library->SetAnswer(c.password == OtherMonitorCase::Accepted);
    desktop_.SetInteger(1);
  }
  StartAll();
  Send(WM_TIMER, TfrmFullScreen::Timer1Id);
  for (int i = 0; i < c.primaryMoves; ++i) Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  for (const UINT message : c.messages) SendOther(message, 0, MAKELPARAM(50, 50));

  EXPECT_EQ(saver_->Closed(), c.closes);
  if (library) {
    EXPECT_EQ(library->Calls(), c.messages.empty() ? 0 : 1) << "one question";
    if (library->Calls() > 0) {
      EXPECT_EQ(library->LastWindow(), Other().Handle()) << "asked on the monitor of the input";
      EXPECT_EQ(library->CursorCountInCall(), baseline_);
    }
    EXPECT_TRUE(DeleteFileA(test::PasswordLibraryDouble::InstalledPath().c_str()));
  }
  if (c.closes) {
    EXPECT_EQ(RunningEngines(), 0) << "every engine is told to stop";
    EXPECT_FALSE(test::ScreenSaverRunning());
    EXPECT_EQ(CursorRelative(), 0);
    test::PumpFor(100);
    for (const EngineRef& engine : engines_) EXPECT_TRUE(engine.WaitFinished(0));
  } else {
    EXPECT_EQ(RunningEngines(), static_cast<int>(engines_.size()));
    EXPECT_TRUE(test::ScreenSaverRunning());
    EXPECT_EQ(CursorRelative(), -1);
  }
}

constexpr UINT K = WM_KEYDOWN;

INSTANTIATE_TEST_SUITE_P(
    Table, FullScreenOtherMonitor,
    testing::Values(
        OtherMonitorCase{"Key", 0, {K}, OtherMonitorCase::None, true},
        OtherMonitorCase{"SystemKey", 0, {WM_SYSKEYDOWN}, OtherMonitorCase::None, true},
        OtherMonitorCase{"Click", 0, {WM_LBUTTONDOWN}, OtherMonitorCase::None, true},
        OtherMonitorCase{"SevenMoves", 0, {M, M, M, M, M, M, M}, OtherMonitorCase::None, true},
        OtherMonitorCase{"SixMovesAreTolerated", 0, {M, M, M, M, M, M}, OtherMonitorCase::None,
                         false},
        // One grace for all monitors: moves on both add up.
        OtherMonitorCase{"MovesOnBothMonitorsShareTheGrace", 3, {M, M, M, U}, OtherMonitorCase::None,
                         true},
        OtherMonitorCase{"KeyWithPasswordAccepted", 0, {K}, OtherMonitorCase::Accepted, true},
        OtherMonitorCase{"ClickWithPasswordAccepted", 0, {WM_RBUTTONDOWN},
                         OtherMonitorCase::Accepted, true},
        OtherMonitorCase{"SevenMovesWithPasswordAccepted", 0, {M, M, M, M, M, M, M},
                         OtherMonitorCase::Accepted, true},
        OtherMonitorCase{"ClickWithPasswordRefused", 0, {WM_LBUTTONDOWN}, OtherMonitorCase::Refused,
                         false}),
    [](const testing::TestParamInfo<OtherMonitorCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(FullScreenMonitors, ACloseOfAnyFormClosesAllAndTheSameMonitorsChangeNothing) {
  StartAll();
  // A display change that leaves every monitor as it was: the rain goes on.
  SendOther(WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN),
                                              GetSystemMetrics(SM_CYSCREEN)));
  Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_FALSE(saver_->Closed());
  EXPECT_EQ(RunningEngines(), static_cast<int>(engines_.size()));

  SendOther(WM_CLOSE);
  EXPECT_TRUE(saver_->Closed());
  EXPECT_EQ(RunningEngines(), 0);
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_EQ(CursorRelative(), 0);
  // Once: a second close anywhere shows no cursor again.
  Send(WM_CLOSE);
  SendOther(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(CursorRelative(), 0);
}

}  // namespace
}  // namespace drellow
