// The configuration dialog in this process, told of a new density as Windows tells it when the
// dialog moves to another monitor or the scaling changes.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <map>
#include <vector>

#include "config/config_form.h"
#include "platform/win32/monitors.h"
#include "win32_test_support.h"
#include "windows/config_dialog.h"

namespace drellow {
namespace {

// What the dialog looks like at one density: every control's place in its parent and font height.
struct Layout {
  RECT window{};
  RECT client{};
  std::map<HWND, RECT> places;
  std::map<HWND, LONG> fontHeights;
  std::map<HWND, LRESULT> thumbs;
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

Layout Measure(HWND dialog) {
  Layout layout;
  GetWindowRect(dialog, &layout.window);
  GetClientRect(dialog, &layout.client);
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) {
        auto& l = *reinterpret_cast<Layout*>(data);
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
        l.places[child] = place;
        LOGFONTA font{};
        const auto handle = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
        if (handle != nullptr && GetObjectA(handle, sizeof font, &font) != 0) {
          l.fontHeights[child] = font.lfHeight;
        }
        if (ClassOf(child) == TRACKBAR_CLASSA) {
          l.thumbs[child] = SendMessageA(child, TBM_GETTHUMBLENGTH, 0, 0);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&layout));
  return layout;
}

// The rectangle Windows suggests: the window at its place, with the client area at the density.
RECT Suggested(HWND dialog, int dpi) {
  RECT frame{0, 0, MulDiv(ConfigForm.clientWidth, dpi, 96),
             MulDiv(ConfigForm.clientHeight, dpi, 96)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  OffsetRect(&frame, 40 - frame.left, 30 - frame.top);
  return frame;
}

// Runs the dialog on this thread; `visit` runs inside its message loop once it is up, and the
// dialog is cancelled afterwards.
void WithDialog(void (*visit)(HWND dialog)) {
  static void (*pending)(HWND) = nullptr;
  pending = visit;
  const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const HWND dialog = FindWindowW(L"TfrmConfig", nullptr);
    if (dialog == nullptr) return;
    pending(dialog);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  ASSERT_NE(timer, 0u);
  RunConfigDialog(nullptr);
}

TEST(ConfigDialogDensity, ANewDensityScalesEveryControlAndItsFontAndTakesTheSuggestedPlace) {
  WithDialog([](HWND dialog) {
    if (WindowPixelsPerInch(dialog) != 96) {
      ADD_FAILURE() << "the test display runs at 96 pixels per inch";
      return;
    }
    const Layout at96 = Measure(dialog);
    ASSERT_GT(at96.places.size(), 40u);
    // A density no display has is taken as 96, as the saver and the preview take it.
    const struct {
      int sent, dpi;
    } densities[] = {{120, 120}, {144, 144}, {192, 192}, {5000, 96}, {30, 96}, {96, 96}};
    for (const auto& [sent, dpi] : densities) {
      SCOPED_TRACE(sent);
      const RECT suggested = Suggested(dialog, dpi);
      SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(sent, sent),
                   reinterpret_cast<LPARAM>(&suggested));
      const Layout now = Measure(dialog);
      EXPECT_TRUE(EqualRect(&now.window, &suggested)) << "in the suggested rectangle";
      EXPECT_EQ(now.client.right, MulDiv(ConfigForm.clientWidth, dpi, 96));
      EXPECT_EQ(now.client.bottom, MulDiv(ConfigForm.clientHeight, dpi, 96));
      for (const auto& [control, before] : at96.places) {
        ASSERT_EQ(now.places.count(control), 1u);
        const RECT& place = now.places.at(control);
        const std::string kind = ClassOf(control);
        SCOPED_TRACE(kind);
        EXPECT_EQ(place.top, MulDiv(before.top, dpi, 96));
        // Labels grow to fit their text in the new font; the rest scale exactly.
        if (kind != "Static") {
          EXPECT_EQ(place.left, MulDiv(before.left, dpi, 96));
          EXPECT_EQ(place.right - place.left, MulDiv(before.right - before.left, dpi, 96));
        }
        if (kind != "ComboBox") {
          EXPECT_EQ(place.bottom - place.top, MulDiv(before.bottom - before.top, dpi, 96));
        }
        // Track bars keep no font to report.
        if (at96.fontHeights.count(control) != 0) {
          ASSERT_EQ(now.fontHeights.count(control), 1u);
          EXPECT_EQ(now.fontHeights.at(control), -MulDiv(ConfigForm.fontPoints, dpi, 72));
        }
      }
      for (const auto& [bar, thumb] : at96.thumbs) {
        ASSERT_EQ(now.thumbs.count(bar), 1u);
        EXPECT_EQ(now.thumbs.at(bar), MulDiv(static_cast<int>(thumb), dpi, 96));
      }
    }
    // Back at 96 every control is where it started.
    const Layout back = Measure(dialog);
    for (const auto& [control, before] : at96.places) {
      ASSERT_EQ(back.places.count(control), 1u);
      EXPECT_TRUE(EqualRect(&back.places.at(control), &before)) << ClassOf(control);
    }
  });
}

}  // namespace
}  // namespace drellow
