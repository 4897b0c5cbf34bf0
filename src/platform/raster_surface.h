#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drawing_surface.h"

namespace drellow {

// A pixel surface for native tests. Text is drawn as a pattern that differs for every byte and is
// not symmetric left to right (a solid left column), so placement, colour, clipping and flips can
// be checked exactly. A space draws nothing, as in a real font. Wide text (UTF-16) has patterns of
// its own, drawn only in the faces said to have wide glyphs (by default "MS Gothic", as on
// Windows): in any other face the surface has no such glyph and draws nothing.
class RasterSurface : public Bitmap {
 public:
  RasterSurface(int width, int height, Color fill = 0xFFFFFF);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  Color Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, Color color);

  // The pattern box of one glyph at `points` on a screen of `pixelsPerInch`.
  static int GlyphHeight(int points, int pixelsPerInch = 96);
  static int GlyphWidth(int points, int pixelsPerInch = 96);
  static bool GlyphPixel(unsigned char glyph, int points, int x, int y, int pixelsPerInch = 96);
  // The pattern of a wide character: a solid top row and left column, then bits of its code.
  static bool WideGlyphPixel(char16_t glyph, int points, int x, int y, int pixelsPerInch = 96);
  // The faces that have a glyph for every wide character; none: no face has.
  void SetWideFaces(std::vector<std::string> faces) { wideFaces_ = std::move(faces); }

  void SetBrushColor(Color color) override { brushColor_ = color; }
  void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void SetPenStyle(PenStyle style) override { penStyle_ = style; }
  void SetFontName(const std::string& face) override { fontName_ = face; }
  void SetFontSize(int points) override { fontPoints_ = points; }
  void SetPixelsPerInch(int pixelsPerInch) override { pixelsPerInch_ = pixelsPerInch; }
  void SetFontBold(bool bold) override { fontBold_ = bold; }
  void SetFontColor(Color color) override { fontColor_ = color; }

  void FillRect(const Rect& rect) override;
  void DrawText(int x, int y, const std::string& text) override;
  void DrawWideText(int x, int y, std::u16string_view text) override;
  bool HasGlyphsFor(std::u16string_view text) override;
  bool ReadPixels(const Rect& rect, std::span<Color> pixels) override;
  bool WritePixels(const Rect& rect, std::span<const Color> pixels) override;
  void CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) override;
  void DrawBitmap(int x, int y, Bitmap& bitmap) override;

  const std::string& FontName() const { return fontName_; }
  bool FontBold() const { return fontBold_; }
  int FontSize() const { return fontPoints_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  PenStyle Pen() const { return penStyle_; }

 private:
  // Widened before multiplying: a large surface's offsets do not fit an int.
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  // Draws one glyph box per character, inked where `inked(character, x, y)` says so.
  template <typename Text, typename Inked>
  void DrawPatterns(int x, int y, const Text& text, Inked inked);

  int width_;
  int height_;
  std::vector<Color> pixels_;
  Color brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  PenStyle penStyle_ = PenStyle::Solid;
  std::string fontName_;
  int fontPoints_ = 8;
  int pixelsPerInch_ = 96;
  bool fontBold_ = false;
  Color fontColor_ = 0;
  std::vector<std::string> wideFaces_{"MS Gothic"};
};

}  // namespace drellow
