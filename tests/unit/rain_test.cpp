#include <gtest/gtest.h>

#include "common/engine_rig.h"
#include "common/trace_recorder.h"
#include "platform/null_surface.h"

namespace drellow {
namespace {

using test::EngineRig;
using test::TraceRecorder;

// A configured engine on a raster screen, with no drops, scrolling or shocks unless a test asks.
struct RainRig : EngineRig {
  RainRig(int width = 1024, int height = 768) : EngineRig(width, height) {
    test::StoreDefaults(registry);
    test::Store(registry, "FontMirror", 0);
    for (const char* quiet : {"Tracers", "Erasers", "Scrolling", "Shocks"}) {
      test::Store(registry, quiet, 0);
    }
    Build(&trace);
    trace.Clear();
  }
  TSaverThread& e() { return *engine; }
  void AddRunningDrop(int column, int row, DropKind kind) {
    ++e().LastDrop;
    const auto s = static_cast<std::size_t>(e().LastDrop);
    e().Drops.Column[s] = static_cast<std::uint8_t>(column);
    e().Drops.Row[s] = static_cast<std::uint8_t>(row);
    e().Drops.Kind[s] = kind;
  }
  TraceRecorder trace;
};

// Records every fill, to see what the first frame clears.
class FillRecorder : public NullBitmap {
 public:
  void FillRect(const Rect& rect) override { fills.push_back(rect); }
  std::vector<Rect> fills;
};

TEST(ResetGrid, BlacksTheScreenEmptiesEveryCellAndEndsDropsAndShocks) {
  RainRig rig;
  TSaverThread& e = rig.e();
  e.Chars[160][128] = 'X';
  e.Chars[0][0] = 'Y';
  rig.AddRunningDrop(3, 4, dkTracer);
  e.ShockGrowing = e.ShockErasing = true;
  e.ShockRadius = 4;
  rig.surface.SetPixel(1023, 767, 0xFFFFFF);
  e.ResetGrid();
  EXPECT_EQ(e.Chars[160][128], ' ');
  EXPECT_EQ(e.Chars[0][0], ' ');
  EXPECT_EQ(e.LastDrop, -1);
  EXPECT_FALSE(e.ShockGrowing || e.ShockErasing);
  EXPECT_EQ(e.ShockRadius, 4) << "radii are kept";
  EXPECT_EQ(rig.surface.Pixel(1023, 767), 0u);
  EXPECT_EQ(rig.surface.Pen(), PenStyle::Off);
  EXPECT_TRUE(rig.trace.paints.empty());
}

TEST(DoFrame, TheFirstFrameClears2100By2100PixelsWhateverTheSurface) {
  MemoryRegistry registry;
  MemoryRegistryKey key(registry);
  ManualPlatform platform;
  FillRecorder surface;
  TSaverThread engine(platform, &surface, Rect{0, 0, 320, 200}, EngineDisplay{640, 480}, key);
  ASSERT_TRUE(engine.NeedsClear);
  surface.fills.clear();
  engine.DoFrame();
  ASSERT_FALSE(surface.fills.empty());
  const Rect first = surface.fills.front();
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(first.Top, 0);
  EXPECT_EQ(first.Right, 2100);
  EXPECT_EQ(first.Bottom, 2100);
  EXPECT_FALSE(engine.NeedsClear);
  surface.fills.clear();
  engine.DoFrame();
  for (const Rect& fill : surface.fills) EXPECT_LT(fill.Right, 2100) << "cleared only once";
}

// Nothing guarantees what a window that is not erased holds when it is first shown: the first
// frame blacks out every pixel of the screen, also beyond 2100 pixels across or down.
TEST(DoFrame, TheFirstFrameBlacksOutTheWholeScreenHoweverLarge) {
  const struct {
    int width, height;
  } screens[] = {{2400, 300}, {300, 2400}, {2200, 2150}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    RainRig rig(screen.width, screen.height);
    // Whatever the window held before its first frame.
    rig.surface.SetBrushColor(0xFFFFFF);
    rig.surface.FillRect(Rect{0, 0, screen.width, screen.height});
    rig.e().DoFrame();
    ASSERT_TRUE(rig.trace.paints.empty()) << "a quiet frame paints no cell";
    int lit = 0;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) lit += rig.surface.Pixel(x, y) != 0;
    }
    EXPECT_EQ(lit, 0);
  }
}

