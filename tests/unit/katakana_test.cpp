#include "config/katakana.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/bitmaps_run_out.h"
#include "common/engine_rig.h"

namespace drellow {
namespace {

using test::EngineRig;

constexpr Color Black = 0x000000;
constexpr Color Trail = 0x008800;

// An engine over raster surfaces whose fonts with wide glyphs are `wideFaces`.
struct KanaRig : EngineRig {
  KanaRig(std::vector<std::string> wideFaces, bool katakana, bool mirror = true, int bitmaps = -1)
      : runOut(platform, bitmaps) {
    platform.BitmapFactory = [wideFaces](int w, int h) {
      auto raster = std::make_unique<RasterSurface>(w, h);
      raster->SetWideFaces(wideFaces);
      return raster;
    };
    if (bitmaps >= 0) enginePlatform = &runOut;
    test::StoreDefaults(registry);
    test::Store(registry, "TextA8", katakana ? 1 : 0);
    test::Store(registry, "FontMirror", mirror ? 1 : 0);
    Build();
  }
  test::BitmapsRunOut runOut;
};

std::string Letters() {
  std::string letters;
  for (int b = FirstKatakanaLetter; b <= LastKatakanaLetter; ++b) letters += static_cast<char>(b);
  return letters;
}

TEST(Katakana, TheMappingCoversTheHalfWidthBlock) {
  EXPECT_EQ(KatakanaOf(0xA1), u'\uFF61');
  EXPECT_EQ(KatakanaOf(0xA6), u'\uFF66');  // wo, the first letter
  EXPECT_EQ(KatakanaOf(0xB1), u'\uFF71');  // a
  EXPECT_EQ(KatakanaOf(0xDD), u'\uFF9D');  // n, the last letter
  EXPECT_EQ(KatakanaOf(0xDF), u'\uFF9F');
  for (int b = FirstKatakanaByte; b < LastKatakanaByte; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(KatakanaOf(static_cast<std::uint8_t>(byte + 1)), KatakanaOf(byte) + 1);
  }
  EXPECT_FALSE(IsKatakanaByte(0xA0));
  EXPECT_FALSE(IsKatakanaByte(0xE0));
  EXPECT_EQ(Letters().size(), 56u);
}

// The class is offered only when a font can draw it: the chosen one first, the fallback next.
TEST(Katakana, TheFontIsTheChosenOneThenTheFallbackElseTheClassIsLeftOut) {
  struct Case {
    const char* name;
    std::vector<std::string> wideFaces;
    bool katakana;
    int bitmaps;  // made before the system refuses one; -1: no limit
    std::string font;
    bool ownBitmap;
  };
  const Case cases[] = {
      {"off", {"MS Gothic"}, false, -1, "", false},
      {"the chosen font has them", {"Courier New"}, true, -1, "Courier New", false},
      {"only the fallback has them", {"MS Gothic"}, true, -1, "MS Gothic", true},
      {"neither has them", {}, true, -1, "", false},
      // The glyph and mirror bitmaps are made; the fallback's is refused.
      {"no bitmap for the fallback", {"MS Gothic"}, true, 2, "", false},
  };
  const std::string today = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const Case& c : cases) {
    KanaRig rig(c.wideFaces, c.katakana, true, c.bitmaps);
    TSaverThread& e = *rig.engine;
    EXPECT_EQ(e.KatakanaFont, c.font) << c.name;
    EXPECT_EQ(e.Charset, c.font.empty() ? today : today + Letters()) << c.name;
    ASSERT_EQ(e.KatakanaBitmap != nullptr, c.ownBitmap) << c.name;
    if (c.ownBitmap) {
      auto& kana = static_cast<RasterSurface&>(*e.KatakanaBitmap);
      EXPECT_EQ(kana.FontName(), "MS Gothic");
      EXPECT_EQ(kana.FontSize(), e.FontSize);
      EXPECT_EQ(kana.FontBold(), e.FontBold);
      EXPECT_EQ(kana.Width(), e.CellSize);
      // The glyph bitmap keeps the chosen font for everything else.
      EXPECT_EQ(rig.Glyph().FontName(), "Courier New");
    }
  }
}

TEST(Katakana, AnotherFaceChoosesTheirFontAfresh) {
  KanaRig rig({"MS Gothic", "Lucida Console"}, true);
  TSaverThread& e = *rig.engine;
  ASSERT_EQ(e.KatakanaFont, "MS Gothic");
  struct Step {
    const char* face;
    const char* katakanaFont;
    bool ownBitmap;
  };
  const Step steps[] = {
      {"Lucida Console", "Lucida Console", false},
      {"Arial", "MS Gothic", true},
  };
  for (const Step& s : steps) {
    e.SetFontName(s.face);
    EXPECT_EQ(e.KatakanaFont, s.katakanaFont) << s.face;
    EXPECT_EQ(e.KatakanaBitmap != nullptr, s.ownBitmap) << s.face;
    EXPECT_EQ(e.Charset.size(), 36u + 56u) << s.face;
  }
}

TEST(Katakana, TheDialogSaysSoOnlyWhenNeitherFontHasThem) {
  struct Case {
    std::vector<std::string_view> having;
    bool noted;
  };
  const Case cases[] = {
      {{"Courier New", "MS Gothic"}, false},
      {{"Courier New"}, false},
      {{"MS Gothic"}, false},
      {{}, true},
      {{"Arial"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> asked;
    const std::string_view note = KatakanaNote("Courier New", [&](std::string_view face) {
      asked.push_back(face);
      return std::find(c.having.begin(), c.having.end(), face) != c.having.end();
    });
    EXPECT_EQ(note, c.noted ? NoKatakanaNote : std::string_view{}) << c.having.size();
    EXPECT_EQ(asked.front(), "Courier New");
  }
}

// Bytes 0xA1..0xDF are drawn as katakana whichever class chose them, in the font that has them,
// flipped with the mirror; every other byte, and every byte when no font has them, as today.
TEST(Katakana, KatakanaBytesAreDrawnAsTheirHalfWidthGlyphs) {
  struct Case {
    const char* name;
    std::vector<std::string> wideFaces;
    bool katakana;
    bool mirror;
    bool drawnAsKatakana;
  };
  const Case cases[] = {
      {"fallback", {"MS Gothic"}, true, false, true},
      {"fallback, mirrored", {"MS Gothic"}, true, true, true},
      {"chosen font, mirrored", {"Courier New"}, true, true, true},
      {"neither has them", {}, true, true, false},
      {"off", {"Courier New", "MS Gothic"}, false, true, false},
  };
  for (const Case& c : cases) {
    for (const bool plain : {false, true}) {
      KanaRig rig(c.wideFaces, c.katakana, c.mirror);
      TSaverThread& e = *rig.engine;
      e.PlainDrawing = plain;
      const int top = -(e.FontSize / 4) - 1;
      for (const int glyph : {0xA0, 0xA1, 0xB1, 0xDD, 0xDF, 0xE0, 0x45}) {
        const auto byte = static_cast<std::uint8_t>(glyph);
        const bool wide = c.drawnAsKatakana && IsKatakanaByte(byte);
        e.PaintCell(2, 3, byte, pkTrail);
        int inked = 0;
        for (int y = 0; y < 24; ++y) {
          for (int x = 0; x < 24; ++x) {
            const int gx = c.mirror ? 23 - x : x;
            const bool on =
                wide ? RasterSurface::WideGlyphPixel(KatakanaOf(byte), e.FontSize, gx, y - top)
                     : RasterSurface::GlyphPixel(byte, e.FontSize, gx, y - top);
            ASSERT_EQ(rig.surface.Pixel(48 + x, 72 + y), on ? Trail : Black)
                << c.name << (plain ? ", plain" : "") << ": glyph " << glyph << " at " << x << ","
                << y;
            inked += on;
          }
        }
        EXPECT_GT(inked, 20) << c.name << ": glyph " << glyph;
        // The grid keeps the byte.
        EXPECT_EQ(e.Chars[2][3], byte);
      }
    }
  }
}

TEST(Katakana, TheGlyphCacheForgetsImagesDrawnForAnotherKatakanaFont) {
  ManualPlatform platform;
  platform.BitmapFactory = [](int w, int h) { return std::make_unique<RasterSurface>(w, h); };
  RasterSurface drawn(24, 24);
  const GlyphCache::Layout layout{24, 23, -6, true, true};
  GlyphCache cache;
  struct Step {
    const char* katakanaFont;
    bool kept;
  };
  const Step steps[] = {
      {"", false}, {"", true}, {"MS Gothic", false}, {"MS Gothic", true}, {"Courier New", false},
      {"", false}};
  for (const Step& s : steps) {
    cache.Use(layout, "Courier New", s.katakanaFont);
    EXPECT_EQ(cache.Find(0xB1, 1).page != nullptr, s.kept) << s.katakanaFont;
    if (!s.kept) cache.Add(0xB1, 1, drawn, platform);
  }
}

}  // namespace
}  // namespace drellow
