#include "platform/wayland/freetype_text.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <cmath>

#include "platform/fontconfig/face_choice.h"

namespace drellow {

namespace {

// The character a run of UTF-16 starts with, and how many units it takes.
char32_t CodeAt(std::u16string_view text, std::size_t at, std::size_t& units) {
  const char32_t first = text[at];
  units = 1;
  if (first >= 0xD800 && first < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
      text[at + 1] < 0xE000) {
    units = 2;
    return 0x10000 + ((first - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  return first;
}

}  // namespace

FreeTypeText::FreeTypeText() {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FreeTypeText::~FreeTypeText() {
  for (auto& [key, font] : fonts_) {
    if (font.face != nullptr) FT_Done_Face(font.face);
  }
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

const FreeTypeText::Font* FreeTypeText::FontFor(const std::string& face, int pixelHeight,
                                                bool bold) {
  const auto key = std::make_tuple(face, pixelHeight, bold);
  const auto known = fonts_.find(key);
  if (known != fonts_.end()) return known->second.face != nullptr ? &known->second : nullptr;
  Font& font = fonts_[key];
  if (library_ == nullptr) return nullptr;
  FcPattern* pattern = FacePattern(face, pixelHeight, bold);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  double pixels = pixelHeight;
  FcBool embolden = FcFalse;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &pixels);
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &font.face) != 0) {
      font.face = nullptr;
    }
  }
  FcPatternDestroy(match);
  if (font.face == nullptr) return nullptr;
  // The em at the pixel size fontconfig settled on, as Xft sizes it.
  const auto size = static_cast<FT_F26Dot6>(std::lround(std::max(pixels, 1.0) * 64));
  if (FT_Set_Char_Size(font.face, 0, size, 72, 72) != 0) {
    FT_Done_Face(font.face);
    font.face = nullptr;
    return nullptr;
  }
  font.embolden = embolden == FcTrue;
  font.ascent = static_cast<int>((font.face->size->metrics.ascender + 63) >> 6);
  return &font;
}

int FreeTypeText::Coverage(const std::string& face, int pixelHeight, bool bold,
                           std::u16string_view text, int x, int y, int width, int height,
                           std::uint8_t* mask) {
  const Font* font = FontFor(face, pixelHeight, bold);
  if (font == nullptr) return 0;
  FT_Face ft = font->face;
  int pen = x;
  const int baseline = y + font->ascent;
  for (std::size_t at = 0, units = 1; at < text.size(); at += units) {
    const char32_t code = CodeAt(text, at, units);
    if (FT_Load_Char(ft, code, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) continue;
    if (font->embolden && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_GlyphSlot_Embolden(ft->glyph);
    }
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0) continue;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    const int left = pen + ft->glyph->bitmap_left, top = baseline - ft->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int my = top + static_cast<int>(row);
      if (my < 0 || my >= height) continue;
      const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int mx = left + static_cast<int>(column);
        if (mx < 0 || mx >= width) continue;
        if ((bits[column >> 3] & (0x80 >> (column & 7))) != 0) {
          mask[static_cast<std::size_t>(my) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(mx)] = 255;
        }
      }
    }
    pen += static_cast<int>((ft->glyph->advance.x + 32) >> 6);
  }
  return pen - x;
}

bool FreeTypeText::HasGlyphsFor(const std::string& face, std::u16string_view text) {
  // Whether a face has a character does not depend on its size.
  const Font* font = FontFor(face, 16, false);
  if (font == nullptr) return false;
  for (std::size_t at = 0, units = 1; at < text.size(); at += units) {
    if (FT_Get_Char_Index(font->face, CodeAt(text, at, units)) == 0) return false;
  }
  return true;
}

}  // namespace drellow
