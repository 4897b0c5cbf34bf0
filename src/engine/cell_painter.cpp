#include "engine/saver_thread.h"

namespace drellow {

namespace {

constexpr Color FadedGreen = 0x004400;
constexpr Color TrailGreen = 0x008800;
constexpr Color HeadDim = 0x55BB55;
constexpr Color HeadBright = 0x88FF88;

}  // namespace

void TSaverThread::PaintCell(int column, int row, std::uint8_t glyph, std::uint8_t kind) {
  const int top = GlyphTop;
  if (GlyphBitmap) {
    Bitmap& bitmap = *GlyphBitmap;
    bitmap.SetPenStyle(PenStyle::Off);
    bitmap.SetBrushStyle(BrushStyle::Solid);
    bitmap.SetBrushColor(0x000000);
    bitmap.FillRect(Rect{0, 0, CellSize, CellSize});
    switch (kind) {
      case pkFaded:
        bitmap.SetFontColor(FadedGreen);
        break;
      case pkTrail:
      case pkShockErase:
        bitmap.SetFontColor(TrailGreen);
        break;
      case pkHead:
        bitmap.SetFontColor(FlashPhase ? HeadDim : HeadBright);
        break;
      case pkShock:
        bitmap.SetFontColor(HeadBright);
        break;
      default:
        break;
    }
    if (kind != pkBlank) {
      bitmap.SetPenStyle(PenStyle::Solid);
      bitmap.SetBrushStyle(BrushStyle::Clear);
      bitmap.DrawText(0, top, std::string(1, static_cast<char>(glyph)));
    }
    if (Mirror && MirrorBitmap) {
      for (int x = 0; x < CellSize; ++x) {
        MirrorBitmap->CopyRect(Rect{CellSize - 1 - x, 0, CellSize - x, CellSize}, bitmap,
                               Rect{x, 0, x + 1, CellSize});
      }
    }
    Bitmap& shown = (Mirror && MirrorBitmap) ? *MirrorBitmap : bitmap;
    if (Canvas) Canvas->DrawBitmap(column * CellSize, row * CellSize, shown);
  }
  if (observer_) observer_->OnPaint(column, row, glyph, kind);
  if (kind < pkShock) Chars[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = glyph;
}

}  // namespace drellow
