// Large monitors: the bands that cover them, the cell side they are laid out with, and an engine
// drawing on a band of a larger surface.
#include "engine/bands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/engine_rig.h"
#include "platform/tile_surface.h"

namespace drellow {
namespace {

struct LayoutCase {
  const char* name;
  int width, height, cellSide;
  int bands;
  int firstWidth, lastWidth;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class Bands : public testing::TestWithParam<LayoutCase> {};

TEST_P(Bands, CoverTheScreenSideBySideEdgeToEdgeEachAsTallAsTheScreen) {
  const LayoutCase& c = GetParam();
  const std::vector<Rect> bands = BandLayout(c.width, c.height, c.cellSide);
  ASSERT_EQ(static_cast<int>(bands.size()), c.bands);
  EXPECT_EQ(bands.front().Right - bands.front().Left, c.firstWidth);
  EXPECT_EQ(bands.back().Right - bands.back().Left, c.lastWidth);
  for (std::size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE("band " + std::to_string(i));
    const Rect& band = bands[i];
    // Never stacked: each runs from the top edge to the bottom edge.
    EXPECT_EQ(band.Top, 0);
    EXPECT_EQ(band.Bottom, c.height);
    // Side by side without gaps or overlaps; all but the last are whole cells, so the next starts
    // on a cell boundary; the last ends at the edge.
    EXPECT_EQ(band.Left, i == 0 ? 0 : bands[i - 1].Right);
    const int width = band.Right - band.Left;
    if (i + 1 == bands.size()) {
      EXPECT_EQ(band.Right, c.width);
    } else {
      EXPECT_EQ(width % c.cellSide, 0);
    }
    // An engine laid out for the band's width reaches its right edge: its columns (0..MaxCol,
    // capped as ever) are at least as wide as the band.
    const int maxCol = std::min(width / c.cellSide, TSaverThread::GridColumns - 1);
    EXPECT_GE((maxCol + 1) * c.cellSide, width);
  }
}

// Cell sides as engines take them: 8 and 24 pixels at 96 pixels per inch, and scaled for 144
// (150 %) and 192 (200 %).
INSTANTIATE_TEST_SUITE_P(
    Table, Bands,
    testing::Values(LayoutCase{"FullHdAtDefaults", 1920, 1080, 24, 1, 1920, 1920},
                    LayoutCase{"FullHdAt8", 1920, 1080, 8, 2, 960, 960},
                    LayoutCase{"ExactlyTheGrid", 161 * 24, 129 * 24, 24, 1, 3864, 3864},
                    LayoutCase{"OnePixelWiderThanTheGrid", 161 * 24 + 1, 129 * 24 + 1, 24, 2,
                               81 * 24, 3865 - 81 * 24},
                    LayoutCase{"TallerThanTheGridIsOneBand", 161 * 24, 129 * 24 + 1, 24, 1, 3864,
                               3864},
                    LayoutCase{"UltrawideAtDefaults", 5120, 1440, 24, 2, 2568, 2552},
                    LayoutCase{"PortraitFourKAtDefaults", 2160, 3840, 24, 1, 2160, 2160},
                    LayoutCase{"PortraitFourKAt8", 2160, 3840, 8, 2, 1080, 1080},
                    LayoutCase{"PortraitBesideUltrawide", 1080, 1920, 24, 1, 1080, 1080},
                    LayoutCase{"FourKAtDefaults", 3840, 2160, 24, 1, 3840, 3840},
                    LayoutCase{"FourKAt8", 3840, 2160, 8, 3, 1280, 1280},
                    LayoutCase{"EightKAtDefaults", 7680, 4320, 24, 2, 3840, 3840},
                    LayoutCase{"EightKAt8", 7680, 4320, 8, 6, 1280, 1280},
                    LayoutCase{"EightKAt8At150Percent", 7680, 4320, CellSide(8, {0, 0, 144, false}),
                               4, 160 * 12, 160 * 12},
                    LayoutCase{"FourKAtDefaultsAt200Percent", 3840, 2160,
                               CellSide(24, {0, 0, 192, false}), 1, 3840, 3840},
                    LayoutCase{"FiveKAt8At200Percent", 5120, 2880, CellSide(8, {0, 0, 192, false}),
                               2, 160 * 16, 160 * 16},
                    LayoutCase{"UltrawideAt12", 5120, 1440, 12, 3, 143 * 12, 5120 - 2 * 143 * 12},
                    LayoutCase{"PortraitFourKAt36", 2160, 3840, 36, 1, 2160, 2160}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Whoever lays out bands before an engine exists learns the cell side the engine will take, from
// the same store and display.
TEST(CellSide, IsTheOneTheEngineTakesForEveryStoreAndDisplay) {
  struct StoreCase {
    const char* name;
    void (*fill)(MemoryRegistry&);
  };
  const StoreCase stores[] = {
      {"no key", [](MemoryRegistry&) {}},
      {"first use",
       [](MemoryRegistry& r) { test::StoreDefaults(r), test::Store(r, "FirstUse", 1); }},
      {"8-pixel cells",
       [](MemoryRegistry& r) { test::StoreDefaults(r), test::Store(r, "CellSize", 0); }},
      {"90-pixel cells",
       [](MemoryRegistry& r) { test::StoreDefaults(r), test::Store(r, "CellSize", 7); }},
      {"index beyond the table",
       [](MemoryRegistry& r) { test::StoreDefaults(r), test::Store(r, "CellSize", 99); }},
      {"stops before the cell size",
       [](MemoryRegistry& r) {
         ASSERT_TRUE(r.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/ends-before-cellsize.reg"));
       }},
  };
  const EngineDisplay displays[] = {
      {3840, 2160, 96, false},    {3840, 2160, 144, false}, {7680, 4320, 192, false},
      {1920, 1080, 20000, false}, {152, 112, 96, true},     {152, 112, 192, true},
  };
  for (const StoreCase& store : stores) {
    for (const EngineDisplay& display : displays) {
      SCOPED_TRACE(std::string(store.name) + ", " + std::to_string(display.PixelsPerInch) +
                   (display.Preview ? " ppi, preview" : " ppi"));
      test::EngineRig rig(64, 64, display.Preview, display.PixelsPerInch);
      rig.display = display;
      store.fill(rig.registry);
      const int side = CellSide(StoredCellSize(rig.key), display);
      EXPECT_EQ(rig.registry.OpenKeyCount(), 0);
      EXPECT_EQ(rig.Build().CellSize, side);
    }
  }
}

// An engine on a tile of a larger surface draws, at the tile's place, exactly what it draws on a
// surface of the tile's size of its own, and nothing outside the tile.
struct TileCase {
  const char* name;
  Rect tile;
};

void PrintTo(const TileCase& c, std::ostream* os) {
  *os << c.name;
}

class EngineOnATile : public testing::TestWithParam<TileCase> {};

TEST_P(EngineOnATile, DrawsWhatItDrawsAloneAtTheTilesPlaceAndNothingOutside) {
  const Rect tile = GetParam().tile;
  const int width = tile.Right - tile.Left, height = tile.Bottom - tile.Top;
  const Color outside = 0x123456;
  constexpr int frames = 150;

  test::EngineRig alone(width, height);
  test::StoreBusy(alone.registry);
  TSaverThread& reference = alone.Build();
  for (int i = 0; i < frames; ++i) reference.DoFrame();

  test::EngineRig onTile(width, height);
  test::StoreBusy(onTile.registry);
  RasterSurface whole(tile.Right + 50, tile.Bottom + 40, outside);
  TileSurface surface(whole, tile);
  RandSeed = 0;
  TSaverThread engine(onTile.platform, &surface, Rect{0, 0, width, height}, onTile.display,
                      onTile.key);
  for (int i = 0; i < frames; ++i) engine.DoFrame();

  ASSERT_EQ(engine.MaxCol, reference.MaxCol);
  int differing = 0, leaked = 0, glyphPixels = 0;
  for (int y = 0; y < whole.Height(); ++y) {
    for (int x = 0; x < whole.Width(); ++x) {
      const bool inside = x >= tile.Left && x < tile.Right && y >= tile.Top && y < tile.Bottom;
      if (!inside) {
        leaked += whole.Pixel(x, y) != outside;
        continue;
      }
      const Color expected = alone.surface.Pixel(x - tile.Left, y - tile.Top);
      differing += whole.Pixel(x, y) != expected;
      glyphPixels += expected != 0;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(leaked, 0) << "pixels outside the tile changed";
  EXPECT_GT(glyphPixels, width * height / 50) << "the rain is drawn at all";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineOnATile,
    testing::Values(
        // Whole cells: the grid's column and row beyond the tile fall on its neighbours' pixels.
        TileCase{"WholeCells", Rect{48, 72, 48 + 13 * 24, 72 + 10 * 24}},
        // The last band of a monitor: a part cell at the right and at the bottom.
        TileCase{"PartCells", Rect{300, 200, 620, 450}},
        TileCase{"AtTheCorner", Rect{0, 0, 7 * 24, 5 * 24 + 7}}),
    [](const testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

TEST(TileSurface, CutsFillsAndCopiesAtTheTilesEdgesOnBothSidesOfACopy) {
  RasterSurface whole(40, 30, 0xFFFFFF);
  TileSurface tile(whole, Rect{10, 5, 30, 20});
  tile.SetBrushColor(0x000000);
  tile.FillRect(Rect{-5, -5, 100, 100});
  int black = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) black += whole.Pixel(x, y) == 0;
  }
  EXPECT_EQ(black, 20 * 15) << "the fill is the tile, not more";

  RasterSurface bitmap(8, 8, 0x00FF00);
  bitmap.SetPixel(0, 0, 0x0000FF);
  bitmap.SetPixel(7, 7, 0xFF0000);
  // Hanging over the tile's top-left corner: only its bottom-right part lands.
  tile.DrawBitmap(-7, -7, bitmap);
  EXPECT_EQ(whole.Pixel(10, 5), 0xFF0000u);
  EXPECT_EQ(whole.Pixel(9, 4), 0xFFFFFFu);
  // Over the bottom-right corner: only its top-left pixel lands.
  tile.CopyRect(Rect{19, 14, 27, 22}, bitmap, Rect{0, 0, 8, 8});
  EXPECT_EQ(whole.Pixel(29, 19), 0x0000FFu);
  EXPECT_EQ(whole.Pixel(28, 19), 0x000000u);
  EXPECT_EQ(whole.Pixel(30, 19), 0xFFFFFFu);
  EXPECT_EQ(whole.Pixel(29, 20), 0xFFFFFFu);
  // A copy within the tile reads the tile's own pixels.
  tile.CopyRect(Rect{0, 0, 1, 1}, tile, Rect{19, 14, 20, 15});
  EXPECT_EQ(whole.Pixel(10, 5), 0x0000FFu);
}

}  // namespace
}  // namespace drellow
