#pragma once

#include <string>

#include "platform/drawing_surface.h"

namespace drellow {

// One tile of a larger surface, for an engine that covers only part of it: what is drawn at (x, y)
// lands at (x, y) + the tile's corner on the whole surface, and fills and copies are cut off at the
// tile's edges, so an engine's cells beyond its tile never reach a neighbour. Text is moved but
// not cut off (the engine draws its glyphs into bitmaps of its own, never as text on its surface).
// A copy from the tile itself reads the tile's pixels; a copy from any other surface, a bitmap's.
// The brush, pen and font are the whole surface's: each tile sets what it draws with, as on a
// surface of its own, and only one thread draws on the whole surface at a time.
class TileSurface : public DrawingSurface {
 public:
  TileSurface(DrawingSurface& whole, const Rect& tile) : whole_(whole), tile_(tile) {}

  const Rect& Tile() const { return tile_; }

  void SetBrushColor(Color color) override { whole_.SetBrushColor(color); }
  void SetBrushStyle(BrushStyle style) override { whole_.SetBrushStyle(style); }
  void SetPenStyle(PenStyle style) override { whole_.SetPenStyle(style); }
  void SetFontName(const std::string& face) override { whole_.SetFontName(face); }
  void SetFontSize(int points) override { whole_.SetFontSize(points); }
  void SetPixelsPerInch(int pixelsPerInch) override { whole_.SetPixelsPerInch(pixelsPerInch); }
  void SetFontBold(bool bold) override { whole_.SetFontBold(bold); }
  void SetFontColor(Color color) override { whole_.SetFontColor(color); }

  void FillRect(const Rect& rect) override;
  void DrawText(int x, int y, const std::string& text) override;
  void DrawWideText(int x, int y, std::u16string_view text) override;
  bool HasGlyphsFor(std::u16string_view text) override { return whole_.HasGlyphsFor(text); }
  void CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) override;
  void DrawBitmap(int x, int y, Bitmap& bitmap) override;

 private:
  DrawingSurface& whole_;
  Rect tile_;
};

}  // namespace drellow
