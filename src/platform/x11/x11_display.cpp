#include "platform/x11/x11_display.h"

#include <cmath>
#include <cstdlib>

#include "platform/fontconfig/face_choice.h"

namespace drellow {

namespace {

// A channel of 8 bits placed in a visual's mask.
unsigned long Channel(unsigned long value8, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (scaled << shift) & mask;
}

// A channel of a pixel back to 8 bits.
unsigned long Channel8(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long value = (pixel & mask) >> shift;
  if (bits >= 8) return value >> (bits - 8);
  // Widened the way Channel narrowed: the top bits repeated below.
  return (value << (8 - bits)) | (value >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0));
}

}  // namespace

X11Display::X11Display(Display* display, Window window) : display_(display) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) != 0) {
    root_ = attributes.root;
    visual_ = attributes.visual;
    colormap_ = attributes.colormap;
    depth_ = attributes.depth;
  }
  if (visual_ == nullptr || colormap_ == 0) {
    const int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);
    visual_ = DefaultVisual(display_, screen);
    colormap_ = DefaultColormap(display_, screen);
    depth_ = DefaultDepth(display_, screen);
  }
  // The visual's class: c_class in C++.
  trueColor_ = visual_->c_class == TrueColor || visual_->c_class == DirectColor;
  redMask_ = visual_->red_mask;
  greenMask_ = visual_->green_mask;
  blueMask_ = visual_->blue_mask;
  if (const char* dpi = XGetDefault(display_, "Xft", "dpi")) {
    const double value = std::strtod(dpi, nullptr);
    if (value >= 24 && value <= 2400) pixelsPerInch_ = static_cast<int>(std::lround(value));
  }
}

X11Display::~X11Display() {
  for (auto& [key, font] : fonts_) {
    if (font != nullptr) XftFontClose(display_, font);
  }
  for (auto& [color, text] : textColors_) XftColorFree(display_, visual_, colormap_, &text);
}

std::optional<Color> X11Display::ColorOf(unsigned long pixel) const {
  if (!trueColor_) return std::nullopt;
  return static_cast<Color>(Channel8(pixel, redMask_) | Channel8(pixel, greenMask_) << 8 |
                            Channel8(pixel, blueMask_) << 16);
}

unsigned long X11Display::Pixel(Color color) {
  const unsigned long r = color & 0xFF, g = color >> 8 & 0xFF, b = color >> 16 & 0xFF;
  if (trueColor_) return Channel(r, redMask_) | Channel(g, greenMask_) | Channel(b, blueMask_);
  const auto known = pixels_.find(color);
  if (known != pixels_.end()) return known->second;
  XColor wanted{};
  wanted.red = static_cast<unsigned short>(r * 257);
  wanted.green = static_cast<unsigned short>(g * 257);
  wanted.blue = static_cast<unsigned short>(b * 257);
  wanted.flags = DoRed | DoGreen | DoBlue;
  const unsigned long pixel = XAllocColor(display_, colormap_, &wanted) != 0
                                  ? wanted.pixel
                                  : BlackPixel(display_, DefaultScreen(display_));
  pixels_.emplace(color, pixel);
  return pixel;
}

const XftColor* X11Display::TextColor(Color color) {
  const auto known = textColors_.find(color);
  if (known != textColors_.end()) return &known->second;
  XRenderColor wanted{};
  wanted.red = static_cast<unsigned short>((color & 0xFF) * 257);
  wanted.green = static_cast<unsigned short>((color >> 8 & 0xFF) * 257);
  wanted.blue = static_cast<unsigned short>((color >> 16 & 0xFF) * 257);
  wanted.alpha = 0xFFFF;
  XftColor made{};
  if (XftColorAllocValue(display_, visual_, colormap_, &wanted, &made) == 0) return nullptr;
  return &textColors_.emplace(color, made).first->second;
}

XftFont* X11Display::Font(const std::string& face, int pixelHeight, bool bold) {
  const auto key = std::make_tuple(face, pixelHeight, bold);
  const auto known = fonts_.find(key);
  if (known != fonts_.end()) return known->second;

  FcPattern* pattern = FacePattern(face, pixelHeight, bold);
  FcResult result = FcResultNoMatch;
  FcPattern* match = XftFontMatch(display_, DefaultScreen(display_), pattern, &result);
  FcPatternDestroy(pattern);
  XftFont* font = nullptr;
  if (match != nullptr) {
    MakeBilevel(match);
    font = XftFontOpenPattern(display_, match);
    if (font == nullptr) FcPatternDestroy(match);
  }
  fonts_.emplace(key, font);
  return font;
}

}  // namespace drellow
