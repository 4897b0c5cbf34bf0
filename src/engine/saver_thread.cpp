#include "engine/saver_thread.h"

#include <algorithm>
#include <limits>

#include "config/settings_store.h"
#include "engine/random.h"

namespace drellow {

namespace {
// At a usable density the largest cell is 900 pixels: an atlas page of it (4 bytes a pixel) and
// every pixel position on the grid stay well inside an int.
constexpr long long LargestCell = ScaleForDensity(CellSizeTable.back(), HighestPixelsPerInch);
static_assert(GlyphCache::PageColumns * LargestCell * GlyphCache::PageRows * LargestCell * 4 <
              std::numeric_limits<int>::max());
static_assert(TSaverThread::GridColumns * LargestCell < std::numeric_limits<int>::max());
static_assert(TSaverThread::TallestGridRows * LargestCell < std::numeric_limits<int>::max());
static_assert(TSaverThread::TallestGridRows < std::numeric_limits<std::uint16_t>::max());
}  // namespace

TSaverThread::TSaverThread(EnginePlatform& platform, DrawingSurface* canvas, const Rect& area,
                           const EngineDisplay& display, RegistryKey& store,
                           EngineObserver* observer)
    : TSaverBasics(platform, canvas, area), Display(UsableDisplay(display)), observer_(observer) {
  FrameDelay = 100;
  FirstUse = true;
  FlashClock = 0;

  ReadEngineSettings(store, *this);
  if (FirstUse) ApplyBuiltInDefaults();
  CellSize = TakenCellSize(*this);

  SetPriority(Idle ? ThreadPriority::Idle : ThreadPriority::Normal);
  CustomActive = CustomOften > 5 && TextA7;

  const bool preview = Display.Preview;
  if (preview) FrameDelay = 20;
  // The glyph's points follow the setting; its box starts above the cell so that the font's
  // internal leading is cut off.
  FontSize = (preview ? PreviewCellSize : CellSize) - 1;
  GlyphTop = -(FontSize / 4) - 1;
  // Sizes are chosen for 96 pixels per inch: a cell looks the same on every display.
  CellSize = CellSide(CellSize, Display);
  GlyphTop = ScaleForDensity(GlyphTop, Display.PixelsPerInch);
  MaxCol = Display.Width / CellSize;
  MaxRow = Display.Height / CellSize;
  if (preview) {
    MaxCol = 32;
    MaxRow = 24;
  }
  // A display taller than the grid gets a grid as tall as it is, its last row partly on it as on
  // any other display; one that fits keeps the grid, the arrays and the draws it always had.
  const long long displayRows = (static_cast<long long>(Display.Height) + CellSize - 1) / CellSize;
  if (!preview && displayRows > GridRows) {
    Rows = static_cast<int>(std::min<long long>(displayRows, TallestGridRows));
    Slots = 2 * Rows - 1;
    Chars = CellColumns(GridColumns + 1, Rows + 1);
    Drops = DropSlotArrays(Slots);
  }
  if (MaxCol > GridColumns - 1) MaxCol = GridColumns - 1;
  if (MaxRow > Rows - 1) MaxRow = Rows - 1;

  LastDrop = -1;
  ShockChance = 5 * Shocks * Shocks * Shocks;

  if (!GlyphBitmap) GlyphBitmap = platform.MakeBitmap(CellSize, CellSize);
  if (!MirrorBitmap) MirrorBitmap = platform.MakeBitmap(CellSize, CellSize);
  // Without the bitmaps its glyphs need the engine paints no cell: the screen stays black, and
  // the rain goes on unseen, rather than showing holes or unflipped glyphs.
  if (!GlyphBitmap || (Mirror && !MirrorBitmap)) {
    GlyphBitmap.reset();
    MirrorBitmap.reset();
  }
  // Qualified: during construction these are this class's own, whatever derives from it.
  TSaverThread::SetFontName(FontName);
  TSaverThread::SetFontBold(FontBold);
  if (GlyphBitmap) {
    GlyphBitmap->SetPixelsPerInch(Display.PixelsPerInch);
    GlyphBitmap->SetFontSize(FontSize);
    GlyphBitmap->SetBrushColor(0x000000);
  }
  // The charset waits for the fonts: it offers katakana only when a font can draw them. Building
  // it draws nothing from the generator, so its place changes no rain.
  ChooseKatakanaFont();
  fontsChosen_ = true;
  BuildCharset();
  SetUpClock();

  NeedsClear = true;
  ResetGrid();
  Randomize(platform.MillisecondsOfDay());
}

TSaverThread::~TSaverThread() = default;

void TSaverThread::ApplyBuiltInDefaults() {
  CellSize = defaults::CellSize;
  TSaverThread::SetMirror(defaults::FontMirror);
  FontFlash = defaults::FontFlash;
  TSaverThread::SetFontName(std::string(defaults::FontName));
  TSaverThread::SetFontBold(defaults::FontBold);
  Tracers = defaults::Tracers;
  Erasers = defaults::Erasers;
  Density = defaults::Density;
  Scrolling = defaults::Scrolling;
  Shocks = defaults::Shocks;
  FrameDelay = PaceTable[defaults::Speed];
  CustomOften = defaults::CustomOften;
  CustomSubtle = defaults::CustomSubtle;
  CustomText = std::string(defaults::CustomText);
  TextA1 = defaults::TextA[0];
  TextA2 = defaults::TextA[1];
  TextA3 = defaults::TextA[2];
  TextA4 = defaults::TextA[3];
  TextA5 = defaults::TextA[4];
  TextA6 = defaults::TextA[5];
  TextA7 = defaults::TextA[6];
  Idle = defaults::Idle;
}

void TSaverThread::SetFontName(const std::string& name) {
  FontName = name;
  if (GlyphBitmap) GlyphBitmap->SetFontName(name);
  // Another face may have the katakana that this one lacks, or lack those it had.
  if (fontsChosen_) {
    ChooseKatakanaFont();
    BuildCharset();
  }
}

void TSaverThread::SetFontBold(bool bold) {
  FontBold = bold;
  if (GlyphBitmap) GlyphBitmap->SetFontBold(bold);
  if (KatakanaBitmap) KatakanaBitmap->SetFontBold(bold);
}

void TSaverThread::ChooseKatakanaFont() {
  KatakanaFont.clear();
  KatakanaBitmap.reset();
  if (!Katakana || !GlyphBitmap) return;
  if (GlyphBitmap->HasGlyphsFor(AllKatakana)) {
    KatakanaFont = FontName;
    return;
  }
  // A font without them would show boxes or a substitute of the system's choosing: ask the
  // fallback, through a glyph bitmap of its own so that no paint switches fonts.
  std::unique_ptr<Bitmap> fallback = Platform().MakeBitmap(CellSize, CellSize);
  if (!fallback) return;
  fallback->SetFontName(std::string(KatakanaFallbackFont));
  fallback->SetFontBold(FontBold);
  fallback->SetPixelsPerInch(Display.PixelsPerInch);
  fallback->SetFontSize(FontSize);
  if (!fallback->HasGlyphsFor(AllKatakana)) return;
  KatakanaFont = KatakanaFallbackFont;
  KatakanaBitmap = std::move(fallback);
}

void TSaverThread::SetMirror(bool mirror) {
  if (mirror == Mirror) return;
  Mirror = mirror;
  ResetGrid();
}

}  // namespace drellow
