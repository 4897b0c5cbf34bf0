// The saver session over a monitor layout Wine cannot show: three monitors at 100 %, 150 % and
// 200 % display scaling, one of them left of and above the primary one. The injected rectangles
// lie partly off Wine's screen; the windows are made there all the same.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/engine_rig.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/bands.h"
#include "engine/saver_thread.h"
#include "password_double.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/registry_key_win32.h"
#include "registry_import.h"
#include "session_teardown.h"
#include "win32_test_support.h"
#include "windows/saver_session.h"

namespace drellow {
namespace {

const std::vector<Monitor> kMixedLayout = {
    {nullptr, RECT{0, 0, 1024, 768}, true, 96},
    {nullptr, RECT{1024, 0, 2944, 1080}, false, 144},
    {nullptr, RECT{-2560, -400, 0, 1040}, false, 192},
};
// The default 24-pixel cells at each monitor's density.
const int kCellSizes[] = {24, 36, 48};

// The real engine's layout over the default settings; its frames draw nothing, which is not what
// these tests look at.
class LaidOutRain : public TSaverThread {
 public:
  LaidOutRain(DrawingSurface* canvas, const Rect& area, const EngineDisplay& display,
              RegistryKey& store, std::vector<int>& cellSizes)
      : TSaverThread(Win32EnginePlatform::Instance(), canvas, area, display, store) {
    cellSizes.push_back(CellSize);
    FrameDelay = 5;
  }
  void DoFrame() override {}
};

class SaverSessionMixedDensity : public testing::Test {
 protected:
  void SetUp() override {
    Win32EnginePlatform::Instance();
    desktop_.Remove();
    test::SetScreenSaverRunning(false);
    baseline_ = test::CursorCount();
    layout_ = kMixedLayout;
    saver_ = std::make_unique<SaverSession>(
        [this](DrawingSurface* canvas, const Rect& area, const EngineDisplay& display) {
          MemoryRegistryKey store(noSettings_);
          engines_.push_back(
              TSaverBasics::Launch<LaidOutRain>(canvas, area, display, store, cellSizes_));
          return engines_.back();
        },
        GetDC, [this] { return layout_; }, TfrmFullScreen::StoredCellSide, [] { return choice_; });
  }

  void TearDown() override {
    test::EndSession(saver_, engines_);
    EXPECT_EQ(test::CursorCount(), baseline_);
  }

  // Starts every form's engine in the layout's order, as showing does, leaving the windows
  // unmapped; then the system's flag is set, as it is while a screen saver runs.
  void StartAll() {
    ASSERT_EQ(saver_->Forms().size(), kMixedLayout.size());
    for (const auto& form : saver_->Forms()) form->FormShow();
    test::PumpFor(30);
    ASSERT_EQ(engines_.size(), choice_ == MonitorChoice::Every ? kMixedLayout.size() : 1);
    test::SetScreenSaverRunning(true);
  }

  int RunningEngines() const {
    int running = 0;
    for (const auto& form : saver_->Forms()) running += form->Engine ? 1 : 0;
    return running;
  }
  LRESULT SendTo(std::size_t form, UINT message, WPARAM wParam = 0) {
    return SendMessageW(saver_->Forms()[form]->Handle(), message, wParam, MAKELPARAM(40, 40));
  }

