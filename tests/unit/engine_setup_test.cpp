#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "common/engine_fixture_cases.h"
#include "common/engine_rig.h"
#include "platform/null_surface.h"

namespace drellow {
namespace {

using test::EngineRig;

class EngineFromFixture : public testing::TestWithParam<test::EngineExpectation> {};

TEST_P(EngineFromFixture, EndsWithTheExpectedSettings) {
  const auto& expected = GetParam();
  EngineRig rig;
  ASSERT_TRUE(rig.registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + expected.fixture));
  TSaverThread& engine = rig.Build();
  test::ExpectEngine(engine, expected, 1024, 768);
  // The table's grid is the one of a 1024 x 768 screen.
  EXPECT_EQ(engine.MaxCol, expected.MaxCol);
  EXPECT_EQ(engine.MaxRow, expected.MaxRow);
  // The glyph bitmap carries the font the settings chose, and both bitmaps are cell-sized.
  EXPECT_EQ(rig.Glyph().FontName(), expected.FontName);
  EXPECT_EQ(rig.Glyph().FontBold(), expected.FontBold);
  EXPECT_EQ(rig.Glyph().FontSize(), expected.FontSize);
  EXPECT_EQ(engine.GlyphBitmap->Width(), expected.CellSize);
  EXPECT_EQ(engine.MirrorBitmap->Height(), expected.CellSize);
  EXPECT_EQ(rig.registry.OpenKeyCount(), 0) << "the store is closed on every path";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EngineFromFixture,
                         testing::ValuesIn(test::EngineFixtureCases()),
                         [](const auto& info) {
                           std::string name = info.param.fixture;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The flags the fixture table does not show one by one, for the example docs/deploying.md gives.
TEST(EngineSetup, TheDeploymentExampleSetsEveryFlagAsItsPageSays) {
  EngineRig rig;
  ASSERT_TRUE(rig.registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/deploy-example.reg"));
  const TSaverThread& engine = rig.Build();
  EXPECT_FALSE(engine.FirstUse);
  EXPECT_TRUE(engine.FontFlash);
  const std::vector<bool> classes = {engine.TextA1, engine.TextA2, engine.TextA3, engine.TextA4,
                                     engine.TextA5, engine.TextA6, engine.TextA7};
  EXPECT_EQ(classes, (std::vector<bool>{true, true, false, false, false, false, true}));
  EXPECT_EQ(engine.FontColour, 0x00BFFFu);
  EXPECT_FALSE(engine.Katakana);
  EXPECT_EQ(engine.Monitors, MonitorChoice::PrimaryOnly);
}

TEST(EngineSetup, GridSizeFollowsTheScreenWithCapsAndPreviewIsFixed) {
  struct Case {
    int width, height, cellIndex;
    bool preview;
    int cellSize, maxCol, maxRow, frameDelay;
  };
  const Case cases[] = {
      {1024, 768, 3, false, 24, 42, 32, 30},
      // Taller than the grid: as many rows as the display has; the last ends at its bottom edge.
      {1600, 1200, 0, false, 8, 160, 149, 30},
      {1920, 1080, 0, false, 8, 160, 134, 30},
      {1280, 1024, 0, false, 8, 160, 128, 30},
      {1920, 1080, 7, false, 90, 21, 12, 30},
      {1024, 768, 3, true, 5, 32, 24, 20},
      {3840, 2160, 7, true, 5, 32, 24, 20},
  };
  for (const Case& c : cases) {
    EngineRig rig(c.width, c.height, c.preview);
    test::StoreDefaults(rig.registry);
    test::Store(rig.registry, "CellSize", c.cellIndex);
    const TSaverThread& e = rig.Build();
    EXPECT_EQ(e.CellSize, c.cellSize) << c.width << "x" << c.height;
    EXPECT_EQ(e.FontSize, c.cellSize - 1);
    EXPECT_EQ(e.MaxCol, c.maxCol) << c.width << "x" << c.height;
    EXPECT_EQ(e.MaxRow, c.maxRow) << c.width << "x" << c.height;
    EXPECT_EQ(e.FrameDelay, c.frameDelay);
  }
}

// Pixel sizes are chosen for 96 pixels per inch and scale with the display's density; the font
// keeps its points, which the glyph bitmap turns into pixels at that density.
TEST(EngineSetup, CellsAndGlyphOffsetScaleWithTheDisplayDensity) {
  struct Case {
    int ppi, width, height, cellIndex;
    bool preview;
    int cellSize, fontSize, glyphTop, maxCol, maxRow;
  };
  const Case cases[] = {
      {96, 1920, 1080, 3, false, 24, 23, -6, 80, 45},
      {120, 1920, 1080, 3, false, 30, 23, -8, 64, 36},
      {144, 1920, 1080, 3, false, 36, 23, -9, 53, 30},
      {192, 1920, 1080, 3, false, 48, 23, -12, 40, 22},
      {192, 3840, 2160, 3, false, 48, 23, -12, 80, 45},
      // Small cells at a high density: fewer cells, no longer at the caps.
      {192, 1920, 1080, 0, false, 16, 7, -4, 120, 67},
      {144, 2560, 1440, 0, false, 12, 7, -3, 160, 120},
      {120, 1280, 1024, 7, false, 113, 89, -29, 11, 9},
      // The preview's grid stays fixed; its cells grow.
      {144, 228, 168, 3, true, 8, 4, -3, 32, 24},
      {192, 304, 224, 3, true, 10, 4, -4, 32, 24},
  };
  for (const Case& c : cases) {
    EngineRig rig(c.width, c.height, c.preview, c.ppi);
    test::StoreDefaults(rig.registry);
    test::Store(rig.registry, "CellSize", c.cellIndex);
    const TSaverThread& e = rig.Build();
    const std::string where = std::to_string(c.ppi) + " ppi, " + std::to_string(c.width) + "x" +
                              std::to_string(c.height) + ", index " + std::to_string(c.cellIndex);
    EXPECT_EQ(e.CellSize, c.cellSize) << where;
    EXPECT_EQ(e.FontSize, c.fontSize) << where;
    EXPECT_EQ(e.GlyphTop, c.glyphTop) << where;
    EXPECT_EQ(e.MaxCol, c.maxCol) << where;
    EXPECT_EQ(e.MaxRow, c.maxRow) << where;
    EXPECT_EQ(e.GlyphBitmap->Width(), c.cellSize) << where;
    EXPECT_EQ(e.MirrorBitmap->Height(), c.cellSize) << where;
    EXPECT_EQ(rig.Glyph().PixelsPerInch(), c.ppi) << where;
    EXPECT_EQ(rig.Glyph().FontSize(), c.fontSize) << where;
  }
}

// A density no display has is taken as 96; within the usable range cells scale as ever. The
// absurd ones were found by fuzzing: their cells, atlas pages and scrolls overflowed.
TEST(EngineSetup, ADensityOutsideTheUsableRangeIsTakenAs96) {
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  struct Case {
    int ppi;
    bool preview;
    int cellIndex;
    int usedPpi, cellSize;
  };
  const Case cases[] = {
      {100'000'000, true, 3, 96, 5},  // a preview at about 10^8 dpi
      {Max, false, 3, 96, 24},        // a full screen at INT_MAX dpi
      {Max, true, 3, 96, 5},         {Max, false, 7, 96, 90}, {Min, false, 7, 96, 90},
      {0, false, 3, 96, 24},         {-96, false, 3, 96, 24}, {47, false, 3, 96, 24},
      {961, false, 7, 96, 90},       {48, false, 3, 48, 12},  {48, true, 3, 48, 3},
      {960, false, 7, 960, 900},     {960, true, 3, 960, 50}, {480, false, 0, 480, 40},
  };
  for (const Case& c : cases) {
    EngineRig rig(1920, 1080, c.preview, c.ppi);
    test::StoreBusy(rig.registry);
    test::Store(rig.registry, "CellSize", c.cellIndex);
    // Bitmaps that only take their sizes and density: atlas pages go up to 14400 x 3600 pixels.
    struct SizeOnly : NullBitmap {
      using NullBitmap::NullBitmap;
      void SetPixelsPerInch(int pixelsPerInch) override { ppi = pixelsPerInch; }
      int ppi = 0;
    };
    int widest = 0, tallest = 0;
    rig.platform.BitmapFactory = [&](int w, int h) {
      widest = std::max(widest, w);
      tallest = std::max(tallest, h);
      return std::make_unique<SizeOnly>(w, h);
    };
    TSaverThread& e = rig.Build();
    NullBitmap screen(1920, 1080);
    e.Canvas = &screen;
    for (int frame = 0; frame < 200; ++frame) e.DoFrame();
    const std::string where = std::to_string(c.ppi) + " ppi" + (c.preview ? ", preview" : "") +
                              ", index " + std::to_string(c.cellIndex);
    EXPECT_EQ(e.Display.PixelsPerInch, c.usedPpi) << where;
    EXPECT_EQ(static_cast<SizeOnly&>(*e.GlyphBitmap).ppi, c.usedPpi) << where;
    EXPECT_EQ(e.CellSize, c.cellSize) << where;
    EXPECT_EQ(widest, GlyphCache::PageColumns * c.cellSize) << where;
    EXPECT_EQ(tallest, GlyphCache::PageRows * c.cellSize) << where;
  }
}

TEST(EngineSetup, PaceShockChanceAndCustomActivationFollowTheStore) {
  struct Case {
    const char* name;
    std::int32_t value;
    int frameDelay, shockChance;
    bool customActive;
  };
  const Case cases[] = {
      {"Speed", 0, 150, 40, false},   {"Speed", 2, 10, 40, false},
      {"Speed", 3, 0, 40, false},     {"Speed", 7, 0, 40, false},
      {"Speed", -4, 150, 40, false},  {"Shocks", 9, 30, 3645, false},
      {"Shocks", 5, 30, 625, false},  {"Shocks", 0, 30, 0, false},
      {"Shocks", 12, 30, 3645, false}, {"CustomOften", 6, 30, 40, true},
      {"CustomOften", 5, 30, 40, false},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    test::StoreDefaults(rig.registry);
    test::Store(rig.registry, "TextA7", 1);
    test::Store(rig.registry, c.name, c.value);
    const TSaverThread& e = rig.Build();
    EXPECT_EQ(e.FrameDelay, c.frameDelay) << c.name << "=" << c.value;
    EXPECT_EQ(e.ShockChance, c.shockChance) << c.name << "=" << c.value;
    EXPECT_EQ(e.CustomActive, c.customActive) << c.name << "=" << c.value;
  }
  // The custom text stays off while it is not offered, however often it would come.
  EngineRig rig;
  test::StoreDefaults(rig.registry);
  test::Store(rig.registry, "CustomOften", 9);
  EXPECT_FALSE(rig.Build().CustomActive);
}

// Records grid resets and whether the glyph bitmap existed at the time.
class ResetWatcher : public EngineObserver {
 public:
  void OnReset() override { ++resets; }
  int resets = 0;
};

TEST(EngineSetup, MirrorOnWhileReadingResetsTheGridAtOnce) {
  struct Case {
    const char* fixture;  // empty: the defaults store with FontMirror as given
    int mirror;
    int resets;
  };
  // Construction always resets once at its end; turning the mirror on adds one more.
  const Case cases[] = {{"", 1, 2}, {"", 0, 1}, {"no-key.reg", 0, 2}, {"configured.reg", 0, 1}};
  for (const Case& c : cases) {
    EngineRig rig;
    if (*c.fixture) {
      ASSERT_TRUE(rig.registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + c.fixture));
    } else {
      test::StoreDefaults(rig.registry);
      test::Store(rig.registry, "FontMirror", c.mirror);
    }
    ResetWatcher watcher;
    rig.Build(&watcher);
    EXPECT_EQ(watcher.resets, c.resets) << c.fixture << " mirror " << c.mirror;
  }
}

TEST(EngineSetup, ResetDuringReadingHappensBeforeTheBitmapsAndBeforeSeeding) {
  EngineRig rig;
  test::StoreDefaults(rig.registry);
  // Watch the store's reads: the reset from the mirror comes right after FontMirror is read.
  struct Probe : EngineObserver {
    EngineRig* rig;
    std::vector<std::string> seen;
    void OnReset() override {
      seen.push_back(rig->engine ? "late" : (rig->registry.OpenKeyCount() ? "reading" : "after"));
    }
  } probe;
  probe.rig = &rig;
  rig.platform.SeedTime = 4242;
  rig.Build(&probe);
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"reading", "after"}));
  EXPECT_EQ(RandSeed, 4242u) << "seeding comes last";
}

TEST(EngineSetup, FirstEngineFromSeedZeroStartsWithTheSameLiveColumnsEveryRun) {
  EngineRig first;
  EngineRig second;
  const auto a = first.Build().ColumnLive;
  const auto b = second.Build().ColumnLive;
  EXPECT_EQ(a, b);
  // The mirror setting changes how many resets drew before, so the pattern differs.
  EngineRig plain;
  test::StoreDefaults(plain.registry);
  test::Store(plain.registry, "FontMirror", 0);
  EXPECT_NE(plain.Build().ColumnLive, a);
}

}  // namespace
}  // namespace drellow
