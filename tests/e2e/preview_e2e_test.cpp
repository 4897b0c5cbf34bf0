// The preview as the display settings start it: Drellow.scr /p <host window>, where the host
// window belongs to this harness. Wine does not show what the saver draws into our window, so
// the picture is checked in-process by the Windows tests; here the window, its life and the
// process's exit are checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32_test_support.h"

namespace drellow {
namespace {

constexpr DWORD kPreviewStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED;

// A stand-in for the display settings' preview area: a 152 x 112 child window of a dialog-like
// frame, at (100, 200) of the screen.
class Host {
 public:
  Host() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"DrellowPreviewHost";
    RegisterClassW(&windowClass);
    frame_ = CreateWindowExW(0, L"DrellowPreviewHost", L"Preview frame", WS_POPUP | WS_VISIBLE, 60,
                             150, 300, 250, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    window_ = CreateWindowExW(0, L"DrellowPreviewHost", L"Preview host", WS_CHILD | WS_VISIBLE, 40,
                              50, 152, 112, frame_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~Host() {
    if (IsWindow(frame_)) DestroyWindow(frame_);
  }
  HWND Handle() const { return window_; }
  std::string Argument() const {
    return std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(window_)));
  }

 private:
  HWND frame_ = nullptr;
  HWND window_ = nullptr;
};

// Windows created by other processes, as out-of-context WinEvents report them.
class CreationWatch {
 public:
  CreationWatch() {
    Created().clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, Seen, 0, 0,
                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  }
  ~CreationWatch() { UnhookWinEvent(hook_); }
  bool Working() const { return hook_ != nullptr; }
  int CreatedBy(DWORD thread) const {
    int count = 0;
    for (DWORD creator : Created()) count += creator == thread ? 1 : 0;
    return count;
  }

 private:
  static std::vector<DWORD>& Created() {
    static std::vector<DWORD> threads;
    return threads;
  }
  static void CALLBACK Seen(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG, DWORD thread, DWORD) {
    if (object == OBJID_WINDOW) Created().push_back(thread);
  }

  HWINEVENTHOOK hook_ = nullptr;
};

// Waits for the process to end while serving this thread's messages: the saver's window is a
// child of ours, so the two threads exchange messages.
bool WaitExitPumping(const test::ChildProcess& child, int milliseconds) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  HANDLE process = child.Handle();
  for (;;) {
    const int left = static_cast<int>(end - GetTickCount());
    if (left < 0) return false;
    const DWORD woke =
        MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

HWND WaitForChild(HWND host, int milliseconds) {
  for (int waited = 0; waited <= milliseconds; waited += 20) {
    if (HWND child = GetWindow(host, GW_CHILD)) return child;
    test::PumpFor(20);
  }
  return nullptr;
}

// Starts the preview over the host and checks the child window it lays over it.
HWND StartPreview(const Host& host, test::ChildProcess& saver) {
  EXPECT_TRUE(saver.Started());
  const DWORD start = GetTickCount();
  HWND child = WaitForChild(host.Handle(), 2000);
  EXPECT_NE(child, nullptr) << "no preview window within 2 s";
  if (child == nullptr) return nullptr;
  // CreateWindowEx shows a WS_VISIBLE window only as its last step; look once it is done.
  while (!IsWindowVisible(child) && GetTickCount() - start < 2000) test::PumpFor(10);
  EXPECT_LE(GetTickCount() - start, 2000u);

  DWORD owner = 0;
  GetWindowThreadProcessId(child, &owner);
  EXPECT_EQ(owner, saver.Id());
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  EXPECT_STREQ(name, "SaverPreviewWindow");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)), kPreviewStyle);
  EXPECT_EQ(GetWindowLongW(child, GWL_EXSTYLE), 0);
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right - rect.left, 152);
  EXPECT_EQ(rect.bottom - rect.top, 112);
  return child;
}

TEST(PreviewE2E, ChildLiesOverTheHostUntilTheHostIsDestroyed) {
  Host host;
  ASSERT_NE(host.Handle(), nullptr);
  CreationWatch watch;
  test::ChildProcess saver(test::ScreenSaverPath(), "/p " + host.Argument());
  HWND child = StartPreview(host, saver);
  ASSERT_NE(child, nullptr);

  // It runs until told otherwise.
  EXPECT_FALSE(WaitExitPumping(saver, 500));
  EXPECT_TRUE(IsWindow(child));

  const DWORD destroyed = GetTickCount();
  DestroyWindow(host.Handle());
  ASSERT_TRUE(WaitExitPumping(saver, 1000)) << "still running 1 s after its host was destroyed";
  EXPECT_LE(GetTickCount() - destroyed, 1000u);
  EXPECT_EQ(saver.ExitCode(), 0u);

  // The watch sees what a preview creates, so seeing nothing elsewhere means something.
  test::PumpFor(200);
  ASSERT_TRUE(watch.Working());
  EXPECT_GE(watch.CreatedBy(saver.MainThreadId()), 1);
}

TEST(PreviewE2E, CloseMessageToTheChildEndsTheSaver) {
  Host host;
  ASSERT_NE(host.Handle(), nullptr);
  test::ChildProcess saver(test::ScreenSaverPath(), "/p " + host.Argument());
  HWND child = StartPreview(host, saver);
  ASSERT_NE(child, nullptr);

  const DWORD closed = GetTickCount();
  PostMessageW(child, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitExitPumping(saver, 1000)) << "still running 1 s after WM_CLOSE";
  EXPECT_LE(GetTickCount() - closed, 1000u);
  EXPECT_EQ(saver.ExitCode(), 0u);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(IsWindow(host.Handle()));
}

TEST(PreviewE2E, NoUsableHandleEndsAtOnceWithoutAWindowOrAnEngine) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  const std::string goneNumber =
      std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(gone)));
  DestroyWindow(gone);

  for (const std::string& arguments :
       {std::string("/p 0"), std::string("/p abc"), "/p " + goneNumber}) {
    SCOPED_TRACE(arguments);
    CreationWatch watch;
    test::ChildProcess saver(test::ScreenSaverPath(), arguments);
    ASSERT_TRUE(saver.Started());
    // A preview would run until its window went; ending by itself shows none ever ran.
    ASSERT_TRUE(WaitExitPumping(saver, 5000));
    EXPECT_EQ(saver.ExitCode(), 0u);
    test::PumpFor(200);
    // Neither a preview window nor the engine's frame window was made.
    EXPECT_EQ(watch.CreatedBy(saver.MainThreadId()), 0);
  }
}

TEST(PreviewE2E, WithDrellowStatsItWritesItsFrameFiguresWhenItEnds) {
  test::StatsRequest stats("drellow-preview-stats.txt");
  Host host;
  ASSERT_NE(host.Handle(), nullptr);
  test::ChildProcess saver(test::ScreenSaverPath(), "/p " + host.Argument());
  HWND child = StartPreview(host, saver);
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(WaitExitPumping(saver, 1000));
  PostMessageW(child, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitExitPumping(saver, 1000));

  auto f = stats.Read();
  ASSERT_FALSE(f.empty()) << "no statistics file";
  // The preview sleeps 20 ms after each frame.
  EXPECT_GE(f["frames"], 15);
  EXPECT_GT(f["fps"], 10);
  EXPECT_LT(f["fps"], 51);
  EXPECT_GT(f["doframe_median_ms"], 0);
  EXPECT_GE(f["round_trip_median_ms"], f["doframe_median_ms"]);
  EXPECT_GT(f["process_cpu_seconds"], 0);
}

}  // namespace
}  // namespace drellow
