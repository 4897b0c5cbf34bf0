#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "windows/startup/run_process.h"
#include "win32_test_support.h"

namespace drellow {
namespace {

// What an activity had changed when something escaped it.
struct EscapeCase {
  const char* name;
  std::int32_t mode;
  bool throwsStdException;
};

class RunProcessEscape : public testing::TestWithParam<EscapeCase> {
 protected:
  void SetUp() override {
    owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    test::SetScreenSaverRunning(false);
  }

  HWND owner_ = nullptr;
};

TEST_P(RunProcessEscape, PutsBackWhatTheActivityChangedShowsOneBoxAndEndsWithOne) {
  const EscapeCase& c = GetParam();
  StartDecision decision;
  decision.RunMode = c.mode;
  decision.StartForeground = owner_;
  const int cursor = test::CursorCount();
  test::SetScreenSaverRunning(c.mode == ModeSaver);

  HWND cover = nullptr;
  const auto escape = [&] {
    // As the saver's form and the dialog leave things midway.
    ShowCursor(FALSE);
    EnableWindow(owner_, FALSE);
    cover = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "cover", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                            200, nullptr, nullptr, nullptr, nullptr);
    if (c.throwsStdException) throw std::bad_alloc();
    throw 42;
  };
  Activities activities;
  activities.FullScreen = escape;
  activities.Config = [&](WindowHandle) { escape(); };
  activities.SetForeground = [](WindowHandle) {};

  std::atomic<int> boxes{0};
  std::atomic<bool> boxTopmost{false};
  std::atomic<bool> coverHidden{false};
  std::string text;
  std::thread answer([&] {
    const HWND box = test::WaitForWindowTitled("Drellow", 10000);
    if (box == nullptr) return;
    ++boxes;
    for (int i = 0; i < 100 && !IsWindowVisible(box); ++i) Sleep(20);
    boxTopmost = (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    coverHidden = cover != nullptr && !IsWindowVisible(cover);
    // The box's text may come a moment after the box itself.
    for (int i = 0; i < 100 && text.find_first_not_of('\n') == std::string::npos; ++i) {
      text = test::DialogText(box);
      if (text.find_first_not_of('\n') == std::string::npos) Sleep(20);
    }
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  const int code = RunProcess(decision, activities);
  answer.join();

  EXPECT_EQ(code, 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(boxTopmost);
  EXPECT_TRUE(coverHidden) << "a topmost window of the activity stayed over the box";
  EXPECT_NE(text.find(c.throwsStdException ? "bad_alloc" : "Unknown failure"), std::string::npos)
      << text;
  EXPECT_EQ(test::CursorCount(), cursor);
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_TRUE(IsWindowEnabled(owner_));
  DestroyWindow(cover);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunProcessEscape,
    testing::Values(EscapeCase{"SaverOutOfMemory", ModeSaver, true},
                    EscapeCase{"SaverAnythingElse", ModeSaver, false},
                    EscapeCase{"DialogOfAnOwner", ModeConfigureChild, true}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(RunProcess, AnActivityThatEndsWellEndsWithZeroAndNoBox) {
  StartDecision decision;
  decision.RunMode = ModePreview;
  decision.ParentWindow = 0;
  bool ran = false;
  Activities activities;
  activities.Preview = [&](std::int32_t) { ran = true; };
  EXPECT_EQ(RunProcess(decision, activities), 0);
  EXPECT_FALSE(ran) << "no preview without a parent window";
  EXPECT_EQ(test::FindWindowTitled("Drellow"), nullptr);
}

}  // namespace
}  // namespace drellow
