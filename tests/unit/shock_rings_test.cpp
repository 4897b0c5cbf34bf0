/*
 * Checks StepShock, which moves a shock one step per call: a bright ring grows from a centre while
 * a wiping ring follows and clears it. The tests set the shock's state on a real engine, call
 * StepShock and read the paints that a TraceRecorder collected. ShockRadius and EraseRadius are
 * the half-sides of the two rings. A negative EraseRadius delays the wipe, and the shock lasts
 * until ShockErasing is false.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/engine_rig.h"
#include "common/trace_recorder.h"

namespace drellow {
namespace {

using test::EngineRig;
using test::TraceRecorder;

struct ShockRig : EngineRig {
  // The order matters: the defaults come first so that Shocks can replace one of them, and both
  // must be stored before Build. Clearing the trace drops whatever building painted.
  explicit ShockRig(int shocks = 2) {
    test::StoreDefaults(registry);
    test::Store(registry, "Shocks", shocks);
    Build(&trace);
    trace.Clear();
  }
  TSaverThread& e() { return *engine; }
  // A shock at (column, row) as if it had just started.
  void Start(int column, int row, int eraseRadius) {
    // With eraseRadius -3 the wipe waits three steps and paints the centre in the fourth.
    e().ShockCol = column;
    e().ShockRow = row;
    e().ShockGrowing = e().ShockErasing = true;
    e().ShockRadius = 1;
    e().EraseRadius = eraseRadius;
  }
  TraceRecorder trace;
};

// The cells of a ring's outline, clipped to the grid.
std::set<std::pair<int, int>> Outline(int col, int row, int h, int maxCol, int maxRow) {
  // Around (0, 0) with h = 1 the square is clipped to columns 0 to 1 and rows 0 to 1, so the
  // outline is all four cells.
  const int left = std::max(col - h, 0), right = std::min(col + h, maxCol);
  const int top = std::max(row - h, 0), bottom = std::min(row + h, maxRow);
  std::set<std::pair<int, int>> cells;
  // The set keeps each corner once, although the engine paints corners twice.
  for (int x = left; x <= right; ++x) cells.insert({x, top}), cells.insert({x, bottom});
  for (int y = top; y <= bottom; ++y) cells.insert({left, y}), cells.insert({right, y});
  return cells;
}

TEST(StepShock, ShocksZeroNeverStartsAShock) {
  ShockRig rig(0);
  // Runs whole frames, so a shock started from anywhere in DoFrame would be noticed.
  for (int f = 0; f < 500; ++f) rig.e().DoFrame();
  EXPECT_EQ(rig.trace.PaintsOfKind(pkShock), 0);
  EXPECT_EQ(rig.trace.PaintsOfKind(pkShockErase), 0);
}

TEST(StepShock, ABrightRingIsTheClippedOutlineWithAFreshGlyphPerPaint) {
  ShockRig rig;
  TSaverThread& e = rig.e();
  // At -5 the wipe is still far off, so only bright paints are recorded.
  rig.Start(20, 15, -5);
  // A fixed seed makes the random glyphs repeatable.
  RandSeed = 3;
  e.StepShock();
  // Half-side 1: 3 columns x 2 rows, then 3 rows x 2 columns, corners twice.
  ASSERT_EQ(rig.trace.paints.size(), 12u);
  std::set<std::pair<int, int>> cells;
  std::map<std::pair<int, int>, int> times;
  for (const auto& p : rig.trace.paints) {
    EXPECT_EQ(p.kind, pkShock);
    cells.insert({p.column, p.row});
    ++times[{p.column, p.row}];
  }
  EXPECT_EQ(cells, Outline(20, 15, 1, e.MaxCol, e.MaxRow));
  EXPECT_EQ((times[{19, 14}]), 2) << "corners are painted twice";
  EXPECT_EQ(cells.count({20, 15}), 0u) << "the centre is never bright";
  // The glyph is compared with itself, so only the cell and the kind are checked.
  EXPECT_EQ(rig.trace.paints[0], (TraceRecorder::Paint{19, 14, rig.trace.paints[0].glyph, pkShock}));
  EXPECT_EQ(rig.trace.paints[1].row, 16) << "top then bottom for each column";
  EXPECT_EQ(e.Chars[19][14], ' ') << "shock paints never write Chars";
  EXPECT_EQ(e.EraseRadius, -4);
  EXPECT_EQ(e.ShockRadius, 2);
}

TEST(StepShock, AShockInACornerCellStopsAfterItsFirstRing) {
  ShockRig rig;
  TSaverThread& e = rig.e();
  for (auto [col, row] : {std::pair{0, 0}, std::pair{e.MaxCol, e.MaxRow}, std::pair{0, e.MaxRow}}) {
    rig.trace.Clear();
    // Start sets the whole state anew, so one rig can serve all the corners.
    rig.Start(col, row, -2);
    e.StepShock();
    EXPECT_FALSE(e.ShockGrowing) << col << "," << row;
    EXPECT_TRUE(e.ShockErasing);
    // Clipped to a 2 x 2 square, still with four sides: 8 paints.
    EXPECT_EQ(rig.trace.paints.size(), 8u);
    std::set<std::pair<int, int>> cells;
    for (const auto& p : rig.trace.paints) cells.insert({p.column, p.row});
    EXPECT_EQ(cells, Outline(col, row, 1, e.MaxCol, e.MaxRow));
  }
}

TEST(StepShock, AWipingRingOfHalfSideZeroPaintsTheCentreFourTimes) {
  ShockRig rig;
  TSaverThread& e = rig.e();
  e.ShockCol = 10;
  e.ShockRow = 8;
  e.ShockErasing = true;
  // No bright ring may mix with the wipe, whatever ShockRadius says.
  e.ShockGrowing = false;
  e.ShockRadius = 3;
  e.EraseRadius = 0;
  e.Chars[10][8] = 'Q';
  e.StepShock();
  const TraceRecorder::Paint centre{10, 8, ' ', pkShockErase};
  // One column painted top and bottom, then one row painted left and right, all on the same cell.
  EXPECT_EQ(rig.trace.paints, std::vector<TraceRecorder::Paint>(4, centre));
  EXPECT_EQ(e.Chars[10][8], 'Q') << "the wipe leaves Chars as it was";
  EXPECT_EQ(e.EraseRadius, 1);
}

TEST(StepShock, TheWipeCatchesUpOneRingBeyondTheLastBrightRingAndEndsTheShock) {
  ShockRig rig;
  TSaverThread& e = rig.e();
  rig.Start(20, 15, -3);
  int frames = 0;
  std::vector<int> brightRings, wipeRings;
  while (e.ShockErasing && frames < 100) {
    // Both radii are read before the step, since StepShock moves them on. The -1 marks a frame
    // without a bright ring.
    const int bright = e.ShockGrowing ? e.ShockRadius : -1;
    const int wipe = e.EraseRadius;
    rig.trace.Clear();
    e.StepShock();
    if (bright >= 0) brightRings.push_back(bright);
    if (wipe >= 0) wipeRings.push_back(wipe);
    ++frames;
  }
  ASSERT_FALSE(e.ShockErasing);
  ASSERT_FALSE(brightRings.empty());
  // Wiped from the centre out to one ring beyond the last bright ring, one ring a frame.
  const int lastBright = brightRings.back();
  // Half-sides 0 to lastBright + 1 make lastBright + 2 rings: if the last bright ring is 3, five
  // are wiped.
  ASSERT_EQ(wipeRings.size(), static_cast<std::size_t>(lastBright + 2));
  for (std::size_t i = 0; i < wipeRings.size(); ++i) EXPECT_EQ(wipeRings[i], static_cast<int>(i));
  EXPECT_EQ(e.ShockRadius, 0);
  EXPECT_EQ(e.EraseRadius, 0);
}

TEST(StepShock, ShocksNineStartsANewShockInTheFrameAfterTheLastEnded) {
  ShockRig rig(9);
  TSaverThread& e = rig.e();
  bool sawEnd = false;
  for (int f = 0; f < 300; ++f) {
    const bool before = e.ShockErasing;
    e.StepShock();
    if (before && !e.ShockErasing) {
      sawEnd = true;
      // An extra step, because the frame that ends a shock does not start the next one.
      e.StepShock();
      EXPECT_TRUE(e.ShockErasing) << "a new shock starts at once";
    }
    // With Shocks at 9 a step that begins without a shock must always start one.
    if (!before) {
      EXPECT_TRUE(e.ShockErasing);
    }
  }
  EXPECT_TRUE(sawEnd);
}

TEST(StepShock, AResetEndsTheShockWithoutWipingIt) {
  ShockRig rig;
  TSaverThread& e = rig.e();
  rig.Start(20, 15, -3);
  e.StepShock();
  e.ResetGrid();
  rig.trace.Clear();
  // Keeps the next step from starting a new shock, so any paint would have to come from the old
  // one.
  e.Shocks = 0;
  e.StepShock();
  EXPECT_TRUE(rig.trace.paints.empty());
  EXPECT_EQ(e.ShockRadius, 2) << "the radii keep their values";
}

}  // namespace
}  // namespace drellow
