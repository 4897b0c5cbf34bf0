#include <gtest/gtest.h>

#include <string>

#include "common/bounds_watch.h"
#include "common/engine_rig.h"

namespace drellow {
namespace {

// Under the sanitizers a frame costs many times as much; fewer frames still cross every bound.
#ifdef DRELLOW_SANITIZE
constexpr long long Frames = 20'000;
#else
constexpr long long Frames = 1'000'000;
#endif

using test::BoundsWatch;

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
    watch.rows = e.Rows;
    long long shocks = 0, flashes = 0, stateMisses = 0;
    std::string firstState;
    bool flash = e.FlashPhase;
    for (watch.frame = 1; watch.frame <= Frames; ++watch.frame) {
      e.DoFrame();
      shocks += e.ShockGrowing && e.ShockRadius == 2;
      flashes += e.FlashPhase != flash;
      flash = e.FlashPhase;
      const std::string problem = test::StateProblem(e);
      if (!problem.empty() && stateMisses++ == 0) {
        firstState = problem + " in frame " + std::to_string(watch.frame);
      }
    }
    EXPECT_EQ(watch.misses, 0) << c.name << ": first " << watch.first;
    EXPECT_EQ(stateMisses, 0) << c.name << ": first out of range: " << firstState;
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
