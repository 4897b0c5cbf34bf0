// Displays taller than the grid: the engine's grid is as tall as the display, and drops and
// changes in place reach all of it as they reach the grid of a display that fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/engine_rig.h"

namespace drellow {
namespace {

// An engine laid out for a display of `width` x `height` at `cellIndex`, drawing on a small
// surface: only the grid and the trace matter here.
struct TallRig : test::EngineRig {
  TallRig(int width, int height, int cellIndex, bool preview = false) : EngineRig(64, 64, preview) {
    display = EngineDisplay{width, height, 96, preview};
    test::StoreDefaults(registry);
    test::Store(registry, "CellSize", cellIndex);
  }
};

// Keeps every paint, and nothing else: long runs need no trace lines.
struct PaintLog : EngineObserver {
  struct Paint {
    int row;
    std::uint8_t kind;
  };
  void OnPaint(int, int row, std::uint8_t, std::uint8_t kind) override {
    paints.push_back({row, kind});
  }
  std::vector<Paint> paints;
};

TEST(TallGrid, HasAsManyRowsAsTheDisplayAndTwoDropSlotsARow) {
  struct Case {
    const char* name;
    int width, height, cellIndex;
    bool preview;
    int rows, slots, maxRow;
  };
  const Case cases[] = {
      {"fits at 8", 1280, 1024, 0, false, 129, 257, 128},
      {"129 rows exactly", 1288, 129 * 8, 0, false, 129, 257, 128},
      {"a pixel more", 1288, 129 * 8 + 1, 0, false, 130, 259, 129},
      {"portrait 4K at defaults", 2160, 3840, 3, false, 160, 319, 159},
      {"8K band at 8", 1280, 4320, 0, false, 540, 1079, 539},
      {"a part row at the bottom", 1280, 4321, 0, false, 541, 1081, 540},
      {"preview of a tall window", 300, 4000, 3, true, 129, 257, 24},
      {"taller than any monitor", 64, 1 << 20, 0, false, TSaverThread::TallestGridRows,
       2 * TSaverThread::TallestGridRows - 1, TSaverThread::TallestGridRows - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TallRig rig(c.width, c.height, c.cellIndex, c.preview);
    TSaverThread& e = rig.Build();
    EXPECT_EQ(e.Rows, c.rows);
    EXPECT_EQ(e.Slots, c.slots);
    EXPECT_EQ(e.MaxRow, c.maxRow);
    EXPECT_EQ(e.MaxCol, std::min(c.preview ? 32 : c.width / e.CellSize, 160));
    // Every row of the grid, the last included, is held and emptied by a reset.
    e.Chars[160][static_cast<std::size_t>(c.rows - 1)] = 'X';
    e.ResetGrid();
    EXPECT_EQ(e.Chars[160][static_cast<std::size_t>(c.rows - 1)], ' ');
  }
}

// At the busiest rates a tracer and an eraser start on every frame and run down to the last row:
// a tall grid has slots enough for all of them, so its rain is as dense as on a grid that fits.
TEST(TallGrid, DropsStartOnEveryFrameAndReachTheLastRow) {
  for (const int height : {1024, 4320}) {
    SCOPED_TRACE(height);
    TallRig rig(1280, height, 0);
    test::StoreBusy(rig.registry);
    test::Store(rig.registry, "CellSize", 0);
    PaintLog trace;
    TSaverThread& e = rig.Build(&trace);
    e.Canvas = nullptr;
    constexpr int frames = 1500;
    int started = 0, lowestHead = 0, lowestErased = 0;
    for (int frame = 0; frame < frames; ++frame) {
      trace.paints.clear();
      e.DoFrame();
      for (const PaintLog::Paint& p : trace.paints) {
        // A drop's first step puts a tracer's head, or an eraser's faded glyph, on row 1.
        if (p.row == 1 && (p.kind == pkHead || p.kind == pkFaded)) ++started;
        if (p.kind == pkHead) lowestHead = std::max(lowestHead, p.row);
        if (p.kind == pkFaded) lowestErased = std::max(lowestErased, p.row);
      }
    }
    EXPECT_EQ(lowestHead, e.MaxRow);
    EXPECT_EQ(lowestErased, e.MaxRow);
    // Two a frame, less the first frame's (none run yet).
    EXPECT_GE(started, 2 * (frames - 1));
    EXPECT_LE(e.LastDrop, e.Slots - 1);
  }
}

// Changes in place are spread over every row of a tall grid, and as many a cell as on a grid that
// fits: with the screen full of glyphs and nothing else moving, every paint is one.
TEST(TallGrid, ChangesInPlaceReachItsBottomAsOftenACellAsOnTheGrid) {
  struct Result {
    double perCell;
    int lowest;
    double bottomShare;
  };
  const auto run = [](int height) {
    TallRig rig(1280, height, 0);
    for (const char* quiet : {"Tracers", "Erasers", "Scrolling", "Shocks"}) {
      test::Store(rig.registry, quiet, 0);
    }
    PaintLog trace;
    TSaverThread& e = rig.Build(&trace);
    e.Canvas = nullptr;
    for (int c = 0; c < TSaverThread::GridColumns; ++c) {
      for (int r = 0; r < e.Rows; ++r)
        e.Chars[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = 'A';
    }
    trace.paints.clear();
    constexpr int frames = 3000;
    for (int frame = 0; frame < frames; ++frame) e.DoFrame();
    int lowest = 0, bottom = 0;
    for (const PaintLog::Paint& p : trace.paints) {
      EXPECT_EQ(p.kind, pkTrail);
      lowest = std::max(lowest, p.row);
      bottom += p.row >= (e.Rows - 1) * 3 / 4;
    }
    const double paints = static_cast<double>(trace.paints.size());
    return Result{paints / frames / (160.0 * (e.Rows - 1)), lowest, bottom / paints};
  };
  const Result fits = run(1024);
  const Result tall = run(4320);
  EXPECT_EQ(fits.lowest, 127);
  EXPECT_EQ(tall.lowest, 538) << "every row but the last, as on the grid that fits";
  EXPECT_NEAR(tall.bottomShare, 0.25, 0.02);
  EXPECT_NEAR(tall.perCell / fits.perCell, 1.0, 0.08);
}

}  // namespace
}  // namespace drellow
