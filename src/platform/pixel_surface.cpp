#include "platform/pixel_surface.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/copy_clip.h"

namespace drellow {

namespace {

// A blend of `ink` (a word of the surface's order) over `under` at `coverage` / 255, channel by
// channel.
std::uint32_t Blend(std::uint32_t under, std::uint32_t ink, unsigned coverage) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned a = (under >> shift) & 0xFFu, b = (ink >> shift) & 0xFFu;
    out |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

std::uint32_t PixelSurface::Word(Color color, PixelOrder order) {
  if (order == PixelOrder::Bgra) {
    color = (color & 0x00FF00u) | (color & 0xFFu) << 16 | (color >> 16 & 0xFFu);
  }
  return 0xFF000000u | (color & 0x00FFFFFFu);
}

Color PixelSurface::ColorOf(std::uint32_t word, PixelOrder order) {
  // Swapping red and blue is its own inverse.
  return Word(word & 0x00FFFFFFu, order) & 0x00FFFFFFu;
}

PixelSurface::PixelSurface(int width, int height, TextRasterizer& text, PixelOrder order)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      order_(order),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Word(0, order)),
      text_(text) {}

Rect PixelSurface::TakeChanged() {
  const Rect changed = changed_;
  changed_ = Rect{};
  return changed;
}

void PixelSurface::Changed(const Rect& rect) {
  if (changes_ != nullptr) changes_->Add(rect);
  if (changed_.Left >= changed_.Right || changed_.Top >= changed_.Bottom) {
    changed_ = rect;
    return;
  }
  changed_ = Rect{std::min(changed_.Left, rect.Left), std::min(changed_.Top, rect.Top),
                  std::max(changed_.Right, rect.Right), std::max(changed_.Bottom, rect.Bottom)};
}

void PixelSurface::FillRect(const Rect& rect) {
  if (brushStyle_ != BrushStyle::Solid) return;
  const Rect cut{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width_),
                 std::min(rect.Bottom, height_)};
  if (cut.Left >= cut.Right || cut.Top >= cut.Bottom) return;
  for (int y = cut.Top; y < cut.Bottom; ++y) {
    std::fill_n(&pixels_[Index(cut.Left, y)], cut.Right - cut.Left, Word(brushColor_, order_));
  }
  Changed(cut);
}

bool PixelSurface::ReadPixels(const Rect& rect, std::span<Color> pixels) {
  if (!PixelsFit(rect, width_, height_, pixels.size())) return false;
  std::size_t at = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    for (int x = rect.Left; x < rect.Right; ++x)
      pixels[at++] = ColorOf(pixels_[Index(x, y)], order_);
  }
  return true;
}

bool PixelSurface::WritePixels(const Rect& rect, std::span<const Color> pixels) {
  if (!PixelsFit(rect, width_, height_, pixels.size())) return false;
  std::size_t at = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    for (int x = rect.Left; x < rect.Right; ++x) pixels_[Index(x, y)] = Word(pixels[at++], order_);
  }
  Changed(rect);
  return true;
}

int PixelSurface::PixelHeight(int points, int pixelsPerInch) {
  const long long product = static_cast<long long>(points) * pixelsPerInch;
  return static_cast<int>((product + 36) / 72);
}

char16_t PixelSurface::FromCodePage(unsigned char byte) {
  // Windows-1252 where it differs from Latin-1; its five unused bytes stay as they are.
  static constexpr std::array<char16_t, 32> High = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (byte >= 0x80 && byte < 0xA0) return High[byte - 0x80];
  return byte;
}

void PixelSurface::DrawText(int x, int y, const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) wide += FromCodePage(static_cast<unsigned char>(c));
  DrawWideText(x, y, wide);
}

void PixelSurface::DrawWideText(int x, int y, std::u16string_view text) {
  if (text.empty() || x >= width_ || y >= height_) return;
  // The mask covers the surface from the text's corner on: text never reaches further.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int w = width_ - left, h = height_ - top;
  mask_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  const int pixelHeight = PixelHeight(fontPoints_, pixelsPerInch_);
  const int advance = text_.Coverage(fontName_, pixelHeight, fontBold_, text, x - left, y - top, w,
                                     h, mask_.data());
  // A solid brush fills the text's box, as GDI's opaque background does (a clear one nothing).
  FillRect(Rect{x, y, x + advance, y + pixelHeight});
  const std::uint32_t ink = Word(fontColor_, order_);
  for (int my = 0; my < h; ++my) {
    std::uint32_t* row = &pixels_[Index(left, top + my)];
    const std::uint8_t* coverage =
        &mask_[static_cast<std::size_t>(my) * static_cast<std::size_t>(w)];
    for (int mx = 0; mx < w; ++mx) {
      if (coverage[mx] != 0) row[mx] = Blend(row[mx], ink, coverage[mx]);
    }
  }
  Changed(Rect{left, top, width_, height_});
}

bool PixelSurface::HasGlyphsFor(std::u16string_view text) {
  return text_.HasGlyphsFor(fontName_, text);
}

void PixelSurface::CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) {
  // Every surface of a page is a PixelSurface: its screen, its glyph bitmaps and atlas pages.
  auto& pixels = static_cast<PixelSurface&>(source);
  const ClippedCopy c = ClipCopy(to, from, pixels.width_, pixels.height_, width_, height_);
  if (c.Empty()) return;
  const int sx = c.SourceX, sy = c.SourceY, dx = c.ToX, dy = c.ToY, w = c.Width, h = c.Height;
  // Rows in the order that reads an overlapping source before overwriting it; within a row,
  // memmove's own rule.
  const bool upwards = &pixels == this && dy > sy;
  for (int i = 0; i < h; ++i) {
    const int row = upwards ? h - 1 - i : i;
    std::memmove(&pixels_[Index(dx, dy + row)], &pixels.pixels_[pixels.Index(sx, sy + row)],
                 static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
  Changed(Rect{dx, dy, dx + w, dy + h});
}

void PixelSurface::DrawBitmap(int x, int y, Bitmap& bitmap) {
  CopyRect(Rect{x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap,
           Rect{0, 0, bitmap.Width(), bitmap.Height()});
}

}  // namespace drellow
