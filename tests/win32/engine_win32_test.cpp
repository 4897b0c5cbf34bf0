#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/bitmaps_run_out.h"
#include "common/engine_fixture_cases.h"
#include "common/engine_rig.h"
#include "common/kind_phases.h"
#include "common/palette_blend.h"
#include "common/trace_recorder.h"
#include "config/katakana.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/random.h"
#include "engine/saver_thread.h"
#include "platform/manual_platform.h"
#include "platform/win32/engine_platform_win32.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/registry_key_win32.h"
#include "registry_import.h"

namespace drellow {
namespace {

const std::string StoreKey(StoreKeyPath);

// Reads a rectangle of a device context back as 0x00BBGGRR values.
class Capture {
 public:
  Capture(HDC source, int width, int height) : width_(width), pixels_(width * height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* raw = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
      const std::uint32_t v = raw[i];  // 0x00RRGGBB in a DIB
      pixels_[i] = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
  }
  Color At(int x, int y) const { return pixels_[y * width_ + x]; }

 private:
  int width_;
  std::vector<Color> pixels_;
};

// The store key is the real one: every test starts and ends without it.
class StoreKeyGuard {
 public:
  StoreKeyGuard() { test::DeleteKeyTree(StoreKey); }
  ~StoreKeyGuard() { test::DeleteKeyTree(StoreKey); }
};

class EngineFromRealRegistry : public testing::TestWithParam<test::EngineExpectation> {};

TEST_P(EngineFromRealRegistry, EndsWithTheSameSettingsAsNatively) {
  const auto& x = GetParam();
  StoreKeyGuard guard;
  MemoryRegistry fixture;
  ASSERT_TRUE(fixture.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + x.fixture));
  if (fixture.KeyExists(StoreKey)) {
    ASSERT_TRUE(test::ImportKey(fixture, StoreKey, StoreKey));
  }

