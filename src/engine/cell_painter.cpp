#include <algorithm>

#include "config/palette.h"
#include "engine/glow.h"
#include "engine/saver_thread.h"

namespace drellow {

namespace {

// The glyph cache's ink of a kind that draws a glyph: one per colour, so kinds of the same colour
// share their images. -1 for the blank and for anything that is no paint kind.
int InkOf(std::uint8_t kind, bool flashPhase) {
  switch (kind) {
    case pkFaded:
      return 0;
    case pkTrail:
    case pkShockErase:
      return 1;
    case pkHead:
      return flashPhase ? 2 : 3;
    case pkShock:
    case pkClock:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

void TSaverThread::PaintCell(int column, int row, std::uint8_t glyph, std::uint8_t kind) {
  // The rain passes through the clock's cells: its glyphs there are kept in its cells, but the
  // clock's pixels stay on screen.
  if (!clock_ || keepingClock_ || ClockAt(column, row) == ClockCell::Rain) {
    const int y = row * CellSize;
    DrawCell(column * CellSize, y, glyph, kind, y + CellSize);
  }
  RecordPaint(column, row, glyph, kind);
}

void TSaverThread::DrawCell(int x, int y, std::uint8_t glyph, std::uint8_t kind, int bottom) {
  // Nothing to draw with, or nothing to draw on: a headless run does without the pixels.
  if (!GlyphBitmap || !Canvas) return;
  const int ink = InkOf(kind, FlashPhase);
  const Rect to{x, y, x + CellSize, std::min(y + CellSize, bottom)};
  const int height = to.Bottom - to.Top;
  // The clock's margin is as dark as a blank.
  if (kind == pkClockMargin) kind = pkBlank;
  if (PlainDrawing || (ink < 0 && kind != pkBlank)) {
    Bitmap& image = DrawGlyphImage(glyph, kind);
    if (height > 0) Canvas->CopyRect(to, image, Rect{0, 0, CellSize, height});
    return;
  }
  if (height <= 0) return;
  if (kind == pkBlank) {
    Canvas->SetBrushStyle(BrushStyle::Solid);
    Canvas->SetBrushColor(0x000000);
    Canvas->FillRect(to);
    return;
  }
  glyphCache_.Use(GlyphCache::Layout{CellSize, FontSize, GlyphTop, FontBold,
                                     Mirror && MirrorBitmap != nullptr, FontColour, Glow},
                  FontName, KatakanaFont);
  GlyphCache::Image image = glyphCache_.Find(glyph, ink);
  if (image.page == nullptr) {
    Bitmap& drawn = DrawGlyphImage(glyph, kind);
    image = glyphCache_.Add(glyph, ink, drawn, Platform());
    // No atlas page to be had: the image goes on screen as the plain painter puts it.
    if (image.page == nullptr) {
      Canvas->CopyRect(to, drawn, Rect{0, 0, CellSize, height});
      return;
    }
  }
  const Rect& from = image.rect;
  Canvas->CopyRect(to, *image.page, Rect{from.Left, from.Top, from.Right, from.Top + height});
}

Bitmap& TSaverThread::DrawGlyphImage(std::uint8_t glyph, std::uint8_t kind) {
  const bool katakana = DrawnAsKatakana(glyph);
  Bitmap& bitmap = katakana && KatakanaBitmap ? *KatakanaBitmap : *GlyphBitmap;
  bitmap.SetPenStyle(PenStyle::Off);
  bitmap.SetBrushStyle(BrushStyle::Solid);
  bitmap.SetBrushColor(0x000000);
  bitmap.FillRect(Rect{0, 0, CellSize, CellSize});
  const Palette palette = PaletteOf(FontColour);
  Color ink = 0;
  switch (kind) {
    case pkFaded:
      ink = palette.Faded;
      break;
    case pkTrail:
    case pkShockErase:
      ink = palette.Trail;
      break;
    case pkHead:
      ink = FlashPhase ? palette.HeadDim : palette.HeadBright;
      break;
    case pkShock:
    case pkClock:
      ink = palette.HeadBright;
      break;
    default:
      break;
  }
  if (kind != pkBlank) bitmap.SetFontColor(ink);
  if (kind != pkBlank) {
    bitmap.SetPenStyle(PenStyle::Solid);
    bitmap.SetBrushStyle(BrushStyle::Clear);
    if (katakana) {
      const char16_t wide = KatakanaOf(glyph);
      bitmap.DrawWideText(0, GlyphTop, std::u16string_view(&wide, 1));
    } else {
      bitmap.DrawText(0, GlyphTop, std::string(1, static_cast<char>(glyph)));
    }
    if (Glow != GlowLevel::Off) AddHalo(bitmap, ink, palette.HeadBright);
  }
  if (Mirror && MirrorBitmap) {
    for (int x = 0; x < CellSize; ++x) {
      MirrorBitmap->CopyRect(Rect{CellSize - 1 - x, 0, CellSize - x, CellSize}, bitmap,
                             Rect{x, 0, x + 1, CellSize});
    }
    return *MirrorBitmap;
  }
  return bitmap;
}

void TSaverThread::AddHalo(Bitmap& bitmap, Color ink, Color brightest) {
  const GlowShape shape = GlowFor(Glow, CellSize, ink, brightest);
  if (shape.gain <= 0) return;
  const Rect cell{0, 0, CellSize, CellSize};
  haloPixels_.resize(static_cast<std::size_t>(CellSize) * static_cast<std::size_t>(CellSize));
  // A system that cannot hand over the pixels shows the glyph without its halo.
  if (!bitmap.ReadPixels(cell, haloPixels_)) return;
  AddGlow(haloPixels_, CellSize, CellSize, ink, shape);
  bitmap.WritePixels(cell, haloPixels_);
}

void TSaverThread::RecordPaint(int column, int row, std::uint8_t glyph, std::uint8_t kind) {
  if (observer_) observer_->OnPaint(column, row, glyph, kind);
  if (kind < pkShock) Chars[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = glyph;
}

}  // namespace drellow
