#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/damage_list.h"
#include "platform/drawing_surface.h"

namespace drellow {

// Draws a line of text as coverage: one byte per pixel of a `width` x `height` mask, the text's
// top-left corner at (x, y) of it; returns the text's advance in pixels. In a page the browser
// draws it with the chosen font.
class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  virtual int Coverage(const std::string& face, int pixelHeight, bool bold,
                       std::u16string_view text, int x, int y, int width, int height,
                       std::uint8_t* mask) = 0;
  virtual bool HasGlyphsFor(const std::string& face, std::u16string_view text) = 0;
};

// How a surface's 32-bit words hold a colour: red in the low byte (Rgba, as a canvas's image data
// holds them), or in the third (Bgra, the XRGB8888 of Wayland's shared-memory buffers, so they are
// copied there as they are). The high byte is always 0xFF.
enum class PixelOrder { Rgba, Bgra };

// A pixel surface in memory, one 32-bit word per pixel: the page's screen and the engine's glyph
// bitmaps alike, and the Wayland program's. It keeps the rectangle changed since it was last
// taken, so the page puts only that on its canvas.
class PixelSurface : public Bitmap {
 public:
  PixelSurface(int width, int height, TextRasterizer& text, PixelOrder order = PixelOrder::Rgba);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  // The rectangle changed since the last call (empty when nothing changed), and forgets it.
  Rect TakeChanged();
  // Also every changed rectangle on its own into `changes` from now on (none: null).
  void ReportChanges(DamageList* changes) { changes_ = changes; }

  void SetBrushColor(Color color) override { brushColor_ = color; }
  void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void SetPenStyle(PenStyle) override {}
  void SetFontName(const std::string& face) override { fontName_ = face; }
  void SetFontSize(int points) override { fontPoints_ = points; }
  void SetPixelsPerInch(int pixelsPerInch) override { pixelsPerInch_ = pixelsPerInch; }
  void SetFontBold(bool bold) override { fontBold_ = bold; }
  void SetFontColor(Color color) override { fontColor_ = color; }

  void FillRect(const Rect& rect) override;
  void DrawText(int x, int y, const std::string& text) override;
  void CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) override;
  void DrawBitmap(int x, int y, Bitmap& bitmap) override;
  void DrawWideText(int x, int y, std::u16string_view text) override;
  bool HasGlyphsFor(std::u16string_view text) override;
  bool ReadPixels(const Rect& rect, std::span<Color> pixels) override;
  bool WritePixels(const Rect& rect, std::span<const Color> pixels) override;

  // The font's height in pixels as GDI makes it from points at a density (MulDiv, rounded).
  static int PixelHeight(int points, int pixelsPerInch);
  // A colour (0x00BBGGRR) as a word of a surface of `order`.
  static std::uint32_t Word(Color color, PixelOrder order);
  // A word of a surface of `order` as the colour it holds.
  static Color ColorOf(std::uint32_t word, PixelOrder order);
  // A byte of the ANSI code page (Windows-1252) as the character it stands for.
  static char16_t FromCodePage(unsigned char byte);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  void Changed(const Rect& rect);

  int width_;
  int height_;
  PixelOrder order_;
  std::vector<std::uint32_t> pixels_;
  TextRasterizer& text_;
  std::vector<std::uint8_t> mask_;
  Rect changed_{};
  DamageList* changes_ = nullptr;
  Color brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  std::string fontName_;
  int fontPoints_ = 8;
  int pixelsPerInch_ = 96;
  bool fontBold_ = false;
  Color fontColor_ = 0;
};

}  // namespace drellow