TEST(ScrollColumn, MovesTheColumnDownOneCellAndRefillsOrEmptiesItsTop) {
  for (bool live : {true, false}) {
    RainRig rig;
    TSaverThread& e = rig.e();
    for (int r = 0; r <= e.MaxRow; ++r) e.PaintCell(4, r, static_cast<std::uint8_t>('A' + r % 26), pkTrail);
    RasterSurface before = rig.surface;
    e.ColumnLive[4] = live;
    rig.trace.Clear();
    e.ScrollColumn(4);
    for (int r = 1; r <= e.MaxRow; ++r) EXPECT_EQ(e.Chars[4][static_cast<std::size_t>(r)], 'A' + (r - 1) % 26);
    // Pixels of rows 0..MaxRow-1 now stand one cell lower, within the area's height.
    for (int y = 24; y < 768; ++y) {
      for (int x = 96; x < 120; ++x) ASSERT_EQ(rig.surface.Pixel(x, y), before.Pixel(x, y - 24));
    }
    // Neighbouring columns are untouched.
    for (int y = 0; y < 768; y += 7) EXPECT_EQ(rig.surface.Pixel(120, y), before.Pixel(120, y));
    ASSERT_EQ(rig.trace.lines.front(), "scroll 4");
    if (live) {
      ASSERT_EQ(rig.trace.paints.size(), 1u);
      EXPECT_EQ(rig.trace.paints[0].row, 0);
      EXPECT_EQ(rig.trace.paints[0].kind, pkTrail);
      EXPECT_EQ(e.Chars[4][0], rig.trace.paints[0].glyph);
    } else {
      EXPECT_TRUE(rig.trace.paints.empty());
      EXPECT_EQ(e.Chars[4][0], ' ');
      for (int y = 0; y < 24; ++y) {
        for (int x = 96; x < 120; ++x) ASSERT_EQ(rig.surface.Pixel(x, y), 0u);
      }
    }
  }
}

TEST(AddDrop, RateDecidesHowOftenAndTheDrawComesBeforeTheSlotTest) {
  struct Case {
    int rate;
    int added;  // of 1200 frames
    int low, high;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 300, 230, 370}, {2, 400, 330, 470},
                        {3, 600, 530, 670}, {4, 1200, 1200, 1200}, {5, 1200, 1200, 1200}};
  for (const Case& c : cases) {
    RainRig rig;
    TSaverThread& e = rig.e();
    int added = 0;
    for (int i = 0; i < 1200; ++i) {
      e.LastDrop = -1;
      e.AddDrop(c.rate, dkTracer);
      added += e.LastDrop + 1;
    }
    EXPECT_GE(added, c.low) << "rate " << c.rate;
    EXPECT_LE(added, c.high) << "rate " << c.rate;
  }
  RainRig rig;
  TSaverThread& e = rig.e();
  e.LastDrop = 256;
  const std::uint32_t seed = RandSeed = 77;
  e.AddDrop(5, dkTracer);
  EXPECT_EQ(e.LastDrop, 256) << "257 drops run at most";
  EXPECT_EQ(RandSeed, seed * 134775813u + 1u) << "one draw was still made";
  e.LastDrop = 255;
  e.AddDrop(5, dkEraser);
  EXPECT_EQ(e.LastDrop, 256);
  EXPECT_EQ(e.Drops.Row[256], 0);
  EXPECT_EQ(e.Drops.Kind[256], dkEraser);
  EXPECT_LE(e.Drops.Column[256], e.MaxCol);
}

