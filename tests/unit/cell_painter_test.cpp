#include <gtest/gtest.h>

#include <functional>

#include "common/bitmaps_run_out.h"
#include "common/engine_rig.h"
#include "common/kind_phases.h"
#include "common/trace_recorder.h"

namespace drellow {
namespace {

using test::EngineRig;

constexpr Color Black = 0x000000;

struct PaintRig : EngineRig {
  explicit PaintRig(bool mirror, std::uint32_t colour = defaults::FontColour) {
    test::StoreDefaults(registry);
    test::Store(registry, "FontMirror", mirror ? 1 : 0);
    test::Store(registry, "FontColour", static_cast<std::int32_t>(colour));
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
  constexpr std::uint32_t Amber = 0x00BFFF;
  struct Case {
    std::uint8_t kind;
    bool flash;
    Color ink;  // black: nothing drawn
    bool writesChars;
    std::uint32_t colour = defaults::FontColour;
  };
  const Case cases[] = {
      {pkBlank, false, Black, true},
      {pkFaded, false, 0x004400, true},
      {pkTrail, false, 0x008800, true},
      {pkHead, false, 0x88FF88, true},
      {pkHead, true, 0x55BB55, true},
      {pkShock, false, 0x88FF88, false},
      {pkShock, true, 0x88FF88, false},
      // Another colour changes the inks, nothing else.
      {pkBlank, false, Black, true, Amber},
      {pkFaded, false, 0x003344, true, Amber},
      {pkTrail, false, 0x006688, true, Amber},
      {pkHead, false, 0x88E1FF, true, Amber},
      {pkHead, true, 0x55A1BB, true, Amber},
      {pkShock, true, 0x88E1FF, false, Amber},
  };
  for (const Case& c : cases) {
    PaintRig rig(false, c.colour);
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
  for (std::uint8_t kind : {pkFaded, pkTrail, pkHead, pkShock, pkShockErase, pkClock}) {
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

namespace drellow {
namespace {

using test::EngineRig;

using test::KindPhase;
using test::KindPhases;

// Paints all 256 glyphs in one kind and phase as a 16 x 16 block of cells.
void PaintAllGlyphs(TSaverThread& e, RasterSurface& surface, const KindPhase& k, bool plain) {
  e.Canvas = &surface;
  e.PlainDrawing = plain;
  e.FlashPhase = k.flash;
  for (int g = 0; g < 256; ++g) e.PaintCell(g % 16, g / 16, static_cast<std::uint8_t>(g), k.kind);
}

void ExpectSamePixels(const RasterSurface& a, const RasterSurface& b, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << what << " at " << x << "," << y;
    }
  }
}

TEST(GlyphCache, CachedCellsEqualPlainOnesForEveryGlyphKindPhaseAndMirror) {
  struct Case {
    int cellSizeIndex;  // -1: the preview
    bool mirror;
  };
  const Case cases[] = {{0, false}, {0, true}, {3, false}, {3, true}, {-1, false}, {-1, true}};
  for (const Case& c : cases) {
    EngineRig rig(1024, 768, c.cellSizeIndex < 0);
    test::StoreDefaults(rig.registry);
    test::Store(rig.registry, "CellSize", std::max(c.cellSizeIndex, 0));
    test::Store(rig.registry, "FontMirror", c.mirror ? 1 : 0);
    TSaverThread& e = rig.Build();
    const int side = 16 * e.CellSize;
    for (const KindPhase& k : KindPhases) {
      RasterSurface cached(side, side, 0x123456), plain(side, side, 0x123456);
      // Twice: the first paint of a glyph fills its slot, the second only copies it.
      PaintAllGlyphs(e, cached, k, false);
      PaintAllGlyphs(e, cached, k, false);
      PaintAllGlyphs(e, plain, k, true);
      ExpectSamePixels(cached, plain,
                       "cell " + std::to_string(e.CellSize) + " mirror " +
                           std::to_string(c.mirror) + " kind " + std::to_string(k.kind) +
                           " flash " + std::to_string(k.flash));
    }
  }
}

TEST(GlyphCache, ImagesAreRedrawnWhenWhatTheyDependOnChanges) {
  struct Case {
    const char* change;
    std::function<void(TSaverThread&)> apply;
  };
  const Case cases[] = {
      {"mirror on", [](TSaverThread& e) { e.Mirror = true; }},
      {"another colour", [](TSaverThread& e) { e.FontColour = 0x0000BFFF; }},
      {"smaller font",
       [](TSaverThread& e) {
         e.FontSize = 15;
         e.GlyphBitmap->SetFontSize(15);
       }},
      {"bigger cells",
       [](TSaverThread& e) {
         e.CellSize = 36;
         e.GlyphBitmap = std::make_unique<RasterSurface>(36, 36);
         e.MirrorBitmap = std::make_unique<RasterSurface>(36, 36);
         e.GlyphBitmap->SetFontSize(e.FontSize);
       }},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    test::StoreDefaults(rig.registry);
    test::Store(rig.registry, "FontMirror", 0);
    TSaverThread& e = rig.Build();
    RasterSurface before(1024, 768), cached(1024, 768), plain(1024, 768);
    for (const KindPhase& k : KindPhases) PaintAllGlyphs(e, before, k, false);
    c.apply(e);
    PaintAllGlyphs(e, cached, KindPhases[2], false);
    PaintAllGlyphs(e, plain, KindPhases[2], true);
    ExpectSamePixels(cached, plain, c.change);
  }
}

// Counts what the engine draws into the bitmaps it makes.
struct CountingPlatform {
  int bitmaps = 0;
  int texts = 0;
  struct Counted : RasterSurface {
    Counted(int w, int h, int& texts) : RasterSurface(w, h), texts_(texts) {}
    void DrawText(int x, int y, const std::string& text) override {
      ++texts_;
      RasterSurface::DrawText(x, y, text);
    }
    int& texts_;
  };
  void Install(ManualPlatform& platform) {
    platform.BitmapFactory = [this](int w, int h) {
      ++bitmaps;
      return std::make_unique<Counted>(w, h, texts);
    };
  }
};

TEST(GlyphCache, EachImageIsDrawnOnceAndAllFitInSixteenAtlasPages) {
  EngineRig rig;
  test::StoreDefaults(rig.registry);
  CountingPlatform counts;
  counts.Install(rig.platform);
  TSaverThread& e = rig.Build();
  ASSERT_EQ(counts.bitmaps, 2);  // the glyph and mirror bitmaps
  RasterSurface surface(1024, 768);
  for (int round = 0; round < 3; ++round) {
    for (const KindPhase& k : KindPhases) PaintAllGlyphs(e, surface, k, false);
  }
  // Four colours: the trail and the wiping ring share one, the bright head and the ring another.
  EXPECT_EQ(counts.texts, 256 * 4);
  EXPECT_EQ(counts.bitmaps, 2 + 16);
}

TEST(GlyphCache, WholeRunsLookTheSameWithPlainDrawing) {
  const auto everyGlyph = [](MemoryRegistry& r) {
    test::StoreBusy(r);
    test::Store(r, "CellSize", 0);
    for (int i = 1; i <= 6; ++i) test::Store(r, "TextA" + std::to_string(i), 1);
  };
  struct Case {
    const char* name;
    bool preview;
    int screenHeight, areaHeight;
    std::function<void(MemoryRegistry&)> settings;
    int bitmaps = -1;  // made before the system refuses one; -1: no limit
  };
  const Case cases[] = {
      {"defaults", false, 768, 768, [](MemoryRegistry& r) { test::StoreDefaults(r); }},
      {"busy, small mirrored cells, all glyph classes", false, 768, 768, everyGlyph},
      {"preview", true, 768, 768, test::StoreBusy},
      // Katakana from the fallback font's own bitmap, beside every byte of the ANSI code page.
      {"busy, every class with katakana", false, 768, 768,
       [&everyGlyph](MemoryRegistry& r) {
         everyGlyph(r);
         test::Store(r, "TextA8", 1);
       }},
      // Scrolled rows end at the area's foot, above the surface's.
      {"a strip one cell and a bit high", false, 60, 30, test::StoreBusy},
      // The glyph and mirror bitmaps and two atlas pages; the rest is drawn directly.
      {"the third atlas page refused", false, 768, 768, everyGlyph, 4},
  };
  for (const Case& c : cases) {
    test::TraceRecorder traces[2];
    EngineRig rigs[2] = {EngineRig(1024, c.screenHeight, c.preview),
                         EngineRig(1024, c.screenHeight, c.preview)};
    test::BitmapsRunOut runOut(rigs[0].platform, c.bitmaps);
    if (c.bitmaps >= 0) rigs[0].enginePlatform = &runOut;
    for (int i = 0; i < 2; ++i) {
      c.settings(rigs[i].registry);
      TSaverThread& e = rigs[i].Build(&traces[i], c.areaHeight);
      e.PlainDrawing = i == 1;
      for (int frame = 0; frame < 300; ++frame) e.DoFrame();
    }
    EXPECT_EQ(traces[0].lines, traces[1].lines) << c.name;
    EXPECT_GT(traces[0].lines.size(), 3000u) << c.name;
    ExpectSamePixels(rigs[0].surface, rigs[1].surface, c.name);
    if (c.bitmaps >= 0) {
      // The refused page is not asked for again.
      ASSERT_FALSE(runOut.Asked.empty()) << c.name;
      EXPECT_FALSE(runOut.Asked.back().made) << c.name;
      EXPECT_EQ(runOut.Asked.size(), static_cast<std::size_t>(c.bitmaps + 1)) << c.name;
    }
  }
}

// When the system refuses an atlas page, every glyph without a slot is drawn as the plain painter
// draws it; the cache asks for a page again only once it has been reset.
TEST(GlyphCache, ARefusedAtlasPageIsAskedForAgainOnlyAfterTheCacheIsReset) {
  for (const int pagesMade : {0, 1, 3}) {
    EngineRig rig;
    test::StoreDefaults(rig.registry);
    test::BitmapsRunOut runOut(rig.platform, 2 + pagesMade);
    rig.enginePlatform = &runOut;
    TSaverThread& e = rig.Build();
    const std::string where = std::to_string(pagesMade) + " pages made";
    const auto expectLikePlain = [&](const std::string& when) {
      for (const KindPhase& k : KindPhases) {
        RasterSurface cached(384, 384, 0x123456), plain(384, 384, 0x123456);
        PaintAllGlyphs(e, cached, k, false);
        PaintAllGlyphs(e, cached, k, false);
        PaintAllGlyphs(e, plain, k, true);
        ExpectSamePixels(cached, plain, where + ", " + when + ", kind " + std::to_string(k.kind));
      }
    };
    expectLikePlain("refused");
    ASSERT_EQ(runOut.Asked.size(), static_cast<std::size_t>(2 + pagesMade + 1)) << where;
    EXPECT_FALSE(runOut.Asked.back().made);
    EXPECT_EQ(runOut.Asked.back().width, 16 * 24);

    // Room again, but the cache keeps to what it has until it is reset.
    runOut.Allow(100);
    expectLikePlain("room again");
    EXPECT_EQ(runOut.Asked.size(), static_cast<std::size_t>(2 + pagesMade + 1)) << where;

    // A new font empties the cache; its images get pages again, all 16 of them.
    e.SetFontBold(false);
    expectLikePlain("after a reset");
    EXPECT_EQ(runOut.Asked.size(), static_cast<std::size_t>(2 + pagesMade + 1 + 16)) << where;
    EXPECT_TRUE(runOut.Asked.back().made);
  }
}

// Without the bitmaps its glyphs need, the engine paints no cell: the screen stays black while the
// rain goes on unseen. A mirror bitmap that unmirrored glyphs do not need is not missed.
TEST(GlyphCache, WithoutItsGlyphBitmapsTheEngineKeepsTheScreenBlack) {
  struct Case {
    const char* name;
    int bitmaps;
    bool mirror;
    bool black;
  };
  const Case cases[] = {
      {"no glyph bitmap, mirrored", 0, true, true},
      {"no glyph bitmap", 0, false, true},
      {"no mirror bitmap, mirrored", 1, true, true},
      {"no mirror bitmap, not mirrored", 1, false, false},
  };
  for (const Case& c : cases) {
    test::TraceRecorder trace;
    EngineRig rig, plain;
    for (EngineRig* r : {&rig, &plain}) {
      test::StoreBusy(r->registry);
      test::Store(r->registry, "FontMirror", c.mirror ? 1 : 0);
    }
    test::BitmapsRunOut runOut(rig.platform, c.bitmaps);
    rig.enginePlatform = &runOut;
    // One after the other: the engines share the process's generator.
    TSaverThread& e = rig.Build(&trace);
    for (int frame = 0; frame < 100; ++frame) e.DoFrame();
    TSaverThread& reference = plain.Build();
    reference.PlainDrawing = true;
    for (int frame = 0; frame < 100; ++frame) reference.DoFrame();
    EXPECT_GT(trace.PaintsOfKind(pkHead), 50) << c.name << ": the rain goes on";
    if (c.black) {
      RasterSurface black(1024, 768, Black);
      ExpectSamePixels(rig.surface, black, c.name);
    } else {
      ExpectSamePixels(rig.surface, plain.surface, c.name);
    }
  }
}

}  // namespace
}  // namespace drellow
