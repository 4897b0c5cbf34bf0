#include "engine/glow.h"

#include <gtest/gtest.h>

#include "common/engine_rig.h"
#include "common/palette_blend.h"
#include "common/trace_recorder.h"
#include "config/palette.h"

namespace drellow {
namespace {

using test::EngineRig;

constexpr Color Black = 0x000000;

using test::ChannelOf;
using test::IsPaletteShade;
using test::OfThePalette;

struct GlowRig : EngineRig {
  GlowRig(int glow, int cellSizeIndex, std::uint32_t colour, bool katakana = false) {
    test::StoreBusy(registry);
    test::Store(registry, "CellSize", cellSizeIndex);
    test::Store(registry, "FontColour", static_cast<std::int32_t>(colour));
    test::Store(registry, "Glow", glow);
    if (katakana) test::Store(registry, "TextA8", 1);
    Build(&trace);
  }
  test::TraceRecorder trace;
};

// With a glow, every lit pixel on screen is one of the palette's shades or a blend of one with
// black, in every colour, at small and large cells and with the katakana; and the halo is there.
TEST(Glow, EveryLitPixelIsOfThePalettesHueInEveryColour) {
  struct Case {
    const char* name;
    std::uint32_t colour;
    int glow;
    int cellSizeIndex;
    bool katakana = false;
  };
  const Case cases[] = {
      {"green, soft, 24", 0x0000FF00, 1, 3},
      {"amber, strong, 24", 0x0000BFFF, 2, 3},
      {"blue, strong, 8", 0x00FF8000, 2, 0},
      {"red, soft, 90", 0x000000FF, 1, 7},
      {"white, strong, 36", 0x00FFFFFF, 2, 4},
      {"another colour, strong, 90", 0x003366FF, 2, 7},
      {"green with katakana, strong, 24", 0x0000FF00, 2, 3, true},
      {"amber with katakana, soft, 48", 0x0000BFFF, 1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlowRig rig(c.glow, c.cellSizeIndex, c.colour, c.katakana);
    for (int frame = 0; frame < 120; ++frame) rig.engine->DoFrame();
    const Palette palette = PaletteOf(c.colour);
    int lit = 0, halo = 0, stray = 0;
    for (int y = 0; y < rig.surface.Height(); ++y) {
      for (int x = 0; x < rig.surface.Width(); ++x) {
        const Color p = rig.surface.Pixel(x, y);
        if (p == Black) continue;
        ++lit;
        if (!IsPaletteShade(p, palette)) ++halo;
        if (!OfThePalette(p, palette)) {
          if (++stray <= 3)
            ADD_FAILURE() << "pixel " << std::hex << p << " at " << std::dec << x << "," << y;
        }
      }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(lit, 1000);
    EXPECT_GT(halo, lit / 20) << "the glyphs have halos";
  }
}

// A glow changes pixels only: the rain, its trace and its paints are those without it, and a
// glow stored as 0, out of range or not a number draws exactly what no glow value draws.
TEST(Glow, ChangesNoTraceAndOffDrawsEveryPixelAsBefore) {
  EngineRig plain;
  test::TraceRecorder plainTrace;
  test::StoreBusy(plain.registry);
  plain.Build(&plainTrace);
  for (int frame = 0; frame < 150; ++frame) plain.engine->DoFrame();

  struct Case {
    const char* name;
    RegistryValue glow;
    bool drawsAsBefore;
  };
  const Case cases[] = {
      {"0", test::Dword(0), true},     {"3", test::Dword(3), true},
      {"-1", test::Dword(-1), true},   {"text 1", test::Text("1"), true},
      {"soft", test::Dword(1), false}, {"strong", test::Dword(2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRig rig;
    test::TraceRecorder trace;
    test::StoreBusy(rig.registry);
    rig.registry.SetValue(std::string(StoreKeyPath), "Glow", c.glow);
    rig.Build(&trace);
    for (int frame = 0; frame < 150; ++frame) rig.engine->DoFrame();
    EXPECT_EQ(trace.lines, plainTrace.lines);
    int differ = 0;
    for (int y = 0; y < rig.surface.Height(); ++y) {
      for (int x = 0; x < rig.surface.Width(); ++x) {
        differ += rig.surface.Pixel(x, y) != plain.surface.Pixel(x, y);
      }
    }
    if (c.drawsAsBefore) {
      EXPECT_EQ(differ, 0);
    } else {
      EXPECT_GT(differ, 0);
    }
  }
}

// The halo stays inside its glyph's cell, is brighter around a tracer's head than around a trail,
// and goes with the glyph: a blank or a space leaves the whole cell black.
TEST(Glow, ACellsHaloStaysInItsCellAndGoesWithItsGlyph) {
  for (const int glow : {1, 2}) {
    SCOPED_TRACE(glow);
    GlowRig rig(glow, 3, defaults::FontColour);
    TSaverThread& e = *rig.engine;
    const int cell = e.CellSize;
    const Rect mine{3 * cell, 2 * cell, 4 * cell, 3 * cell};
    const auto haloLight = [&](std::uint8_t kind) {
      rig.surface.SetBrushColor(Black);
      rig.surface.FillRect(Rect{0, 0, rig.surface.Width(), rig.surface.Height()});
      e.PaintCell(3, 2, 'E', kind);
      long light = 0;
      const Palette palette = PaletteOf(defaults::FontColour);
      for (int y = 0; y < rig.surface.Height(); ++y) {
        for (int x = 0; x < rig.surface.Width(); ++x) {
          const Color p = rig.surface.Pixel(x, y);
          const bool inside = x >= mine.Left && x < mine.Right && y >= mine.Top && y < mine.Bottom;
          if (!inside) {
            EXPECT_EQ(p, Black) << "outside the cell at " << x << "," << y;
          } else if (p != Black && !IsPaletteShade(p, palette)) {
            light += ChannelOf(p, 8);
          }
        }
      }
      return light;
    };
    const long head = haloLight(pkHead);
    const long trail = haloLight(pkTrail);
    EXPECT_GT(trail, 0);
    EXPECT_GT(head, trail * 3 / 2) << "heads glow more than trails";

    for (const auto& [glyph, kind] :
         {std::pair<std::uint8_t, std::uint8_t>{'E', pkBlank}, {' ', pkTrail}, {' ', pkHead}}) {
      haloLight(pkHead);
      e.PaintCell(3, 2, glyph, kind);
      for (int y = mine.Top; y < mine.Bottom; ++y) {
        for (int x = mine.Left; x < mine.Right; ++x) {
          ASSERT_EQ(rig.surface.Pixel(x, y), Black) << int(glyph) << " " << int(kind);
        }
      }
    }
  }
}

// The blur on its own: the glyph's pixels are kept, the halo fades with the distance from it, and
// a surface that cannot hand over its pixels keeps the glyph without one.
TEST(Glow, TheHaloKeepsTheGlyphAndFadesAwayFromIt) {
  constexpr int Size = 31;
  constexpr Color Ink = 0x88FF88;
  std::vector<Color> pixels(Size * Size, Black);
  for (int y = 10; y < 21; ++y) pixels[static_cast<std::size_t>(y * Size + 15)] = Ink;
  const std::vector<Color> glyph = pixels;
  AddGlow(pixels, Size, Size, Ink, GlowFor(GlowLevel::Strong, 90, Ink, Ink));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (glyph[i] == Ink) {
      ASSERT_EQ(pixels[i], Ink);
    }
  }
  const auto green = [&](int x, int y) { return ChannelOf(pixels[std::size_t(y * Size + x)], 8); };
  EXPECT_GT(green(16, 15), green(18, 15));
  EXPECT_GT(green(18, 15), green(21, 15));
  EXPECT_GT(green(18, 15), 0);
  EXPECT_EQ(green(0, 0), 0) << "far away stays black";
  EXPECT_EQ(GlowFor(GlowLevel::Off, 24, Ink, Ink).gain, 0);

  struct Blind : RasterSurface {
    using RasterSurface::RasterSurface;
    bool ReadPixels(const Rect&, std::span<Color>) override { return false; }
  };
  EngineRig rig;
  rig.platform.BitmapFactory = [](int w, int h) { return std::make_unique<Blind>(w, h); };
  test::StoreDefaults(rig.registry);
  test::Store(rig.registry, "Glow", 2);
  TSaverThread& e = rig.Build();
  e.PaintCell(1, 1, 'E', pkHead);
  const Palette palette = PaletteOf(defaults::FontColour);
  for (int y = 24; y < 48; ++y) {
    for (int x = 24; x < 48; ++x) {
      const Color p = rig.surface.Pixel(x, y);
      ASSERT_TRUE(p == Black || p == palette.HeadBright) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace drellow