TEST(StepDrops, TracersWriteATrailAndABrightHead) {
  RainRig rig;
  TSaverThread& e = rig.e();
  e.Chars[7][4] = 'K';
  rig.AddRunningDrop(7, 3, dkTracer);
  e.Chars[7][3] = 'J';
  e.StepDrops();
  ASSERT_EQ(rig.trace.paints.size(), 2u);
  EXPECT_EQ(rig.trace.paints[0], (TraceRecorder::Paint{7, 3, 'J', pkTrail}));
  EXPECT_EQ(rig.trace.paints[1], (TraceRecorder::Paint{7, 4, 'K', pkHead}));
  // Into an empty cell the head brings a fresh glyph.
  rig.trace.Clear();
  e.StepDrops();
  ASSERT_EQ(rig.trace.paints.size(), 2u);
  EXPECT_NE(rig.trace.paints[1].glyph, ' ');
  EXPECT_EQ(e.Chars[7][5], rig.trace.paints[1].glyph);
}

TEST(StepDrops, AnEraserFadesItsCellAndBlacksTheOneTwoAbove) {
  RainRig rig;
  TSaverThread& e = rig.e();
  for (int r = 0; r < 10; ++r) e.Chars[2][static_cast<std::size_t>(r)] = 'M';
  rig.AddRunningDrop(2, 0, dkEraser);
  e.StepDrops();  // row 1: nothing above to black out yet
  e.StepDrops();  // row 2
  const std::vector<TraceRecorder::Paint> expected = {
      {2, 1, 'M', pkFaded}, {2, 2, 'M', pkFaded}, {2, 0, 'M', pkBlank}};
  EXPECT_EQ(rig.trace.paints, expected);
  EXPECT_EQ(e.Chars[2][1], ' ');
  EXPECT_EQ(e.Chars[2][2], ' ');
}

TEST(StepDrops, AnEraserReachingTheBottomLeavesItsLastCellDarkGreenWithASpaceInChars) {
  RainRig rig(1024, 780);  // the bottom row, 32, shows partly
  ASSERT_EQ(rig.e().MaxRow, 32);
  TSaverThread& e = rig.e();
  const int bottom = e.MaxRow;
  for (int r = 0; r <= bottom; ++r) e.PaintCell(9, r, 'W', pkTrail);
  rig.AddRunningDrop(9, bottom - 1, dkEraser);
  e.StepDrops();
  EXPECT_EQ(e.LastDrop, -1);
  EXPECT_EQ(e.Chars[9][static_cast<std::size_t>(bottom)], ' ');
  const int x = 9 * 24, y = bottom * 24;
  // The solid left column of the glyph pattern shows the faded colour on the bottom row.
  EXPECT_EQ(rig.surface.Pixel(x, y), 0x004400u);
  for (int py = (bottom - 1) * 24; py < y; ++py) EXPECT_EQ(rig.surface.Pixel(x, py), 0u);
}

TEST(StepDrops, FinishedDropsAreRemovedAndEveryOtherDropMovesExactlyOneRow) {
  RainRig rig;
  TSaverThread& e = rig.e();
  const int last = e.MaxRow - 1;
  rig.AddRunningDrop(1, 3, dkTracer);
  rig.AddRunningDrop(2, last, dkEraser);
  rig.AddRunningDrop(3, last, dkTracer);
  rig.AddRunningDrop(4, 5, dkEraser);
  rig.AddRunningDrop(5, last, dkTracer);
  rig.AddRunningDrop(6, 7, dkTracer);
  e.StepDrops();
  ASSERT_EQ(e.LastDrop, 2);
  EXPECT_EQ(e.Drops.Column[0], 1);
  EXPECT_EQ(e.Drops.Row[0], 4);
  EXPECT_EQ(e.Drops.Column[1], 4);
  EXPECT_EQ(e.Drops.Row[1], 6);
  EXPECT_EQ(e.Drops.Kind[1], dkEraser);
  EXPECT_EQ(e.Drops.Column[2], 6);
  EXPECT_EQ(e.Drops.Row[2], 8);
  // Each finished drop painted its last step at the bottom row.
  for (int column : {2, 3, 5}) {
    bool atBottom = false;
    for (const auto& p : rig.trace.paints) atBottom |= p.column == column && p.row == e.MaxRow;
    EXPECT_TRUE(atBottom) << column;
  }
}

