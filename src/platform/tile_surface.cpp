#include "platform/tile_surface.h"

#include <algorithm>

namespace drellow {

void TileSurface::FillRect(const Rect& rect) {
  const Rect cut{std::max(rect.Left, 0) + tile_.Left, std::max(rect.Top, 0) + tile_.Top,
                 std::min(rect.Right + tile_.Left, tile_.Right),
                 std::min(rect.Bottom + tile_.Top, tile_.Bottom)};
  if (cut.Left < cut.Right && cut.Top < cut.Bottom) whole_.FillRect(cut);
}

void TileSurface::DrawText(int x, int y, const std::string& text) {
  whole_.DrawText(x + tile_.Left, y + tile_.Top, text);
}

void TileSurface::DrawWideText(int x, int y, std::u16string_view text) {
  whole_.DrawWideText(x + tile_.Left, y + tile_.Top, text);
}

void TileSurface::CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) {
  // What would land outside the tile is left out, at both ends of the copy alike.
  const int left = std::max(0, -to.Left);
  const int top = std::max(0, -to.Top);
  const int right = std::max(0, to.Right - (tile_.Right - tile_.Left));
  const int bottom = std::max(0, to.Bottom - (tile_.Bottom - tile_.Top));
  if (to.Left + left >= to.Right - right || to.Top + top >= to.Bottom - bottom) return;
  Rect cutTo{to.Left + left + tile_.Left, to.Top + top + tile_.Top, to.Right - right + tile_.Left,
             to.Bottom - bottom + tile_.Top};
  Rect cutFrom{from.Left + left, from.Top + top, from.Right - right, from.Bottom - bottom};
  if (&source != this) {
    whole_.CopyRect(cutTo, source, cutFrom);
    return;
  }
  // A copy within the tile (a column scroll) is a copy within the whole surface.
  whole_.CopyRect(cutTo, whole_,
                  Rect{cutFrom.Left + tile_.Left, cutFrom.Top + tile_.Top,
                       cutFrom.Right + tile_.Left, cutFrom.Bottom + tile_.Top});
}

void TileSurface::DrawBitmap(int x, int y, Bitmap& bitmap) {
  CopyRect(Rect{x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap,
           Rect{0, 0, bitmap.Width(), bitmap.Height()});
}

}  // namespace drellow