  // Which monitors rain in the next session made.
  static inline MonitorChoice choice_ = MonitorChoice::Every;
  test::DesktopPasswordSetting desktop_;
  MemoryRegistry noSettings_;
  int baseline_ = 0;
  std::vector<Monitor> layout_;
  std::unique_ptr<SaverSession> saver_;
  std::vector<EngineRef> engines_;
  std::vector<int> cellSizes_;
};

TEST_F(SaverSessionMixedDensity, EachFormCoversItsMonitorWithCellsForItsDensity) {
  ASSERT_FALSE(saver_->Failed());
  ASSERT_EQ(saver_->Forms().size(), kMixedLayout.size());
  EXPECT_EQ(test::CursorCount() - baseline_, -1) << "the cursor is hidden once for all";
  StartAll();
  for (std::size_t i = 0; i < kMixedLayout.size(); ++i) {
    SCOPED_TRACE(i);
    const TfrmFullScreen& form = *saver_->Forms()[i];
    const Monitor& monitor = kMixedLayout[i];
    RECT window;
    GetWindowRect(form.Handle(), &window);
    EXPECT_TRUE(EqualRect(&window, &monitor.Area))
        << window.left << "," << window.top << "," << window.right << "," << window.bottom;
    EXPECT_TRUE(EqualRect(&form.Bounds(), &monitor.Area));
    EXPECT_EQ(form.Display().Width, monitor.Width());
    EXPECT_EQ(form.Display().Height, monitor.Height());
    EXPECT_EQ(form.Display().PixelsPerInch, monitor.PixelsPerInch);
    EXPECT_EQ(cellSizes_[i], kCellSizes[i]);
  }
}

// Only the primary monitor rains: every monitor still has its black window, the others no engine.
class SaverSessionPrimaryOnly : public SaverSessionMixedDensity {
 protected:
  void SetUp() override {
    choice_ = MonitorChoice::PrimaryOnly;
    SaverSessionMixedDensity::SetUp();
  }
  void TearDown() override {
    SaverSessionMixedDensity::TearDown();
    choice_ = MonitorChoice::Every;
  }
};

TEST_F(SaverSessionPrimaryOnly, EveryMonitorHasItsBlackWindowButOnlyThePrimaryOneRains) {
  StartAll();
  ASSERT_EQ(saver_->Forms().size(), kMixedLayout.size());
  for (std::size_t i = 0; i < kMixedLayout.size(); ++i) {
    SCOPED_TRACE(i);
    const TfrmFullScreen& form = *saver_->Forms()[i];
    RECT window;
    GetWindowRect(form.Handle(), &window);
    EXPECT_TRUE(EqualRect(&window, &kMixedLayout[i].Area));
    EXPECT_EQ(static_cast<bool>(form.Engine), i == 0);
    EXPECT_EQ(form.Rains(), i == 0);
  }
  EXPECT_EQ(cellSizes_, std::vector<int>{kCellSizes[0]}) << "the primary engine as ever";
}

// A key, a click or a burst of moves on any monitor's form ends the whole saver, once.
// With only the primary monitor raining, input on a black monitor's form ends it all the same.
struct InputOnForm {
  std::size_t form;
  enum Kind { Key, Click, Moves } kind;
  MonitorChoice monitors = MonitorChoice::Every;
};

std::string NameOf(const InputOnForm& c) {
  static const char* const kinds[] = {"Key", "Click", "Moves"};
  return std::string(kinds[c.kind]) + "OnForm" + std::to_string(c.form) +
         (c.monitors == MonitorChoice::PrimaryOnly ? "PrimaryOnly" : "");
}

void PrintTo(const InputOnForm& c, std::ostream* os) {
  *os << NameOf(c);
}

class SaverSessionInput : public SaverSessionMixedDensity,
                          public testing::WithParamInterface<InputOnForm> {
 protected:
  void SetUp() override {
    choice_ = GetParam().monitors;
    SaverSessionMixedDensity::SetUp();
  }
  void TearDown() override {
    SaverSessionMixedDensity::TearDown();
    choice_ = MonitorChoice::Every;
  }
  void Give(const InputOnForm& c) {
    switch (c.kind) {
      case InputOnForm::Key:
        SendTo(c.form, WM_KEYDOWN, VK_SPACE);
        break;
      case InputOnForm::Click:
        SendTo(c.form, WM_LBUTTONDOWN, MK_LBUTTON);
        break;
      case InputOnForm::Moves:
        for (int i = 0; i < 7; ++i) SendTo(c.form, WM_MOUSEMOVE);
        break;
    }
  }
};

TEST_P(SaverSessionInput, EndsEverythingOnceAndPutsBackCursorAndFlag) {
  const InputOnForm& c = GetParam();
  StartAll();
  for (std::size_t form = 0; form < kMixedLayout.size(); ++form) SendTo(form, WM_MOUSEMOVE);
  SendTo(0, WM_TIMER, TfrmFullScreen::Timer1Id);
  EXPECT_FALSE(saver_->Closed()) << "moves spread over the monitors, then a refill";

  Give(c);
  EXPECT_TRUE(saver_->Closed());
  EXPECT_EQ(RunningEngines(), 0) << "every engine is told to stop";
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_EQ(test::CursorCount(), baseline_);

  // Once: more input and closes on every form neither show the cursor nor touch the flag again.
  test::SetScreenSaverRunning(true);
  for (std::size_t form = 0; form < kMixedLayout.size(); ++form) {
    Give(InputOnForm{form, c.kind});
    SendTo(form, WM_CLOSE);
  }
  EXPECT_EQ(test::CursorCount(), baseline_);
  EXPECT_TRUE(test::ScreenSaverRunning());
  test::SetScreenSaverRunning(false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaverSessionInput,
    testing::Values(InputOnForm{0, InputOnForm::Key}, InputOnForm{1, InputOnForm::Key},
                    InputOnForm{2, InputOnForm::Key}, InputOnForm{0, InputOnForm::Click},
                    InputOnForm{1, InputOnForm::Click}, InputOnForm{2, InputOnForm::Click},
                    InputOnForm{0, InputOnForm::Moves}, InputOnForm{1, InputOnForm::Moves},
                    InputOnForm{2, InputOnForm::Moves},
                    InputOnForm{0, InputOnForm::Key, MonitorChoice::PrimaryOnly},
                    InputOnForm{2, InputOnForm::Key, MonitorChoice::PrimaryOnly},
                    InputOnForm{1, InputOnForm::Click, MonitorChoice::PrimaryOnly},
                    InputOnForm{2, InputOnForm::Moves, MonitorChoice::PrimaryOnly}),
    [](const testing::TestParamInfo<InputOnForm>& info) { return NameOf(info.param); });

// Every form hears of a display change: an unchanged layout goes on, a changed one asks once.
TEST_F(SaverSessionMixedDensity, AChangeOfTheMonitorsHeardByEveryFormAsksOnce) {
  test::PasswordLibraryDouble library;
  ASSERT_TRUE(library.Installed());
  library.SetAnswer(false);
  desktop_.SetInteger(1);
  StartAll();
  for (std::size_t form = 0; form < kMixedLayout.size(); ++form) SendTo(form, WM_DISPLAYCHANGE);
  EXPECT_EQ(library.Calls(), 0) << "the same monitors";

  layout_.pop_back();
  for (std::size_t form = 0; form < kMixedLayout.size(); ++form) SendTo(form, WM_DISPLAYCHANGE);
  EXPECT_EQ(library.Calls(), 1) << "one question for one change";
  EXPECT_FALSE(saver_->Closed()) << "the password was refused";
  EXPECT_EQ(RunningEngines(), 3);
  EXPECT_EQ(test::CursorCount() - baseline_, -1);

  library.SetAnswer(true);
  layout_[1].Area.right -= 640;
  SendTo(1, WM_DISPLAYCHANGE);
  EXPECT_EQ(library.Calls(), 2);
  EXPECT_EQ(library.LastWindow(), saver_->Forms()[1]->Handle());
  EXPECT_TRUE(saver_->Closed());
  EXPECT_FALSE(test::ScreenSaverRunning());
  EXPECT_EQ(test::CursorCount(), baseline_);
  EXPECT_TRUE(DeleteFileA(test::PasswordLibraryDouble::InstalledPath().c_str()));
}

// Monitors larger than the grid, with the settings store in the real registry: each form lays
// its monitor out in bands side by side with the cells its engines take from the same store, one
// real engine per band, each laid out for its band's size (the monitor's full height) on a
// surface of its own.
struct LargeLayout {
  const char* name;
  int cellSizeIndex;  // -1: no store, the built-in 24-pixel cells
  std::vector<Monitor> monitors;
  std::vector<int> bands;      // per monitor
  std::vector<int> cellSides;  // per monitor
};

void PrintTo(const LargeLayout& c, std::ostream* os) {
  *os << c.name;
}

struct LaidOut {
  int cellSize, maxCol, maxRow;
  EngineDisplay display;
  const DrawingSurface* canvas;
  Rect area;
};

class RecordedRain : public TSaverThread {
 public:
  RecordedRain(DrawingSurface* canvas, const Rect& area, const EngineDisplay& display,
               RegistryKey& store, std::vector<LaidOut>& laid)
      : TSaverThread(Win32EnginePlatform::Instance(), canvas, area, display, store) {
    laid.push_back({CellSize, MaxCol, MaxRow, Display, canvas, area});
    FrameDelay = 5;
  }
  void DoFrame() override {}
};

class SaverSessionLargeMonitors : public testing::TestWithParam<LargeLayout> {
 protected:
  void SetUp() override {
    Win32EnginePlatform::Instance();
    desktop_.Remove();
    test::SetScreenSaverRunning(false);
    test::DeleteKeyTree(storeKey_);
    if (GetParam().cellSizeIndex >= 0) {
      MemoryRegistry settings;
      test::StoreDefaults(settings);
      test::Store(settings, "CellSize", GetParam().cellSizeIndex);
      ASSERT_TRUE(test::ImportKey(settings, storeKey_, storeKey_));
    }
    saver_ = std::make_unique<SaverSession>(
        [this](DrawingSurface* canvas, const Rect& area, const EngineDisplay& display) {
          Win32RegistryKey store;
          engines_.push_back(
              TSaverBasics::Launch<RecordedRain>(canvas, area, display, store, laid_));
          return engines_.back();
        },
        GetDC, [] { return GetParam().monitors; });
  }
  void TearDown() override {
    test::EndSession(saver_, engines_);
    test::DeleteKeyTree(storeKey_);
  }

  const std::string storeKey_{StoreKeyPath};
  test::DesktopPasswordSetting desktop_;
  std::unique_ptr<SaverSession> saver_;
  std::vector<EngineRef> engines_;
  std::vector<LaidOut> laid_;
};

TEST_P(SaverSessionLargeMonitors, CoverEachMonitorWithBandsOfEnginesThatAKeyEndsAtOnce) {
  const LargeLayout& c = GetParam();
  ASSERT_FALSE(saver_->Failed());
  ASSERT_EQ(saver_->Forms().size(), c.monitors.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < c.monitors.size(); ++i) {
    SCOPED_TRACE("monitor " + std::to_string(i));
    TfrmFullScreen& form = *saver_->Forms()[i];
    form.FormShow();
    const int width = c.monitors[i].Width(), height = c.monitors[i].Height();
    ASSERT_EQ(static_cast<int>(form.Bands().size()), c.bands[i]);
    ASSERT_EQ(form.Engine.All().size(), form.Bands().size()) << "one engine per band";
    ASSERT_EQ(laid_.size(), next + form.Bands().size());
    const std::vector<Rect> expected = BandLayout(width, height, c.cellSides[i]);
    for (std::size_t t = 0; t < form.Bands().size(); ++t, ++next) {
      SCOPED_TRACE("band " + std::to_string(t));
      const Rect& band = form.Bands()[t];
      const LaidOut& engine = laid_[next];
      EXPECT_EQ(band.Left, expected[t].Left);
      EXPECT_EQ(band.Top, expected[t].Top);
      EXPECT_EQ(band.Right, expected[t].Right);
      EXPECT_EQ(band.Bottom, expected[t].Bottom);
      // The cells the form laid its bands out with are the ones its engines took from the store.
      EXPECT_EQ(engine.cellSize, c.cellSides[i]);
      EXPECT_EQ(engine.display.Width, band.Right - band.Left);
      EXPECT_EQ(engine.display.Height, height) << "as tall as the monitor";
      EXPECT_EQ(engine.display.PixelsPerInch, c.monitors[i].PixelsPerInch);
      EXPECT_EQ(engine.area.Bottom, band.Bottom - band.Top);
      EXPECT_GE((engine.maxCol + 1) * engine.cellSize, engine.display.Width);
      EXPECT_GE((engine.maxRow + 1) * engine.cellSize, engine.display.Height);
      if (form.Bands().size() > 1 && t > 0) {
        EXPECT_NE(engine.canvas, laid_[next - 1].canvas) << "each band draws on its own part";
      }
    }
  }
  test::PumpFor(30);
  test::SetScreenSaverRunning(true);
  SendMessageW(saver_->Forms().back()->Handle(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(saver_->Closed());
  for (const auto& form : saver_->Forms()) EXPECT_FALSE(form->Engine);
  EXPECT_FALSE(test::ScreenSaverRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaverSessionLargeMonitors,
    testing::Values(LargeLayout{"DefaultCells",
                                -1,
                                {{nullptr, RECT{0, 0, 5120, 1440}, true, 96},
                                 {nullptr, RECT{5120, 0, 6200, 1920}, false, 96},
                                 {nullptr, RECT{-7680, -4320, 0, 0}, false, 144}},
                                {2, 1, 2},
                                {24, 24, 36}},
                    LargeLayout{"EightPixelCells",
                                0,
                                {{nullptr, RECT{0, 0, 3840, 2160}, true, 96},
                                 {nullptr, RECT{3840, 0, 11520, 4320}, false, 96},
                                 {nullptr, RECT{0, 2160, 1920, 3240}, false, 192}},
                                {3, 6, 1},
                                {8, 8, 16}}),
    [](const testing::TestParamInfo<LargeLayout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drellow