// From the fuzz target of settings to engine: on a display lower than one cell the grid has one
// row (MaxRow 0), and a drop's one step still puts its head on row 1 before it ends.
TEST(StepDrops, OnAGridOfOneRowADropTakesOneStepToRowOneAndEnds) {
  struct Case {
    DropKind kind;
    std::vector<TraceRecorder::Paint> paints;
  };
  const Case cases[] = {
      {dkTracer, {{3, 0, 'Q', pkTrail}, {3, 1, 'R', pkHead}}},
      {dkEraser, {{3, 1, 'R', pkFaded}, {3, 0, 'Q', pkBlank}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind == dkTracer ? "tracer" : "eraser");
    RainRig rig(7, 3);
    TSaverThread& e = rig.e();
    ASSERT_EQ(e.MaxRow, 0);
    e.Chars[3][0] = 'Q';
    e.Chars[3][1] = 'R';
    rig.AddRunningDrop(3, 0, c.kind);
    e.StepDrops();
    EXPECT_EQ(rig.trace.paints, c.paints);
    EXPECT_EQ(e.LastDrop, -1);
  }
}

TEST(DoFrame, TracersFourAndFiveBehaveTheSame) {
  std::vector<std::string> traces[2];
  for (int i = 0; i < 2; ++i) {
    EngineRig rig;
    test::StoreDefaults(rig.registry);
    test::Store(rig.registry, "Tracers", 4 + i);
    test::Store(rig.registry, "Erasers", 4 + i);
    TraceRecorder trace;
    rig.Build(&trace);
    for (int f = 0; f < 150; ++f) rig.engine->DoFrame();
    traces[i] = trace.lines;
  }
  EXPECT_EQ(traces[0], traces[1]);
}

TEST(DoFrame, NoDropsWithoutTracersAndErasersAndNoScrollWithoutScrolling) {
  RainRig rig;
  TSaverThread& e = rig.e();
  for (int f = 0; f < 300; ++f) {
    e.DoFrame();
    ASSERT_EQ(e.LastDrop, -1);
  }
  for (const auto& line : rig.trace.lines) ASSERT_NE(line.rfind("scroll", 0), 0u) << line;
  EXPECT_EQ(rig.trace.PaintsOfKind(pkShock), 0);
  EXPECT_EQ(rig.trace.PaintsOfKind(pkShockErase), 0);
}

TEST(DoFrame, TheFlashClockTicksWithTheFrameDelay) {
  struct Case {
    int speed;
    int firstToggle;  // frame after which FlashPhase first changes; 0: never
  };
  const Case cases[] = {{3, 0}, {1, 7}, {2, 21}, {0, 2}};
  for (const Case& c : cases) {
    RainRig rig;
    TSaverThread& e = rig.e();
    e.FrameDelay = PaceTable[static_cast<std::size_t>(c.speed)];
    int toggledAt = 0;
    for (int f = 1; f <= 100 && toggledAt == 0; ++f) {
      e.DoFrame();
      if (e.FlashPhase) toggledAt = f;
    }
    EXPECT_EQ(toggledAt, c.firstToggle) << "speed " << c.speed;
  }
}

TEST(DoFrame, DensityNineAlwaysMakesTheChosenColumnLive) {
  RainRig rig;
  TSaverThread& e = rig.e();
  e.Density = 9;
  for (int f = 0; f < 400; ++f) e.DoFrame();
  int live = 0;
  for (int c = 0; c <= e.MaxCol; ++c) live += e.ColumnLive[static_cast<std::size_t>(c)];
  EXPECT_EQ(live, e.MaxCol + 1);
}

}  // namespace
}  // namespace drellow
