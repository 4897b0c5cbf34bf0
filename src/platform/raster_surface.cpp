#include "platform/raster_surface.h"

#include <algorithm>

#include "platform/copy_clip.h"

namespace drellow {

RasterSurface::RasterSurface(int width, int height, Color fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void RasterSurface::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[Index(x, y)] = color;
}

int RasterSurface::GlyphHeight(int points, int pixelsPerInch) {
  return (points * pixelsPerInch + 36) / 72;
}

int RasterSurface::GlyphWidth(int points, int pixelsPerInch) {
  return std::max(2, GlyphHeight(points, pixelsPerInch) * 3 / 5);
}

bool RasterSurface::GlyphPixel(unsigned char glyph, int points, int x, int y, int pixelsPerInch) {
  if (glyph == ' ') return false;
  if (x < 0 || y < 0 || x >= GlyphWidth(points, pixelsPerInch) ||
      y >= GlyphHeight(points, pixelsPerInch)) {
    return false;
  }
  if (x == 0) return true;
  return ((glyph >> ((x + 3 * y) % 8)) & 1) != 0;
}

void RasterSurface::FillRect(const Rect& rect) {
  if (brushStyle_ != BrushStyle::Solid) return;
  for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, height_); ++y) {
    for (int x = std::max(rect.Left, 0); x < std::min(rect.Right, width_); ++x) {
      pixels_[Index(x, y)] = brushColor_;
    }
  }
}

bool RasterSurface::WideGlyphPixel(char16_t glyph, int points, int x, int y, int pixelsPerInch) {
  if (x < 0 || y < 0 || x >= GlyphWidth(points, pixelsPerInch) ||
      y >= GlyphHeight(points, pixelsPerInch)) {
    return false;
  }
  if (x == 0 || y == 0) return true;
  return ((glyph >> ((x + 3 * y) % 8)) & 1) != 0;
}

template <typename Text, typename Inked>
void RasterSurface::DrawPatterns(int x, int y, const Text& text, Inked inked) {
  const int w = GlyphWidth(fontPoints_, pixelsPerInch_);
  const int h = GlyphHeight(fontPoints_, pixelsPerInch_);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = x + static_cast<int>(i) * w;
    for (int gy = 0; gy < h; ++gy) {
      for (int gx = 0; gx < w; ++gx) {
        if (inked(text[i], gx, gy)) {
          SetPixel(left + gx, y + gy, fontColor_);
        } else if (brushStyle_ == BrushStyle::Solid) {
          SetPixel(left + gx, y + gy, brushColor_);
        }
      }
    }
  }
}

void RasterSurface::DrawText(int x, int y, const std::string& text) {
  DrawPatterns(x, y, text, [this](char glyph, int gx, int gy) {
    return GlyphPixel(static_cast<unsigned char>(glyph), fontPoints_, gx, gy, pixelsPerInch_);
  });
}

void RasterSurface::DrawWideText(int x, int y, std::u16string_view text) {
  if (!HasGlyphsFor(text)) return;
  DrawPatterns(x, y, text, [this](char16_t glyph, int gx, int gy) {
    return WideGlyphPixel(glyph, fontPoints_, gx, gy, pixelsPerInch_);
  });
}

bool RasterSurface::HasGlyphsFor(std::u16string_view /*text*/) {
  return std::find(wideFaces_.begin(), wideFaces_.end(), fontName_) != wideFaces_.end();
}

void RasterSurface::CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) {
  auto& raster = static_cast<RasterSurface&>(source);
  const ClippedCopy c = ClipCopy(to, from, raster.width_, raster.height_, width_, height_);
  if (c.Empty()) return;
  const int sx = c.SourceX, sy = c.SourceY, dx = c.ToX, dy = c.ToY, w = c.Width, h = c.Height;
  // Through a buffer, so overlapping copies within one surface behave.
  std::vector<Color> buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = &raster.pixels_[raster.Index(sx, sy + y)];
    std::copy(row, row + w, &buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)]);
  }
  for (int y = 0; y < h; ++y) {
    const auto* row = &buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
    std::copy(row, row + w, &pixels_[Index(dx, dy + y)]);
  }
}

void RasterSurface::DrawBitmap(int x, int y, Bitmap& bitmap) {
  CopyRect(Rect{x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap,
           Rect{0, 0, bitmap.Width(), bitmap.Height()});
}

bool RasterSurface::ReadPixels(const Rect& rect, std::span<Color> pixels) {
  if (!PixelsFit(rect, width_, height_, pixels.size())) return false;
  std::size_t at = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    for (int x = rect.Left; x < rect.Right; ++x) pixels[at++] = Pixel(x, y);
  }
  return true;
}

bool RasterSurface::WritePixels(const Rect& rect, std::span<const Color> pixels) {
  if (!PixelsFit(rect, width_, height_, pixels.size())) return false;
  std::size_t at = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    for (int x = rect.Left; x < rect.Right; ++x) SetPixel(x, y, pixels[at++]);
  }
  return true;
}

}  // namespace drellow