  Win32RegistryKey store;
  GdiBitmap surface(64, 64);
  const EngineDisplay screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  TSaverThread e(Win32EnginePlatform::Instance(), &surface, Rect{0, 0, 64, 64}, screen, store);
  test::ExpectEngine(e, x, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EngineFromRealRegistry,
                         testing::ValuesIn(test::EngineFixtureCases()), [](const auto& info) {
                           std::string name = info.param.fixture;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// An engine with the built-in defaults (24-pixel cells, mirror as asked) on a GDI bitmap.
struct GdiRig {
  explicit GdiRig(bool mirror) : surface(240, 240) {
    StoreKeyGuard clean;
    Win32RegistryKey store;
    const EngineDisplay screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    engine = std::make_unique<TSaverThread>(Win32EnginePlatform::Instance(), &surface,
                                            Rect{0, 0, 240, 240}, screen, store);
    engine->Mirror = mirror;  // directly: SetMirror would reset the grid
    surface.SetBrushStyle(BrushStyle::Solid);
    surface.SetBrushColor(Background);
    surface.FillRect(Rect{0, 0, 240, 240});
  }
  Capture Shot() { return Capture(surface.Handle(), 240, 240); }

  static constexpr Color Background = 0x123456;
  GdiBitmap surface;
  std::unique_ptr<TSaverThread> engine;
};

bool InCell(int x, int y, int column, int row) {
  return x >= column * 24 && x < column * 24 + 24 && y >= row * 24 && y < row * 24 + 24;
}

TEST(GdiPaint, EachKindShowsItsColourOnlyInsideItsCell) {
  struct Case {
    std::uint8_t kind;
    Color ink;
  };
  const Case cases[] = {{pkFaded, 0x004400}, {pkTrail, 0x008800}, {pkHead, 0x88FF88},
                        {pkShock, 0x88FF88}, {pkBlank, 0x000000}, {pkShockErase, 0x000000}};
  for (const Case& c : cases) {
    GdiRig rig(false);
    rig.engine->PaintCell(3, 2, c.kind == pkShockErase ? ' ' : 'W', c.kind);
    const Capture shot = rig.Shot();
    int ink = 0, black = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 240; ++x) {
        const Color p = shot.At(x, y);
        if (!InCell(x, y, 3, 2)) {
          ASSERT_EQ(p, GdiRig::Background) << "kind " << int(c.kind) << " at " << x << "," << y;
          continue;
        }
        ink += p == c.ink && p != 0;
        black += p == 0;
        // Smoothed edges blend the ink into black, channel by channel.
        ASSERT_LE(p & 0xFF, c.ink & 0xFF);
        ASSERT_LE(p & 0xFF00, c.ink & 0xFF00);
        ASSERT_LE(p & 0xFF0000, c.ink & 0xFF0000);
      }
    }
    if (c.ink != 0) {
      EXPECT_GT(ink, 10) << "kind " << int(c.kind);
      EXPECT_GT(black, 100) << "kind " << int(c.kind);
    } else {
      EXPECT_EQ(black, 24 * 24) << "kind " << int(c.kind);
    }
  }
}

TEST(GdiPaint, TheMirroredGlyphIsTheHorizontalFlipOfThePlainOne) {
  GdiRig plain(false);
  GdiRig mirrored(true);
  plain.engine->PaintCell(1, 1, 'F', pkTrail);
  mirrored.engine->PaintCell(1, 1, 'F', pkTrail);
  const Capture a = plain.Shot();
  const Capture b = mirrored.Shot();
  bool asymmetric = false;
  for (int y = 24; y < 48; ++y) {
    for (int x = 0; x < 24; ++x) {
      ASSERT_EQ(b.At(24 + x, y), a.At(24 + 23 - x, y)) << x << "," << y;
      asymmetric |= a.At(24 + x, y) != a.At(24 + 23 - x, y);
    }
  }
  EXPECT_TRUE(asymmetric) << "an F is not its own mirror image";
}

TEST(GdiPaint, AGlyphTallerThanTheCellIsCutOffAtTheCellsEdges) {
  GdiRig rig(false);
  // At 96 dpi a 23-point glyph is 31 pixels tall; a bar runs past the top and the bottom.
  rig.engine->PaintCell(2, 3, '|', pkTrail);
  const Capture shot = rig.Shot();
  auto rowInked = [&](int y) {
    for (int x = 48; x < 72; ++x) {
      if (shot.At(x, y) != 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(rowInked(72)) << "ink in the cell's top row";
  EXPECT_TRUE(rowInked(95)) << "ink in the cell's bottom row";
  for (int x = 48; x < 72; ++x) {
    EXPECT_EQ(shot.At(x, 71), GdiRig::Background);
    EXPECT_EQ(shot.At(x, 96), GdiRig::Background);
  }
}

TEST(GdiPaint, ScrollColumnMovesTheColumnDownOneCellAndBlacksItsTop) {
  GdiRig rig(false);
  TSaverThread& e = *rig.engine;
  for (int r = 0; r < 10; ++r) e.PaintCell(4, r, static_cast<std::uint8_t>('A' + r), pkTrail);
  const Capture before = rig.Shot();
  e.ColumnLive[4] = false;
  e.ScrollColumn(4);
  const Capture after = rig.Shot();
  for (int y = 24; y < 240; ++y) {
    for (int x = 96; x < 120; ++x) {
      ASSERT_EQ(after.At(x, y), before.At(x, y - 24)) << x << "," << y;
    }
  }
  for (int y = 0; y < 24; ++y) {
    for (int x = 96; x < 120; ++x) ASSERT_EQ(after.At(x, y), 0u);
  }
  for (int y = 0; y < 240; y += 5) {
    EXPECT_EQ(after.At(95, y), before.At(95, y));
    EXPECT_EQ(after.At(120, y), before.At(120, y));
  }
}

// The ink of one painted cell: which pixels are lit, its bounding box and how many there are.
struct CellInk {
  int side = 0;
  std::vector<bool> lit;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;

  // Pixels at least half as bright as the trail colour count as ink.
  CellInk(const Capture& shot, int x0, int y0, int cellSide) : side(cellSide), lit(side * side) {
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        if (((shot.At(x0 + x, y0 + y) >> 8) & 0xFF) < 0x44) continue;
        lit[y * side + x] = true;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
      }
    }
  }
  bool At(int x, int y) const { return lit[y * side + x]; }
};

// On a display of another density a cell is drawn at that density with the real font: the cell
// grows by density / 96 and the glyph in it looks like the 96-dpi glyph scaled by as much, whole
// and in the same place, not a fragment of a larger glyph. Fonts are hinted anew at each size, so
// the comparison has a tolerance: bounding box edges within 1/12 of the cell, ink area within a
// third, and at least 55% of the scaled 96-dpi ink shape shared (intersection over union).
TEST(GdiPaint, OnADenserDisplayAGlyphCellIsThe96DpiCellScaled) {
  auto paint = [](int ppi, std::uint8_t glyph) {
    StoreKeyGuard clean;
    Win32RegistryKey store;
    const int side = ScaleForDensity(24, ppi);
    GdiBitmap surface(3 * side, 3 * side);
    TSaverThread engine(Win32EnginePlatform::Instance(), &surface, Rect{0, 0, 3 * side, 3 * side},
                        EngineDisplay{1920, 1080, ppi, false}, store);
    engine.Mirror = false;  // directly: SetMirror would reset the grid
    EXPECT_EQ(engine.CellSize, side);
    engine.PaintCell(1, 1, glyph, pkTrail);
    return CellInk(Capture(surface.Handle(), 3 * side, 3 * side), side, side, side);
  };
  const struct {
    int ppi, cellSide;
  } densities[] = {{120, 30}, {144, 36}, {192, 48}};
  for (const std::uint8_t glyph : {'E', 'W', '7', 'k', '#'}) {
    const CellInk base = paint(96, glyph);
    ASSERT_GT(base.count, 20) << glyph;
    for (const auto& d : densities) {
      SCOPED_TRACE(std::string(1, static_cast<char>(glyph)) + " at " + std::to_string(d.ppi));
      const CellInk ink = paint(d.ppi, glyph);
      ASSERT_EQ(ink.side, d.cellSide);
      const double scale = d.ppi / 96.0;
      const double tolerance = d.cellSide / 12.0;
      EXPECT_NEAR(ink.left, base.left * scale, tolerance);
      EXPECT_NEAR(ink.right + 1, (base.right + 1) * scale, tolerance);
      EXPECT_NEAR(ink.top, base.top * scale, tolerance);
      EXPECT_NEAR(ink.bottom + 1, (base.bottom + 1) * scale, tolerance);
      const double area = base.count * scale * scale;
      EXPECT_GT(ink.count, area * 2 / 3);
      EXPECT_LT(ink.count, area * 4 / 3);
      int both = 0, either = 0;
      for (int y = 0; y < ink.side; ++y) {
        for (int x = 0; x < ink.side; ++x) {
          const bool scaled = base.At(x * 96 / d.ppi, y * 96 / d.ppi);
          both += scaled && ink.At(x, y);
          either += scaled || ink.At(x, y);
        }
      }
      EXPECT_GE(both * 100, either * 55) << both << " of " << either << " shared";
    }
  }
}

}  // namespace
}  // namespace drellow

namespace drellow {
namespace {

using test::KindPhase;
using test::KindPhases;

// An engine over an in-memory store whose bitmaps are GDI bitmaps, seeded like the native rig.
struct CacheRig {
  explicit CacheRig(bool preview, const std::function<void(MemoryRegistry&)>& settings,
                    int width = 1024, int height = 768)
      : surface(width, height) {
    platform.BitmapFactory = [](int w, int h) { return std::make_unique<GdiBitmap>(w, h); };
    settings(registry);
    RandSeed = 0;
    engine = std::make_unique<TSaverThread>(platform, &surface, Rect{0, 0, width, height},
                                            EngineDisplay{width, height, 96, preview}, key, &trace);
  }

