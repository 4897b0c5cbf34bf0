/*
 * Checks which thread runs an engine's frames, at what priority the engine is paced, and how a
 * failing frame ends its process. A counting engine writes what it observes into a shared record,
 * which the tests compare with what they expect. The failure cases start a child program instead,
 * because the failure ends the whole process; they find its windows by title, answer the box with
 * posted messages and then read the exit code.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/saver_basics.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "win32_test_support.h"

namespace drellow {
namespace {

struct Seen {
  std::atomic<int> frames{0};
  std::atomic<DWORD> frameThread{0};
  // Starts at a value that is no thread priority, so a run that never reaches AfterRun fails the
  // comparison. THREAD_PRIORITY_NORMAL is 0, so a zero start would hide that.
  std::atomic<int> pacingPriority{12345};
};

class CountingEngine : public TSaverBasics {
 public:
  CountingEngine(DrawingSurface* canvas, Seen& seen, ThreadPriority priority)
      : TSaverBasics(Win32EnginePlatform::Instance(), canvas, Rect{0, 0, 8, 8}), seen_(seen) {
    FrameDelay = 5;
    SetPriority(priority);
  }
  void DoFrame() override {
    seen_.frameThread = GetCurrentThreadId();
    ++seen_.frames;
  }

 protected:
  void AfterRun() override { seen_.pacingPriority = GetThreadPriority(GetCurrentThread()); }

 private:
  Seen& seen_;
};

TEST(PacingWin32, FramesAreServedInsideAModalLoopAndNotAfterThePumpingEnds) {
  Win32EnginePlatform::Instance();
  GdiBitmap surface(8, 8);
  Seen seen;
  EngineRef engine =
      TSaverBasics::Launch<CountingEngine>(&surface, seen, ThreadPriority::Normal);

  // A modal message box pumps the thread's messages; close it once frames have run inside it.
  std::thread closer([&] {
    // Gives up after 400 waits of 10 ms, about 4 s, and still goes on to close the box, so missing
    // frames fail the count below instead of leaving the test stuck in MessageBoxA.
    for (int i = 0; i < 400 && seen.frames < 10; ++i) Sleep(10);
    test::CloseWindowTitled("Drellow pacing test");
  });
  MessageBoxA(nullptr, "frames run while this box is open", "Drellow pacing test", MB_OK);
  closer.join();
  EXPECT_GE(seen.frames, 10);
  EXPECT_EQ(seen.frameThread, GetCurrentThreadId());

  // Nothing pumps now: the pacing thread waits in its request and no frame runs.
  const int frames = seen.frames;
  Sleep(200);
  // The first wait tolerates one further frame, say 10 then 11; the second must add none.
  EXPECT_LE(seen.frames, frames + 1);
  const int settled = seen.frames;
  Sleep(200);
  EXPECT_EQ(seen.frames, settled);

  engine.Terminate();
  // Pumping resumes after Terminate so that a request the pacing thread is still waiting in can be
  // answered and the thread can end.
  test::PumpFor(300);
  EXPECT_TRUE(engine.WaitFinished(2000));
}

TEST(PacingWin32, IdlePriorityReachesThePacingThread) {
  Seen seen;
  EngineRef engine = TSaverBasics::Launch<CountingEngine>(nullptr, seen, ThreadPriority::Idle);
  ASSERT_TRUE(engine.WaitFinished(2000));
  EXPECT_EQ(seen.pacingPriority, THREAD_PRIORITY_IDLE);

  Seen normal;
  engine = TSaverBasics::Launch<CountingEngine>(nullptr, normal, ThreadPriority::Normal);
  ASSERT_TRUE(engine.WaitFinished(2000));
  EXPECT_EQ(normal.pacingPriority, THREAD_PRIORITY_NORMAL);
}

TEST(PacingWin32, FailureInAFrameShowsAnErrorBoxAndEndsTheProcessWithExitCodeOne) {
  test::ChildProcess child(test::SiblingProgram("drellow_fatal_child.exe"), "");
  ASSERT_TRUE(child.Started());
  HWND box = test::WaitForWindowTitled("Drellow", 10000);
  ASSERT_NE(box, nullptr) << "no error box appeared";
  std::string text = test::DialogText(box);
  EXPECT_NE(text.find("frame step failed on purpose"), std::string::npos) << text;
  // Still running while the box is open.
  EXPECT_FALSE(child.WaitExit(300));
  // Posts what a click on OK would send, without waiting for the child to handle it.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(child.WaitExit(10000));
  EXPECT_EQ(child.ExitCode(), 1u);
}

// The failure box must be seen and answered over a topmost saver that hides the cursor, and the
// saver ending meanwhile (a key press) must not turn the failure into a success.
TEST(PacingWin32, AFailureUnderTheSaverIsShownAboveItAndStillEndsWithExitCodeOne) {
  test::ChildProcess child(test::SiblingProgram("drellow_fatal_child.exe"), "saver");
  ASSERT_TRUE(child.Started());
  HWND box = test::WaitForWindowTitled("Drellow", 10000);
  ASSERT_NE(box, nullptr) << "no error box appeared";
  const HWND saver = test::FindWindowTitled("Full Screen - Screen Saver Window ");
  ASSERT_NE(saver, nullptr);
  // The box can be found before the saver is hidden, so both states are polled for up to 100 x 20
  // ms, 2 s.
  for (int i = 0; i < 100 && (IsWindowVisible(saver) || !IsWindowVisible(box)); ++i) Sleep(20);
  EXPECT_FALSE(IsWindowVisible(saver)) << "the saver still covers the screen";
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_TRUE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  ASSERT_TRUE(GetCursorInfo(&cursor));
  EXPECT_TRUE(cursor.flags & CURSOR_SHOWING) << "the cursor is hidden while the box is up";

  PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(child.WaitExit(500)) << "a key press ended the process behind the box";
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(child.WaitExit(10000));
  EXPECT_EQ(child.ExitCode(), 1u);
}

}  // namespace
}  // namespace drellow
