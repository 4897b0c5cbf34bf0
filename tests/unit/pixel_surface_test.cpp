// The page's pixel surface against the raster double the engine's tests trust: the real engine,
// drawn on both with the same glyph pattern, gives the same pixels frame after frame.
#include "platform/pixel_surface.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/engine_rig.h"
#include "engine/tiled_rain.h"
#include "platform/tile_surface.h"

namespace drellow {
namespace {

using test::Store;
using test::StoreDefaults;

// Coverage of RasterSurface's glyph pattern, as the browser gives a font's.
class PatternText : public TextRasterizer {
 public:
  int Coverage(const std::string&, int pixelHeight, bool, std::u16string_view text, int x, int y,
               int width, int height, std::uint8_t* mask) override {
    const int glyphWidth = std::max(2, pixelHeight * 3 / 5);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto glyph = static_cast<unsigned char>(text[i]);
      for (int gy = 0; gy < pixelHeight; ++gy) {
        for (int gx = 0; gx < glyphWidth; ++gx) {
          const int px = x + static_cast<int>(i) * glyphWidth + gx, py = y + gy;
          const bool lit = glyph != ' ' && (gx == 0 || ((glyph >> ((gx + 3 * gy) % 8)) & 1) != 0);
          if (lit && px >= 0 && py >= 0 && px < width && py < height) mask[py * width + px] = 255;
        }
      }
    }
    return glyphWidth * static_cast<int>(text.size());
  }
  bool HasGlyphsFor(const std::string&, std::u16string_view) override { return true; }
};

bool SamePixels(const PixelSurface& pixels, const RasterSurface& raster,
                PixelOrder order = PixelOrder::Rgba) {
  for (int y = 0; y < raster.Height(); ++y) {
    for (int x = 0; x < raster.Width(); ++x) {
      if (pixels.Pixel(x, y) != PixelSurface::Word(raster.Pixel(x, y), order)) {
        ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex
                      << pixels.Pixel(x, y) << " against " << raster.Pixel(x, y);
        return false;
      }
    }
  }
  return true;
}

struct Case {
  const char* name;
  int width;
  int height;
  int cellSize;  // stored index
  bool mirror;
  int scrolling;
};

TEST(PixelSurface, DrawsTheEnginesFramesAsTheRasterDoubleDoes) {
  const Case cases[] = {
      {"default cells, mirrored", 640, 480, 3, true, 2},
      {"small cells, fast scrolls", 400, 300, 0, false, 9},
      {"large cells cut at the edges", 500, 333, 6, true, 5},
      {"tiled: wider than the grid", 1400, 200, 0, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRegistry registry;
    StoreDefaults(registry);
    Store(registry, "CellSize", c.cellSize);
    Store(registry, "FontMirror", c.mirror ? 1 : 0);
    Store(registry, "Scrolling", c.scrolling);
    for (const char* name : {"Density", "Shocks"}) Store(registry, name, 9);
    MemoryRegistryKey store(registry);
    PatternText text;
    const EngineDisplay display{c.width, c.height, 96, false};

    ManualPlatform rasterPlatform;
    rasterPlatform.BitmapFactory = [](int w, int h) {
      return std::make_unique<RasterSurface>(w, h);
    };
    RasterSurface raster(c.width, c.height, 0);
    // Construction draws from the generator before it seeds it: both start from the same state.
    RandSeed = 0;
    TiledRain rasterRain(
        rasterPlatform, raster, display, store, nullptr, [](const Rect&, bool) {},
        [](TSaverThread&) {});

    ManualPlatform pixelPlatform;
    pixelPlatform.BitmapFactory = [&text](int w, int h) {
      return std::make_unique<PixelSurface>(w, h, text);
    };
    PixelSurface pixels(c.width, c.height, text);
    RandSeed = 0;
    TiledRain pixelRain(
        pixelPlatform, pixels, display, store, nullptr, [](const Rect&, bool) {},
        [](TSaverThread&) {});
    if (c.width > 1000) {
      EXPECT_GT(pixelRain.Tiles().size(), 1u);
    }

    // The rains share the process's one generator: each goes on from where it left it.
    std::uint32_t rasterSeed = RandSeed, pixelSeed = RandSeed;
    for (int frame = 1; frame <= 60; ++frame) {
      RandSeed = rasterSeed;
      rasterRain.DoFrame();
      rasterSeed = RandSeed;
      RandSeed = pixelSeed;
      pixelRain.DoFrame();
      pixelSeed = RandSeed;
      if (frame % 10 == 0) {
        ASSERT_TRUE(SamePixels(pixels, raster)) << "frame " << frame;
      }
    }
  }
}

TEST(PixelSurface, DrawsTextAsTheRasterDoubleDoesWithEitherBrushAndCutAtItsEdges) {
  struct TextCase {
    int x, y;
    BrushStyle brush;
  };
  for (const TextCase c :
       {TextCase{3, -1, BrushStyle::Clear}, TextCase{3, -1, BrushStyle::Solid},
        TextCase{-4, 5, BrushStyle::Solid}, TextCase{20, 12, BrushStyle::Solid}}) {
    // In a canvas's order and in that of Wayland's buffers alike.
    for (const PixelOrder order : {PixelOrder::Rgba, PixelOrder::Bgra}) {
      SCOPED_TRACE(testing::Message()
                   << c.x << "," << c.y << (order == PixelOrder::Bgra ? " bgra" : ""));
      PatternText text;
      PixelSurface pixels(24, 16, text, order);
      RasterSurface raster(24, 16, 0);
      for (Bitmap* surface : {static_cast<Bitmap*>(&pixels), static_cast<Bitmap*>(&raster)}) {
        surface->SetFontSize(9);
        surface->SetBrushStyle(c.brush);
        surface->SetBrushColor(0x112233);
        surface->SetFontColor(0x88FF88);
        surface->DrawText(c.x, c.y, "A7");
      }
      EXPECT_TRUE(SamePixels(pixels, raster, order));
    }
  }
}

TEST(PixelSurface, KeepsTheRectangleChangedSinceItWasLastTaken) {
  PatternText text;
  PixelSurface surface(100, 50, text);
  EXPECT_EQ(surface.TakeChanged().Right, 0);
  surface.SetBrushColor(0x00FF00);
  surface.FillRect(Rect{-5, 10, 20, 30});
  surface.CopyRect(Rect{60, 0, 70, 80}, surface, Rect{0, 0, 10, 80});
  const Rect changed = surface.TakeChanged();
  EXPECT_EQ(changed.Left, 0);
  EXPECT_EQ(changed.Top, 0);
  EXPECT_EQ(changed.Right, 70);
  EXPECT_EQ(changed.Bottom, 50);
  EXPECT_EQ(surface.TakeChanged().Right, 0);
  surface.SetBrushStyle(BrushStyle::Clear);
  surface.FillRect(Rect{0, 0, 100, 50});
  EXPECT_EQ(surface.TakeChanged().Right, 0) << "a clear brush changes nothing";
}

TEST(PixelSurface, PixelsReadAndWrittenAsColoursInEitherOrder) {
  // The glow reads glyph images and writes their halos back as colours (0x00BBGGRR), whichever
  // order the surface keeps its words in; Wayland's buffers keep red in the third byte.
  for (const PixelOrder order : {PixelOrder::Rgba, PixelOrder::Bgra}) {
    SCOPED_TRACE(order == PixelOrder::Bgra ? "bgra" : "rgba");
    PatternText text;
    PixelSurface pixels(4, 2, text, order);
    const std::vector<Color> written = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
    ASSERT_TRUE(pixels.WritePixels(Rect{0, 0, 4, 1}, written));
    std::vector<Color> read(4);
    ASSERT_TRUE(pixels.ReadPixels(Rect{0, 0, 4, 1}, read));
    EXPECT_EQ(read, written);
    EXPECT_EQ(pixels.Pixel(0, 0), order == PixelOrder::Bgra ? 0xFFFF0000u : 0xFF0000FFu);
    EXPECT_EQ(pixels.Pixel(3, 0), order == PixelOrder::Bgra ? 0xFF563412u : 0xFF123456u);
  }
}

}  // namespace
}  // namespace drellow
