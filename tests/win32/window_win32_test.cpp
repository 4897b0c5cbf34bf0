#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/window.h"
#include "win32_test_support.h"

namespace drellow {
namespace {

constexpr wchar_t kPlainClass[] = L"DrellowWindowTestPlain";
constexpr wchar_t kDialogClass[] = L"DrellowWindowTestDialog";

struct Seen {
  UINT message;
  WPARAM wParam;
  HWND handle;  // Handle() while the message was handled
};

// Records what reaches it, in a log that outlives it, and leaves everything to the default.
class RecordingWindow : public Window {
 public:
  RecordingWindow(std::vector<Seen>& log, const wchar_t* className) : log_(log) {
    // An overlapped window is asked for its sizes before WM_NCCREATE.
    created = Create(0, className, L"Routed", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr);
  }
  using Window::Destroy;

  HWND created = nullptr;

 protected:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
    log_.push_back({message, wParam, Handle()});
    return Default(message, wParam, lParam);
  }

 private:
  std::vector<Seen>& log_;
};

WNDCLASSEXW Description(const wchar_t* name, int extraBytes) {
  WNDCLASSEXW description{};
  description.cbWndExtra = extraBytes;
  description.hInstance = GetModuleHandleW(nullptr);
  description.lpszClassName = name;
  return description;
}

bool ClassRegistered(const wchar_t* name) {
  WNDCLASSEXW found{};
  found.cbSize = sizeof found;
  return GetClassInfoExW(GetModuleHandleW(nullptr), name, &found) != FALSE;
}

bool SawMessage(const std::vector<Seen>& log, UINT message) {
  return std::any_of(log.begin(), log.end(),
                     [&](const Seen& seen) { return seen.message == message; });
}

class WindowBase : public testing::Test {
 protected:
  void SetUp() override {
    plain_.emplace(Description(kPlainClass, 0), Window::DefaultProcedure::Plain);
    dialog_.emplace(Description(kDialogClass, DLGWINDOWEXTRA), Window::DefaultProcedure::Dialog);
    ASSERT_TRUE(plain_->Registered());
    ASSERT_TRUE(dialog_->Registered());
  }
  void TearDown() override {
    plain_.reset();
    dialog_.reset();
    EXPECT_FALSE(ClassRegistered(kPlainClass)) << "a class goes with its WindowClass";
    EXPECT_FALSE(ClassRegistered(kDialogClass));
  }

  std::optional<WindowClass> plain_;
  std::optional<WindowClass> dialog_;
  std::vector<Seen> log_;
};

TEST_F(WindowBase, MessagesReachTheObjectFromNcCreateToNcDestroy) {
  RecordingWindow window(log_, kPlainClass);
  ASSERT_NE(window.created, nullptr);
  EXPECT_EQ(window.Handle(), window.created);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front().message, static_cast<UINT>(WM_NCCREATE))
      << "nothing before WM_NCCREATE reaches the object";
  for (const Seen& seen : log_) EXPECT_EQ(seen.handle, window.created) << seen.message;
  wchar_t caption[32] = {};
  GetWindowTextW(window.Handle(), caption, 32);
  EXPECT_STREQ(caption, L"Routed") << "the default procedure took the caption";

  log_.clear();
  window.Destroy();
  EXPECT_FALSE(IsWindow(window.created));
  EXPECT_EQ(window.Handle(), nullptr);
  ASSERT_FALSE(log_.empty());
  EXPECT_TRUE(SawMessage(log_, WM_DESTROY));
  EXPECT_EQ(log_.back().message, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowBase, GoesWithItsObjectWhoseDestructionMessagesGoToTheDefault) {
  auto window = std::make_unique<RecordingWindow>(log_, kPlainClass);
  const HWND handle = window->created;
  ASSERT_TRUE(IsWindow(handle));
  log_.clear();
  window.reset();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(log_.empty()) << "the object was already gone";

  // A window of such a class made without Create has no object and lives on the default.
  const HWND bare = CreateWindowExW(0, kPlainClass, L"Bare", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(bare, nullptr);
  wchar_t caption[8] = {};
  GetWindowTextW(bare, caption, 8);
  EXPECT_STREQ(caption, L"Bare");
  EXPECT_TRUE(DestroyWindow(bare));
  EXPECT_TRUE(log_.empty());
}

TEST_F(WindowBase, TheClassDecidesTheDefaultProcedure) {
  // Only the dialog procedure keeps a default button id.
  struct Case {
    const wchar_t* className;
    LRESULT defaultId;
  };
  for (const Case& c : {Case{kPlainClass, 0}, Case{kDialogClass, MAKELONG(1234, DC_HASDEFID)}}) {
    RecordingWindow window(log_, c.className);
    ASSERT_NE(window.Handle(), nullptr);
    SendMessageW(window.Handle(), DM_SETDEFID, 1234, 0);
    EXPECT_EQ(SendMessageW(window.Handle(), DM_GETDEFID, 0, 0), c.defaultId);
    EXPECT_TRUE(SawMessage(log_, DM_GETDEFID)) << "the object saw it first";
    log_.clear();
  }
}

TEST_F(WindowBase, ATimerTicksToTheWindowWhileItLives) {
  RecordingWindow window(log_, kPlainClass);
  const auto ticks = [&] {
    return std::count_if(log_.begin(), log_.end(), [](const Seen& seen) {
      return seen.message == WM_TIMER && seen.wParam == 7;
    });
  };
  std::optional<Timer> timer;
  timer.emplace(window.Handle(), 7, 10);
  for (int i = 0; i < 50 && ticks() < 2; ++i) test::PumpFor(20);
  EXPECT_GE(ticks(), 2);

  timer.reset();
  test::PumpFor(20);
  log_.clear();
  test::PumpFor(150);
  EXPECT_EQ(ticks(), 0) << "no tick once the timer has ended";
}

}  // namespace
}  // namespace drellow