  MemoryRegistry registry;
  MemoryRegistryKey key{registry};
  ManualPlatform platform;
  GdiBitmap surface;
  test::TraceRecorder trace;
  std::unique_ptr<TSaverThread> engine;
};

// A configured store with the built-in defaults, then the given values.
std::function<void(MemoryRegistry&)> Settings(std::vector<std::pair<std::string, int>> values) {
  return [values](MemoryRegistry& registry) {
    test::StoreDefaults(registry);
    for (const auto& [name, value] : values) test::Store(registry, name, value);
  };
}

// Paints all 256 glyphs in one kind and phase as a 16 x 16 block of cells, and reads it back.
Capture PaintAllGlyphs(TSaverThread& e, const KindPhase& k, bool plain, int rounds = 1) {
  const int side = 16 * e.CellSize;
  GdiBitmap block(side, side);
  e.Canvas = &block;
  e.PlainDrawing = plain;
  e.FlashPhase = k.flash;
  for (int round = 0; round < rounds; ++round) {
    for (int g = 0; g < 256; ++g) {
      e.PaintCell(g % 16, g / 16, static_cast<std::uint8_t>(g), k.kind);
    }
  }
  return Capture(block.Handle(), side, side);
}

// The glyph whose cell holds the first differing pixel, or -1 when the blocks are the same.
int FirstDifferentGlyph(const Capture& a, const Capture& b, int cellSize) {
  for (int y = 0; y < 16 * cellSize; ++y) {
    for (int x = 0; x < 16 * cellSize; ++x) {
      if (a.At(x, y) != b.At(x, y)) return y / cellSize * 16 + x / cellSize;
    }
  }
  return -1;
}

int InkedPixels(const Capture& shot, int side) {
  int inked = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) inked += shot.At(x, y) != 0;
  }
  return inked;
}

TEST(GlyphCacheOnGdi, EveryGlyphKindAndPhaseLooksAsPlainDrawnAtEveryCellSizeAndInThePreview) {
  for (int sizeIndex = -1; sizeIndex < 8; ++sizeIndex) {  // -1: the preview
    for (const bool mirror : {false, true}) {
      CacheRig rig(sizeIndex < 0, Settings({{"CellSize", std::max(sizeIndex, 0)},
                                            {"FontMirror", mirror ? 1 : 0}}));
      TSaverThread& e = *rig.engine;
      const int side = 16 * e.CellSize;
      for (const KindPhase& k : KindPhases) {
        const std::string what = "cell " + std::to_string(e.CellSize) + ", mirror " +
                                 std::to_string(mirror) + ", kind " + std::to_string(k.kind) +
                                 ", flash " + std::to_string(k.flash);
        // Twice: the first paint of a glyph fills its slot, the second only copies it.
        const Capture cached = PaintAllGlyphs(e, k, false, 2);
        const Capture plain = PaintAllGlyphs(e, k, true);
        EXPECT_EQ(FirstDifferentGlyph(cached, plain, e.CellSize), -1) << what;
        if (k.kind == pkBlank || k.kind == pkShockErase || k.kind == pkClockMargin) continue;
        // The comparison means something only where glyphs were drawn.
        EXPECT_GT(InkedPixels(plain, side), side * side / 50) << what;
      }
    }
  }
}

TEST(GlyphCacheOnGdi, ImagesAreRedrawnWhenTheFontOrTheMirrorChanges) {
  struct Case {
    const char* change;
    std::function<void(TSaverThread&)> apply;
  };
  const Case cases[] = {
      {"another face", [](TSaverThread& e) { e.SetFontName("Arial"); }},
      {"not bold", [](TSaverThread& e) { e.SetFontBold(false); }},
      {"mirror", [](TSaverThread& e) { e.Mirror = !e.Mirror; }},
  };
  for (const Case& c : cases) {
    CacheRig rig(false, Settings({}));
    TSaverThread& e = *rig.engine;
    const Capture before = PaintAllGlyphs(e, KindPhases[2], false);
    c.apply(e);
    const Capture cached = PaintAllGlyphs(e, KindPhases[2], false);
    const Capture plain = PaintAllGlyphs(e, KindPhases[2], true);
    EXPECT_NE(FirstDifferentGlyph(before, plain, e.CellSize), -1) << c.change << " shows no change";
    EXPECT_EQ(FirstDifferentGlyph(cached, plain, e.CellSize), -1) << c.change;
  }
}

// What the system cannot make is reported as nothing, not as a bitmap that draws nowhere.
TEST(GdiBitmaps, ABitmapTheSystemRefusesIsReportedAsNone) {
  EXPECT_TRUE(GdiBitmap(8, 8).Valid());
  EXPECT_NE(Win32EnginePlatform::Instance().MakeBitmap(8, 8), nullptr);
  for (const auto& [w, h] : {std::pair{1 << 28, 1 << 28}, std::pair{0, 8}, std::pair{8, -1}}) {
    EXPECT_FALSE(GdiBitmap(w, h).Valid()) << w << " x " << h;
    EXPECT_EQ(Win32EnginePlatform::Instance().MakeBitmap(w, h), nullptr) << w << " x " << h;
  }
}

// The real platform with every bitmap refused after the engine's first few.
struct RefusingRig {
  RefusingRig(int bitmaps, bool mirror, int width = 384, int height = 384)
      : runOut(Win32EnginePlatform::Instance(), bitmaps), surface(width, height) {
    Settings({{"FontMirror", mirror ? 1 : 0}})(registry);
    RandSeed = 0;
    engine = std::make_unique<TSaverThread>(runOut, &surface, Rect{0, 0, width, height},
                                            EngineDisplay{width, height, 96, false}, key);
  }
  MemoryRegistry registry;
  MemoryRegistryKey key{registry};
  test::BitmapsRunOut runOut;
  GdiBitmap surface;
  std::unique_ptr<TSaverThread> engine;
};

// The second atlas page is refused: the glyphs that would have gone into it are drawn straight
// from the glyph bitmap, whole, exactly as the plain painter draws them.
TEST(GlyphCacheOnGdi, ARefusedAtlasPageStillShowsWholeGlyphs) {
  for (const bool mirror : {false, true}) {
    RefusingRig rig(3, mirror);  // the glyph and mirror bitmaps and one page
    TSaverThread& e = *rig.engine;
    const int side = 16 * e.CellSize;
    for (const KindPhase& k : KindPhases) {
      const std::string what = "mirror " + std::to_string(mirror) + ", kind " +
                               std::to_string(k.kind) + ", flash " + std::to_string(k.flash);
      const Capture cached = PaintAllGlyphs(e, k, false, 2);
      const Capture plain = PaintAllGlyphs(e, k, true);
      EXPECT_EQ(FirstDifferentGlyph(cached, plain, e.CellSize), -1) << what;
      if (k.kind == pkBlank || k.kind == pkShockErase || k.kind == pkClockMargin) continue;
      EXPECT_GT(InkedPixels(cached, side), side * side / 50) << what;
    }
    ASSERT_EQ(rig.runOut.Asked.size(), 4u) << "the refused page is not asked for again";
    EXPECT_FALSE(rig.runOut.Asked.back().made);
  }
}

// Without its glyph bitmap the engine keeps its surface black, frame after frame.
TEST(GlyphCacheOnGdi, WithoutItsGlyphBitmapTheEngineDrawsOnlyBlack) {
  RefusingRig rig(0, true, 1024, 768);
  rig.surface.SetBrushColor(0x123456);
  rig.surface.FillRect(Rect{0, 0, 1024, 768});
  ASSERT_EQ(rig.engine->GlyphBitmap, nullptr);
  for (int frame = 0; frame < 100; ++frame) rig.engine->DoFrame();
  const Capture shot(rig.surface.Handle(), 1024, 768);
  int other = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) other += shot.At(x, y) != 0;
  }
  EXPECT_EQ(other, 0);
}

