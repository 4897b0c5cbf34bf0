#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <tuple>

#include "platform/pixel_surface.h"

namespace drellow {

// Glyphs drawn by FreeType from the face fontconfig chooses, as the X11 layer chooses it, in
// bilevel: every pixel is either the text's colour or untouched, so every lit pixel of the rain
// is one of its palette's shades. Main thread only.
class FreeTypeText : public TextRasterizer {
 public:
  FreeTypeText();
  ~FreeTypeText() override;
  FreeTypeText(const FreeTypeText&) = delete;
  FreeTypeText& operator=(const FreeTypeText&) = delete;

  int Coverage(const std::string& face, int pixelHeight, bool bold, std::u16string_view text, int x,
               int y, int width, int height, std::uint8_t* mask) override;
  bool HasGlyphsFor(const std::string& face, std::u16string_view text) override;

 private:
  struct Font {
    FT_Face face = nullptr;
    bool embolden = false;
    int ascent = 0;
  };
  // Made once per face, height and weight; a face that cannot be had is kept as none.
  const Font* FontFor(const std::string& face, int pixelHeight, bool bold);

  FT_Library library_ = nullptr;
  std::map<std::tuple<std::string, int, bool>, Font> fonts_;
};

}  // namespace drellow
