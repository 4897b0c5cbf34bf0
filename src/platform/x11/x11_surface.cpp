#include "platform/x11/x11_surface.h"

#include <X11/Xutil.h>

#include <optional>
#include <vector>

#include "platform/pixel_surface.h"

namespace drellow {

X11Surface::X11Surface(X11Display& display, Drawable drawable, int width, int height)
    : display_(display),
      drawable_(drawable),
      width_(width),
      height_(height),
      pixelsPerInch_(display.PixelsPerInch()) {
  if (drawable_ == 0) return;
  XGCValues values{};
  // Copies from a part of a window that is covered or off screen need no events: the rain draws
  // over it again soon.
  values.graphics_exposures = False;
  gc_ = XCreateGC(display_.Handle(), drawable_, GCGraphicsExposures, &values);
}

X11Surface::~X11Surface() {
  if (xftDraw_ != nullptr) XftDrawDestroy(xftDraw_);
  if (gc_ != nullptr) XFreeGC(display_.Handle(), gc_);
}

void X11Surface::SetFontName(const std::string& face) {
  if (face == fontFace_) return;
  fontFace_ = face;
  font_ = nullptr;
}

void X11Surface::SetFontSize(int points) {
  if (points == fontPoints_) return;
  fontPoints_ = points;
  font_ = nullptr;
}

void X11Surface::SetPixelsPerInch(int pixelsPerInch) {
  if (pixelsPerInch == pixelsPerInch_) return;
  pixelsPerInch_ = pixelsPerInch;
  font_ = nullptr;
}

void X11Surface::SetFontBold(bool bold) {
  if (bold == fontBold_) return;
  fontBold_ = bold;
  font_ = nullptr;
}

void X11Surface::SetForeground(Color color) {
  if (foregroundSet_ && color == foreground_) return;
  XSetForeground(display_.Handle(), gc_, display_.Pixel(color));
  foreground_ = color;
  foregroundSet_ = true;
}

void X11Surface::FillRect(const Rect& rect) {
  if (gc_ == nullptr || brushStyle_ != BrushStyle::Solid) return;
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  SetForeground(brushColor_);
  XFillRectangle(display_.Handle(), drawable_, gc_, rect.Left, rect.Top,
                 static_cast<unsigned>(rect.Right - rect.Left),
                 static_cast<unsigned>(rect.Bottom - rect.Top));
}

XftFont* X11Surface::CurrentFont() {
  if (font_ == nullptr) {
    // The character height GDI makes of points at a density, rounded as MulDiv rounds.
    font_ =
        display_.Font(fontFace_, PixelSurface::PixelHeight(fontPoints_, pixelsPerInch_), fontBold_);
  }
  return font_;
}

void X11Surface::DrawCodes(int x, int y, const FcChar32* codes, int count) {
  XftFont* font = CurrentFont();
  if (font == nullptr || gc_ == nullptr || count <= 0) return;
  if (xftDraw_ == nullptr) {
    xftDraw_ =
        XftDrawCreate(display_.Handle(), drawable_, display_.VisualOf(), display_.ColormapOf());
    if (xftDraw_ == nullptr) return;
  }
  // (x, y) is the top of the character box; Xft draws on the baseline.
  if (brushStyle_ == BrushStyle::Solid) {
    XGlyphInfo extents{};
    XftTextExtents32(display_.Handle(), font, codes, count, &extents);
    FillRect(Rect{x, y, x + extents.xOff, y + font->ascent + font->descent});
  }
  const XftColor* color = display_.TextColor(fontColor_);
  if (color == nullptr) return;
  XftDrawString32(xftDraw_, color, font, x, y + font->ascent, codes, count);
}

void X11Surface::DrawText(int x, int y, const std::string& text) {
  std::vector<FcChar32> codes;
  codes.reserve(text.size());
  for (const char byte : text)
    codes.push_back(PixelSurface::FromCodePage(static_cast<unsigned char>(byte)));
  DrawCodes(x, y, codes.data(), static_cast<int>(codes.size()));
}

void X11Surface::DrawWideText(int x, int y, std::u16string_view text) {
  std::vector<FcChar32> codes;
  codes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    FcChar32 code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    codes.push_back(code);
  }
  DrawCodes(x, y, codes.data(), static_cast<int>(codes.size()));
}

bool X11Surface::HasGlyphsFor(std::u16string_view text) {
  XftFont* font = CurrentFont();
  if (font == nullptr) return false;
  for (const char16_t c : text) {
    if (!XftCharExists(display_.Handle(), font, c)) return false;
  }
  return true;
}

void X11Surface::CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) {
  if (gc_ == nullptr) return;
  const int width = to.Right - to.Left, height = to.Bottom - to.Top;
  if (width <= 0 || height <= 0) return;
  auto& x11Source = static_cast<X11Surface&>(source);
  if (x11Source.drawable_ == 0) return;
  XCopyArea(display_.Handle(), x11Source.drawable_, drawable_, gc_, from.Left, from.Top,
            static_cast<unsigned>(width), static_cast<unsigned>(height), to.Left, to.Top);
}

void X11Surface::DrawBitmap(int x, int y, Bitmap& bitmap) {
  CopyRect(Rect{x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap,
           Rect{0, 0, bitmap.Width(), bitmap.Height()});
}

// Glyph images only: a cell's worth of pixels through the client, once per image.
bool X11Surface::ReadPixels(const Rect& rect, std::span<Color> pixels) {
  if (drawable_ == 0 || !PixelsFit(rect, width_, height_, pixels.size())) return false;
  XImage* image = XGetImage(display_.Handle(), drawable_, rect.Left, rect.Top,
                            static_cast<unsigned>(rect.Right - rect.Left),
                            static_cast<unsigned>(rect.Bottom - rect.Top), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool read = true;
  std::size_t at = 0;
  for (int y = 0; read && y < rect.Bottom - rect.Top; ++y) {
    for (int x = 0; x < rect.Right - rect.Left; ++x) {
      const std::optional<Color> color = display_.ColorOf(XGetPixel(image, x, y));
      if (!color) {
        read = false;
        break;
      }
      pixels[at++] = *color;
    }
  }
  XDestroyImage(image);
  return read;
}

bool X11Surface::WritePixels(const Rect& rect, std::span<const Color> pixels) {
  if (drawable_ == 0 || gc_ == nullptr || !PixelsFit(rect, width_, height_, pixels.size())) {
    return false;
  }
  const unsigned width = static_cast<unsigned>(rect.Right - rect.Left);
  const unsigned height = static_cast<unsigned>(rect.Bottom - rect.Top);
  // An image of the drawable's own format, filled pixel by pixel and put back in one request.
  XImage* image = XGetImage(display_.Handle(), drawable_, rect.Left, rect.Top, width, height,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::size_t at = 0;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      XPutPixel(image, static_cast<int>(x), static_cast<int>(y), display_.Pixel(pixels[at++]));
    }
  }
  XPutImage(display_.Handle(), drawable_, gc_, image, 0, 0, rect.Left, rect.Top, width, height);
  XDestroyImage(image);
  return true;
}

namespace {

Pixmap MakePixmap(X11Display& display, int width, int height) {
  // X sizes are 16-bit.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  return XCreatePixmap(display.Handle(), display.Root(), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), static_cast<unsigned>(display.Depth()));
}

}  // namespace

X11Pixmap::X11Pixmap(X11Display& display, int width, int height)
    : X11Surface(display, MakePixmap(display, width, height), width, height) {}

X11Pixmap::~X11Pixmap() {
  if (Handle() != 0) XFreePixmap(display_.Handle(), Handle());
}

}  // namespace drellow
