#include <gtest/gtest.h>

#include <string>

#include "common/engine_rig.h"

namespace drellow {
namespace {

// Under the sanitizers a frame costs many times as much; fewer frames still cross every bound.
#ifdef DRELLOW_SANITIZE
constexpr long long Frames = 20'000;
#else
constexpr long long Frames = 1'000'000;
#endif

// Counts every scroll and paint outside where the engine may touch. Drops, their wipes and the
// shock rings stay on the grid in use (columns 0..MaxCol, rows 0..MaxRow); trails, which also
// come from changing glyphs anywhere in the arrays, stay in the arrays.
class BoundsWatch : public EngineObserver {
 public:
  void OnScroll(int column) override {
    ++scrolls;
    if (column < 0 || column > maxCol) Miss("scroll " + std::to_string(column));
  }
  void OnPaint(int column, int row, std::uint8_t, std::uint8_t kind) override {
    ++paints;
    const bool trail = kind == pkTrail;
    const int lastColumn = trail ? TSaverThread::GridColumns - 1 : maxCol;
    const int lastRow = trail ? TSaverThread::GridRows - 1 : maxRow;
    if (column < 0 || column > lastColumn || row < 0 || row > lastRow || kind > pkShockErase) {
      Miss("paint " + std::to_string(column) + " " + std::to_string(row) + " kind " +
           std::to_string(kind));
    }
  }
  void Miss(const std::string& what) {
    if (misses++ == 0) first = what + " in frame " + std::to_string(frame);
  }

  int maxCol = 0, maxRow = 0;
  long long frame = 0, scrolls = 0, paints = 0, misses = 0;
  std::string first;
};

// A night at the default pace is about a million frames: the worst case runs them headless, with
// no surface, and its counters, clock, drops and shock ring stay in their ranges throughout.
TEST(LongRun, AMillionFramesAtTheWorstCaseStayInsideTheGrid) {
  struct Case {
    const char* name;
    bool preview;
  };
  // The full screen has the most drops and scrolls; the preview's pace also moves the flash clock.
  const Case cases[] = {{"1920 x 1080", false}, {"preview", true}};
  for (const Case& c : cases) {
    test::EngineRig rig(1920, 1080, c.preview);
    ASSERT_TRUE(
        rig.registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/../../bench/worst-case.reg"));
    BoundsWatch watch;
    TSaverThread& e = rig.Build(&watch);
    e.Canvas = nullptr;
    watch.maxCol = e.MaxCol;
    watch.maxRow = e.MaxRow;
    long long shocks = 0, flashes = 0, stateMisses = 0;
    std::string firstState;
    bool flash = e.FlashPhase;
    for (watch.frame = 1; watch.frame <= Frames; ++watch.frame) {
      e.DoFrame();
      shocks += e.ShockGrowing && e.ShockRadius == 2;
      flashes += e.FlashPhase != flash;
      flash = e.FlashPhase;
      const bool inside = e.LastDrop >= -1 && e.LastDrop < TSaverThread::DropSlots &&
                          e.FlashClock >= 0 && e.FlashClock <= 200 && e.ShockCol >= 0 &&
                          e.ShockCol <= e.MaxCol && e.ShockRow >= 0 && e.ShockRow <= e.MaxRow &&
                          e.ShockRadius >= 0 && e.ShockRadius <= TSaverThread::GridColumns &&
                          e.EraseRadius >= -5 && e.EraseRadius <= e.ShockRadius;
      if (!inside && stateMisses++ == 0) firstState = "frame " + std::to_string(watch.frame);
    }
    for (int slot = 0; slot <= e.LastDrop; ++slot) {
      const auto s = static_cast<std::size_t>(slot);
      EXPECT_LE(e.Drops.Column[s], e.MaxCol) << c.name;
      EXPECT_LE(e.Drops.Row[s], e.MaxRow) << c.name;
    }
    EXPECT_EQ(watch.misses, 0) << c.name << ": first " << watch.first;
    EXPECT_EQ(stateMisses, 0) << c.name << ": first out of range in " << firstState;
    // The run went through what it is meant to check.
    EXPECT_GT(watch.paints, Frames * 20) << c.name;
    EXPECT_GT(watch.scrolls, Frames) << c.name;
    EXPECT_GT(shocks, Frames / 100) << c.name;
    if (c.preview) {
      EXPECT_GT(flashes, Frames / 20) << c.name;
    }
  }
}

}  // namespace
}  // namespace drellow
