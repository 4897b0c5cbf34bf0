#include <gtest/gtest.h>

#include "common/engine_rig.h"

namespace drellow {
namespace {

using test::EngineRig;

constexpr Color Black = 0x000000;

struct PaintRig : EngineRig {
  explicit PaintRig(bool mirror) {
    test::StoreDefaults(registry);
    test::Store(registry, "FontMirror", mirror ? 1 : 0);
    Build();
  }
  TSaverThread& e() { return *engine; }
  // The colour the glyph pattern should have at cell pixel (x, y), or black.
  Color Expected(unsigned char glyph, Color ink, int x, int y) const {
    const int top = -(engine->FontSize / 4) - 1;
    return RasterSurface::GlyphPixel(glyph, engine->FontSize, x, y - top) ? ink : Black;
  }
};

TEST(PaintCell, EachKindHasItsColourAndItsCharsRule) {
  struct Case {
    std::uint8_t kind;
    bool flash;
    Color ink;  // black: nothing drawn
    bool writesChars;
  };
  const Case cases[] = {
      {pkBlank, false, Black, true},     {pkFaded, false, 0x004400, true},
      {pkTrail, false, 0x008800, true},  {pkHead, false, 0x88FF88, true},
      {pkHead, true, 0x55BB55, true},    {pkShock, false, 0x88FF88, false},
      {pkShock, true, 0x88FF88, false},
  };
  for (const Case& c : cases) {
    PaintRig rig(false);
    TSaverThread& e = rig.e();
    e.FlashPhase = c.flash;
    rig.surface.SetBrushColor(0x123456);
    rig.surface.FillRect(Rect{0, 0, 1024, 768});
    e.Chars[3][2] = 'q';
    e.PaintCell(3, 2, 'E', c.kind);
    int inked = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const Color want = rig.Expected('E', c.ink, x, y);
        ASSERT_EQ(rig.surface.Pixel(72 + x, 48 + y), want)
            << "kind " << int(c.kind) << " at " << x << "," << y;
        inked += want != Black;
      }
    }
    if (c.ink != Black) {
      EXPECT_GT(inked, 20);
    }
    // Only the cell changes.
    EXPECT_EQ(rig.surface.Pixel(71, 48), 0x123456u);
    EXPECT_EQ(rig.surface.Pixel(96, 71), 0x123456u);
    EXPECT_EQ(rig.surface.Pixel(72, 47), 0x123456u);
    EXPECT_EQ(rig.surface.Pixel(95, 72), 0x123456u);
    EXPECT_EQ(e.Chars[3][2], c.writesChars ? 'E' : 'q') << "kind " << int(c.kind);
  }
}

TEST(PaintCell, TheWipingRingAndSpacesLeaveTheCellBlack) {
  PaintRig rig(false);
  TSaverThread& e = rig.e();
  for (std::uint8_t kind : {pkFaded, pkTrail, pkHead, pkShock, pkShockErase}) {
    rig.surface.SetBrushColor(0x123456);
    rig.surface.FillRect(Rect{0, 0, 1024, 768});
    e.PaintCell(1, 1, ' ', kind);
    for (int y = 24; y < 48; ++y) {
      for (int x = 24; x < 48; ++x) ASSERT_EQ(rig.surface.Pixel(x, y), Black) << int(kind);
    }
  }
}

TEST(PaintCell, TheMirroredCellIsTheHorizontalFlipOfThePlainOne) {
  PaintRig plain(false);
  PaintRig mirrored(true);
  for (int glyph : {0x45, 0x46, 0x37, 0xC4}) {
    plain.e().PaintCell(5, 4, static_cast<std::uint8_t>(glyph), pkTrail);
    mirrored.e().PaintCell(5, 4, static_cast<std::uint8_t>(glyph), pkTrail);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        ASSERT_EQ(mirrored.surface.Pixel(120 + x, 96 + y), plain.surface.Pixel(120 + 23 - x, 96 + y))
            << "glyph " << int(glyph) << " at " << x << "," << y;
      }
    }
  }
  // Not trivially symmetric: the plain cell itself differs from its flip.
  bool differs = false;
  for (int y = 0; y < 24 && !differs; ++y) {
    for (int x = 0; x < 24; ++x) {
      differs |= plain.surface.Pixel(120 + x, 96 + y) != plain.surface.Pixel(120 + 23 - x, 96 + y);
    }
  }
  EXPECT_TRUE(differs);
}

TEST(PaintCell, TheGlyphStartsAboveTheCellAndIsCutAtItsEdges) {
  PaintRig rig(false);
  TSaverThread& e = rig.e();
  // 23-point glyphs are 31 pixels tall and start 6 rows above a 24-pixel cell.
  ASSERT_EQ(RasterSurface::GlyphHeight(e.FontSize), 31);
  rig.surface.SetBrushColor(0x123456);
  rig.surface.FillRect(Rect{0, 0, 1024, 768});
  e.PaintCell(2, 2, 'E', pkTrail);
  // The left column of the pattern is solid: it fills the cell's whole first column and no more.
  for (int y = 48; y < 72; ++y) EXPECT_EQ(rig.surface.Pixel(48, y), 0x008800u);
  EXPECT_EQ(rig.surface.Pixel(48, 47), 0x123456u);
  EXPECT_EQ(rig.surface.Pixel(48, 72), 0x123456u);
  EXPECT_EQ(rig.Glyph().FontSize(), 23);
}

// On a denser display the cell, the glyph's box and its offset all grow by density / 96: the glyph
// fills its cell as it does at 96, cut at the same edges, and nothing outside the cell changes.
TEST(PaintCell, OnADenserDisplayTheWholeGlyphSitsInItsScaledCell) {
  for (const int ppi : {120, 144, 192}) {
    for (const bool mirror : {false, true}) {
      EngineRig rig(1920, 1080, false, ppi);
      test::StoreDefaults(rig.registry);
      test::Store(rig.registry, "FontMirror", mirror ? 1 : 0);
      TSaverThread& e = rig.Build();
      const int side = e.CellSize;
      ASSERT_EQ(side, 24 * ppi / 96);
      rig.surface.SetBrushColor(0x123456);
      rig.surface.FillRect(Rect{0, 0, 1920, 1080});
      e.PaintCell(3, 2, 'E', pkTrail);
      const int left = 3 * side, top = 2 * side;
      int inked = 0;
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const int gx = mirror ? side - 1 - x : x;
          const bool ink = RasterSurface::GlyphPixel('E', e.FontSize, gx, y - e.GlyphTop, ppi);
          ASSERT_EQ(rig.surface.Pixel(left + x, top + y), ink ? 0x008800u : Black)
              << ppi << " ppi, mirror " << mirror << ", at " << x << "," << y;
          inked += ink;
        }
      }
      EXPECT_GT(inked, side * side / 8) << ppi << " ppi";
      // The solid first column of the pattern runs down the whole cell: no fragment of a glyph.
      const int firstColumn = mirror ? left + side - 1 : left;
      for (int y = top; y < top + side; ++y) EXPECT_EQ(rig.surface.Pixel(firstColumn, y), 0x008800u);
      for (const auto& [x, y] : {std::pair{left - 1, top}, std::pair{left, top - 1},
                                 std::pair{left + side, top + side - 1},
                                 std::pair{left + side - 1, top + side}}) {
        EXPECT_EQ(rig.surface.Pixel(x, y), 0x123456u) << ppi << " ppi: outside the cell";
      }
    }
  }
}

}  // namespace
}  // namespace drellow
