#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace drellow {

// Half-width katakana: the bytes 0xA1..0xDF of the Japanese code page, U+FF61..U+FF9F. The grid
// holds the bytes; a surface is handed the UTF-16 form, whatever the system's ANSI code page is.
inline constexpr std::uint8_t FirstKatakanaByte = 0xA1;
inline constexpr std::uint8_t LastKatakanaByte = 0xDF;
// The letters the glyph class offers: wo (0xA6) to n (0xDD), without the punctuation and marks.
inline constexpr std::uint8_t FirstKatakanaLetter = 0xA6;
inline constexpr std::uint8_t LastKatakanaLetter = 0xDD;

// Every half-width katakana a byte can stand for: a font must have all of them to be used.
inline constexpr std::u16string_view AllKatakana =
    u"\uFF61\uFF62\uFF63\uFF64\uFF65\uFF66\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F"
    u"\uFF70\uFF71\uFF72\uFF73\uFF74\uFF75\uFF76\uFF77\uFF78\uFF79\uFF7A\uFF7B\uFF7C\uFF7D\uFF7E"
    u"\uFF7F\uFF80\uFF81\uFF82\uFF83\uFF84\uFF85\uFF86\uFF87\uFF88\uFF89\uFF8A\uFF8B\uFF8C\uFF8D"
    u"\uFF8E\uFF8F\uFF90\uFF91\uFF92\uFF93\uFF94\uFF95\uFF96\uFF97\uFF98\uFF99\uFF9A\uFF9B\uFF9C"
    u"\uFF9D\uFF9E\uFF9F";
static_assert(AllKatakana.size() == LastKatakanaByte - FirstKatakanaByte + 1);

// A face every Windows 10 and 11 installs that has them, for a chosen font that has not.
inline constexpr std::string_view KatakanaFallbackFont = "MS Gothic";

constexpr bool IsKatakanaByte(std::uint8_t glyph) {
  return glyph >= FirstKatakanaByte && glyph <= LastKatakanaByte;
}

// The half-width katakana a byte of IsKatakanaByte stands for.
constexpr char16_t KatakanaOf(std::uint8_t glyph) {
  return AllKatakana[static_cast<std::size_t>(glyph - FirstKatakanaByte)];
}

// What the configuration dialog says about the katakana for a chosen face, given which faces
// have them all: nothing while the face or the fallback has them.
inline constexpr std::string_view NoKatakanaNote =
    "No installed font has half-width katakana: they will be left out.";
template <typename HasKatakana>
std::string_view KatakanaNote(std::string_view chosenFont, HasKatakana hasKatakana) {
  if (hasKatakana(chosenFont) || hasKatakana(KatakanaFallbackFont)) return {};
  return NoKatakanaNote;
}

}  // namespace drellow
