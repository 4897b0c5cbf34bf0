#include "platform/x11/x11_display.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/pixel_surface.h"

namespace drellow {

namespace {

// Windows faces that fontconfig's own aliases do not reach, with free faces of the same kind: the
// katakana's fallback face, which no Linux system has under that name.
struct FaceAlias {
  std::string_view face;
  std::array<const char*, 4> alternatives;
};
constexpr std::array<FaceAlias, 1> FaceAliases = {{
    {"MS Gothic", {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP", "TakaoGothic"}},
}};

// GDI takes at most 31 characters of a face name; so does every other surface.
constexpr std::size_t MaxFaceLength = 31;

std::string Utf8OfCodePage(const std::string& text) {
  std::string out;
  for (const char byte : text.substr(0, MaxFaceLength)) {
    const char32_t c = PixelSurface::FromCodePage(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool SameFace(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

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

  FcPattern* pattern = FcPatternCreate();
  const std::string family = Utf8OfCodePage(face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  for (const FaceAlias& alias : FaceAliases) {
    if (!SameFace(family, alias.face)) continue;
    for (const char* alternative : alias.alternatives) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alternative));
    }
  }
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight < 1 ? 1.0 : pixelHeight);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcResult result = FcResultNoMatch;
  FcPattern* match = XftFontMatch(display_, DefaultScreen(display_), pattern, &result);
  FcPatternDestroy(pattern);
  XftFont* font = nullptr;
  if (match != nullptr) {
    // Bilevel glyphs, whatever the desktop's font settings say: every lit pixel is the text's
    // colour, as the saver's non-antialiased text on Windows.
    FcPatternDel(match, FC_ANTIALIAS);
    FcPatternAddBool(match, FC_ANTIALIAS, FcFalse);
    FcPatternDel(match, FC_RGBA);
    FcPatternAddInteger(match, FC_RGBA, FC_RGBA_NONE);
    font = XftFontOpenPattern(display_, match);
    if (font == nullptr) FcPatternDestroy(match);
  }
  fonts_.emplace(key, font);
  return font;
}

}  // namespace drellow
