#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace drellow {

// 24-bit colour written 0x00BBGGRR, as GDI's COLORREF.
using Color = std::uint32_t;

struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

enum class BrushStyle { Solid, Clear };
enum class PenStyle { Solid, Off };

class Bitmap;

// Everything the engine draws with. GdiCanvas implements it over an HDC; the native tests and
// the headless runner use recording and raster doubles.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  virtual void SetBrushColor(Color color) = 0;
  virtual void SetBrushStyle(BrushStyle style) = 0;
  virtual void SetPenStyle(PenStyle style) = 0;
  virtual void SetFontName(const std::string& face) = 0;
  virtual void SetFontSize(int points) = 0;
  // The density at which the font's points become pixels.
  virtual void SetPixelsPerInch(int pixelsPerInch) = 0;
  virtual void SetFontBold(bool bold) = 0;
  virtual void SetFontColor(Color color) = 0;

  // Fills [Left, Right) x [Top, Bottom) with the brush; no outline while the pen is off.
  virtual void FillRect(const Rect& rect) = 0;
  // Draws text with its top-left corner at (x, y); a clear brush leaves the background alone.
  virtual void DrawText(int x, int y, const std::string& text) = 0;
  // Text given as UTF-16 code units, for glyphs outside the ANSI code page (half-width katakana).
  // A surface that cannot draw such text draws nothing (and says so through HasGlyphsFor).
  virtual void DrawWideText(int /*x*/, int /*y*/, std::u16string_view /*text*/) {}
  // Whether the current font itself has a glyph for every character of `text` (not a box, not a
  // substitute the system picks).
  virtual bool HasGlyphsFor(std::u16string_view /*text*/) { return false; }
  // Source copy of `from` on `source` to `to` on this surface; both rectangles have the same size.
  // `source` may be this surface and the rectangles may overlap.
  virtual void CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) = 0;
  // Draws the whole bitmap unscaled with its top-left corner at (x, y).
  virtual void DrawBitmap(int x, int y, Bitmap& bitmap) = 0;
};

// Whether `rect` is a non-empty part of a width x height surface and `count` pixels hold it.
inline bool PixelsFit(const Rect& rect, int width, int height, std::size_t count) {
  if (rect.Left < 0 || rect.Top < 0 || rect.Right > width || rect.Bottom > height) return false;
  if (rect.Left >= rect.Right || rect.Top >= rect.Bottom) return false;
  return count >= static_cast<std::size_t>(rect.Right - rect.Left) *
                      static_cast<std::size_t>(rect.Bottom - rect.Top);
}

// A colour bitmap with a canvas of its own.
class Bitmap : public DrawingSurface {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The pixels of `rect` row by row, or put back from `pixels`: for looks made once with the
  // glyph images. False where the system cannot (the look is then left out); the default cannot.
  virtual bool ReadPixels(const Rect& /*rect*/, std::span<Color> /*pixels*/) { return false; }
  virtual bool WritePixels(const Rect& /*rect*/, std::span<const Color> /*pixels*/) {
    return false;
  }
};

}  // namespace drellow