TEST(GlyphCacheOnGdi, WholeRunsLookTheSameAsPlainDrawing) {
  const auto busy = Settings({{"Tracers", 5}, {"Erasers", 5}, {"Density", 9}, {"Scrolling", 9},
                              {"Shocks", 9}, {"CellSize", 0}, {"TextA3", 1}, {"TextA4", 1},
                              {"TextA5", 1}, {"TextA6", 1}});
  struct Case {
    const char* name;
    bool preview;
    std::function<void(MemoryRegistry&)> settings;
  };
  const Case cases[] = {
      {"defaults", false, Settings({})},
      {"busy, small mirrored cells, all glyph classes", false, busy},
      {"preview", true, busy},
  };
  for (const Case& c : cases) {
    CacheRig cached(c.preview, c.settings);
    CacheRig plain(c.preview, c.settings);
    plain.engine->PlainDrawing = true;
    for (CacheRig* rig : {&cached, &plain}) {
      RandSeed = 4242;
      for (int frame = 0; frame < 200; ++frame) rig->engine->DoFrame();
    }
    EXPECT_EQ(cached.trace.lines, plain.trace.lines) << c.name;
    const Capture a(cached.surface.Handle(), 1024, 768);
    const Capture b(plain.surface.Handle(), 1024, 768);
    int different = 0;
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1024; ++x) different += a.At(x, y) != b.At(x, y);
    }
    EXPECT_EQ(different, 0) << c.name;
    EXPECT_GT(InkedPixels(b, 768), 1000) << c.name;
  }
}

