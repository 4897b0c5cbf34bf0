#include "platform/fontconfig/face_choice.h"

#include <string_view>

#include "config/katakana.h"
#include "platform/pixel_surface.h"

namespace drellow {

namespace {

// GDI takes at most 31 characters of a face name; so does every other surface.
constexpr std::size_t MaxFaceLength = 31;

bool SameFace(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

}  // namespace

std::string FaceNameUtf8(const std::string& face) {
  std::string out;
  for (const char byte : face.substr(0, MaxFaceLength)) {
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

FcPattern* FacePattern(const std::string& face, int pixelHeight, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  const std::string family = FaceNameUtf8(face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (SameFace(family, KatakanaFallbackFont)) {
    // The katakana's fallback face is a Windows one that no Linux system has under that name: any
    // installed face with every half-width katakana stands in for it. fontconfig ranks covering
    // the characters asked for above the family's name.
    FcCharSet* katakana = FcCharSetCreate();
    for (const char16_t c : AllKatakana) FcCharSetAddChar(katakana, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, katakana);
    FcCharSetDestroy(katakana);
  }
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight < 1 ? 1.0 : pixelHeight);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  return pattern;
}

void MakeBilevel(FcPattern* match) {
  FcPatternDel(match, FC_ANTIALIAS);
  FcPatternAddBool(match, FC_ANTIALIAS, FcFalse);
  FcPatternDel(match, FC_RGBA);
  FcPatternAddInteger(match, FC_RGBA, FC_RGBA_NONE);
}

}  // namespace drellow
