#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <string>

#include "win32_test_support.h"
#include "windows/preview.h"

namespace drellow {
namespace {

using Results = std::map<std::string, long long>;

// Runs the preview over a host of drellow_preview_child's process and returns what it measured.
// The preview runs in a process of its own because, as in the screen saver, nothing may pump
// that thread's messages once RunPreview has returned.
Results RunHostedPreview(const std::string& layout) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string resultFile = std::string(temp) + "drellow-preview-" + layout + ".txt";
  DeleteFileA(resultFile.c_str());
  const std::string screenshot = test::ScreenshotFolder() + "\\preview-" + layout + ".bmp";
  Results results;
  {
    test::ChildProcess child(test::SiblingProgram("drellow_preview_child.exe"),
                             "\"" + resultFile + "\" " + layout + " \"" + screenshot + "\"");
    EXPECT_TRUE(child.Started());
    EXPECT_TRUE(child.WaitExit(20000)) << "the preview's loop did not end";
    EXPECT_EQ(child.ExitCode(), 0u);
  }
  std::ifstream in(resultFile);
  std::string key;
  long long value = 0;
  while (in >> key >> value) results[key] = value;
  in.close();
  DeleteFileA(resultFile.c_str());
  return results;
}

void ExpectChildLaidOverHost(Results& r) {
  EXPECT_EQ(r["rect_left"], 0);
  EXPECT_EQ(r["rect_top"], 0);
  EXPECT_EQ(r["rect_right"], 152);
  EXPECT_EQ(r["rect_bottom"], 112);
  ASSERT_EQ(r["child_found"], 1);
  EXPECT_EQ(r["child_class_ok"], 1);
  EXPECT_EQ(r["child_style"], WS_CHILD | WS_VISIBLE | WS_DISABLED);
  EXPECT_EQ(r["child_exstyle"], 0);
  EXPECT_EQ(r["class_style"], CS_PARENTDC);
  EXPECT_EQ(r["class_brush"], 0);
  EXPECT_EQ(r["class_cursor"], 0);
  EXPECT_EQ(r["class_icon"], 0);
  EXPECT_EQ(r["child_left"], 0);
  EXPECT_EQ(r["child_top"], 0);
  EXPECT_EQ(r["child_width"], 152);
  EXPECT_EQ(r["child_height"], 112);
}

TEST(PreviewWin32, RainFillsTheHostInFivePixelCellsAndStopsWithTheHost) {
  Results r = RunHostedPreview("framed");
  ASSERT_EQ(r.count("first_rain_ms"), 1u) << "no rain appeared in the host";
  EXPECT_LE(r["first_rain_ms"], 2000);
  ExpectChildLaidOverHost(r);
  EXPECT_EQ(r["engine_started"], 1);

  // Green glyphs on black inside the host; the backdrop around it untouched, although the
  // 33 x 25 preview grid of 5-pixel cells reaches past the host's 152 x 112.
  EXPECT_EQ(r["inside"], 152 * 112);
  EXPECT_GE(r["lit"], 100);
  EXPECT_LT(r["lit"], r["inside"] / 2) << "the background is not black";
  EXPECT_EQ(r["not_rain"], 0);
  EXPECT_GT(r["outside"], 0);
  EXPECT_EQ(r["outside_changed"], 0);
  // Glyphs in 5-pixel cells from the host's corner: some rows and columns of every cell dark.
  EXPECT_GE(r["dark_cell_rows"], 1);
  EXPECT_GE(r["dark_cell_columns"], 1);

  // Destroying the host ends the loop through the child's WM_DESTROY.
  ASSERT_EQ(r.count("returned_after_ms"), 1u);
  EXPECT_LE(r["returned_after_ms"], 1000);
}

// At a display scaling the preview's cells grow by density / 96, as the full-screen cells do:
// dark places in every cell of that side show that the glyphs keep to it.
TEST(PreviewWin32, OnADenserDisplayTheCellsGrowAlike) {
  for (const int ppi : {144, 192}) {
    SCOPED_TRACE(ppi);
    Results r;
    {
      const test::LogPixelsSetting scaling(static_cast<DWORD>(ppi));
      r = RunHostedPreview("framed");
    }
    EXPECT_EQ(r["cell_side"], ppi == 144 ? 8 : 10);
    EXPECT_EQ(r["engine_started"], 1);
    EXPECT_GE(r["lit"], 100);
    EXPECT_EQ(r["not_rain"], 0);
    EXPECT_EQ(r["outside_changed"], 0);
    EXPECT_GE(r["dark_cell_columns"], 1);
  }
}

TEST(PreviewWin32, OnlyTheParentsSizeCountsNotWhereItIs) {
  Results r = RunHostedPreview("offscreen");
  ExpectChildLaidOverHost(r);
  ASSERT_EQ(r.count("returned_after_ms"), 1u);
  EXPECT_LE(r["returned_after_ms"], 1000);
}

TEST(PreviewWin32, AQuitMessageFromElsewhereEndsTheLoopAndLeavesTheChild) {
  Results r = RunHostedPreview("parented");
  ASSERT_EQ(r.count("returned_after_ms"), 1u);
  EXPECT_LE(r["returned_after_ms"], 1000);
  EXPECT_EQ(r["child_kept"], 1);
}

// Frames stop while nobody can see the host and go on when it can be seen again. A frame or two
// may still run between a change and the next look at the host.
TEST(PreviewWin32, RestsWhileTheHostIsHiddenOrMinimised) {
  Results r = RunHostedPreview("hiding");
  EXPECT_GT(r["frames_shown"], 2) << "no rain before hiding";
  EXPECT_LE(r["frames_hidden_later"] - r["frames_hidden"], 1) << "frames ran while hidden";
  EXPECT_GT(r["frames_shown_again"] - r["frames_hidden_later"], 2) << "no frames once shown";
  EXPECT_EQ(r["backdrop_iconic"], 1);
  EXPECT_LE(r["frames_minimised_later"] - r["frames_minimised"], 1)
      << "frames ran while minimised";
  EXPECT_GT(r["frames_restored"] - r["frames_minimised_later"], 2) << "no frames once restored";
}

TEST(PreviewWin32, AParentThatNamesNoWindowStartsNothing) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);

  const DWORD start = GetTickCount();
  RunPreview(gone);
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_FALSE(PreviewEngine) << "an engine was started";
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, L"SaverPreviewWindow", nullptr), nullptr);
}

}  // namespace
}  // namespace drellow