// The fonts the katakana come from under Wine: the prefix maps MS Gothic to a face that has them,
// and the Latin faces have none.
// A bitmap hands over its pixels and takes them back as they were; a rectangle beyond it is
// refused, so a look made from them is left out rather than drawn wrong.
TEST(GdiBitmaps, PixelsGoOutAndBackUnchanged) {
  GdiBitmap bitmap(40, 30);
  ASSERT_TRUE(bitmap.Valid());
  std::vector<Color> pattern(20 * 10);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    pattern[i] = static_cast<Color>(i * 0x010305u) & 0x00FFFFFFu;
  }
  const Rect part{7, 11, 27, 21};
  ASSERT_TRUE(bitmap.WritePixels(part, pattern));
  std::vector<Color> read(pattern.size());
  ASSERT_TRUE(bitmap.ReadPixels(part, read));
  EXPECT_EQ(read, pattern);
  bitmap.SetBrushColor(0x0000BFFF);
  bitmap.FillRect(Rect{0, 0, 40, 30});
  std::vector<Color> one(1);
  ASSERT_TRUE(bitmap.ReadPixels(Rect{5, 5, 6, 6}, one));
  EXPECT_EQ(one[0], 0x0000BFFFu) << "COLORREF order, as drawn";
  std::vector<Color> wide(41 * 30);
  EXPECT_FALSE(bitmap.ReadPixels(Rect{0, 0, 41, 30}, wide));
  EXPECT_FALSE(bitmap.WritePixels(Rect{-1, 0, 40, 30}, wide));
  EXPECT_FALSE(bitmap.ReadPixels(Rect{0, 0, 40, 30}, one)) << "too few pixels for the rectangle";
}

// With a glow the real fonts' glyphs get halos through GDI, and every lit pixel is still of the
// palette's hue, with the katakana too; the trace is the one without a glow.
TEST(GlowOnGdi, EveryLitPixelIsOfThePalettesHue) {
  for (const std::uint32_t colour : {0x0000FF00u, 0x0000BFFFu, 0x00FFFFFFu}) {
    SCOPED_TRACE(colour);
    const auto settings = [colour](int glow) {
      return Settings({{"Density", 9}, {"Tracers", 5}, {"Shocks", 9}, {"TextA8", 1},
                       {"FontColour", static_cast<int>(colour)}, {"Glow", glow}});
    };
    // One after the other: the engines share the process's generator.
    CacheRig glowing(false, settings(2), 640, 480);
    for (int frame = 0; frame < 80; ++frame) glowing.engine->DoFrame();
    CacheRig flat(false, settings(0), 640, 480);
    for (int frame = 0; frame < 80; ++frame) flat.engine->DoFrame();
    EXPECT_EQ(glowing.trace.lines, flat.trace.lines);
    std::vector<Color> pixels(640 * 480);
    ASSERT_TRUE(glowing.surface.ReadPixels(Rect{0, 0, 640, 480}, pixels));
    const Palette palette = PaletteOf(colour);
    int lit = 0, halo = 0, stray = 0;
    for (const Color p : pixels) {
      if (p == 0) continue;
      ++lit;
      halo += !test::IsPaletteShade(p, palette);
      stray += !test::OfThePalette(p, palette);
    }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(lit, 5000);
    EXPECT_GT(halo, lit / 10);
  }
}

TEST(KatakanaOnGdi, OnlyTheFallbackFaceHasThem) {
  struct Case {
    const char* face;
    bool has;
  };
  const Case cases[] = {
      {"MS Gothic", true}, {"Courier New", false}, {"Liberation Mono", false}, {"Arial", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FaceHasGlyphsFor(c.face, AllKatakana), c.has) << c.face;
    // A Latin letter every one of them has: the answer is about the katakana, not the face.
    EXPECT_TRUE(FaceHasGlyphsFor(c.face, u"A")) << c.face;
  }
}

// The cells of one glyph byte in a block painted by PaintAllGlyphs.
std::vector<Color> CellOf(const Capture& block, int glyph, int cellSize) {
  std::vector<Color> cell;
  for (int y = 0; y < cellSize; ++y) {
    for (int x = 0; x < cellSize; ++x) {
      cell.push_back(block.At(glyph % 16 * cellSize + x, glyph / 16 * cellSize + y));
    }
  }
  return cell;
}

// With the katakana on, the bytes 0xA1..0xDF become 63 different inked glyphs from the fallback
// face, cached as drawn; every other byte looks as it does with them off.
TEST(KatakanaOnGdi, TheKatakanaBytesAreDistinctGlyphsFromTheFallbackFace) {
  for (const bool mirror : {false, true}) {
    CacheRig on(false, Settings({{"TextA8", 1}, {"FontMirror", mirror ? 1 : 0}}));
    CacheRig off(false, Settings({{"FontMirror", mirror ? 1 : 0}}));
    TSaverThread& e = *on.engine;
    ASSERT_EQ(e.KatakanaFont, "MS Gothic");
    ASSERT_EQ(e.Charset.size(), 36u + 56u);
    const KindPhase& trail = KindPhases[2];
    const Capture cached = PaintAllGlyphs(e, trail, false, 2);
    const Capture plain = PaintAllGlyphs(e, trail, true);
    const Capture today = PaintAllGlyphs(*off.engine, trail, true);
    EXPECT_EQ(FirstDifferentGlyph(cached, plain, e.CellSize), -1) << "mirror " << mirror;
    std::vector<std::vector<Color>> seen;
    for (int g = 0; g < 256; ++g) {
      const std::vector<Color> cell = CellOf(plain, g, e.CellSize);
      if (!IsKatakanaByte(static_cast<std::uint8_t>(g))) {
        ASSERT_EQ(cell, CellOf(today, g, e.CellSize)) << "byte " << g;
        continue;
      }
      const auto inked = std::count_if(cell.begin(), cell.end(), [](Color p) { return p != 0; });
      EXPECT_GT(inked, 3) << "byte " << g;
      EXPECT_EQ(std::find(seen.begin(), seen.end(), cell), seen.end()) << "byte " << g;
      seen.push_back(cell);
    }
  }
}

}  // namespace
}  // namespace drellow
