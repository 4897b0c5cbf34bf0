#pragma once

#include <array>
#include <cstdint>

namespace drellow {

// The colours the rain is drawn in, all taken from one chosen colour (FontColour, 0x00BBGGRR).
// Each is a level L and an amount of white W: a channel c of the chosen colour becomes
// W + c × (L − W) / 255, rounded. Pure green gives the original greens exactly: a full channel
// gives L, an empty one W.
struct Palette {
  std::uint32_t Faded = 0;       // an eraser's head
  std::uint32_t Trail = 0;       // trails, changed glyphs, the wiping shock ring
  std::uint32_t HeadDim = 0;     // a tracer's head while the flash is on
  std::uint32_t HeadBright = 0;  // a tracer's head otherwise, and the bright shock ring
  bool operator==(const Palette&) const = default;
};

namespace palette_detail {

constexpr std::uint32_t Shade(std::uint32_t colour, std::uint32_t level, std::uint32_t white) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = (colour >> shift) & 0xFFu;
    out |= (white + (c * (level - white) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace palette_detail

constexpr Palette PaletteOf(std::uint32_t colour) {
  using palette_detail::Shade;
  return {Shade(colour, 0x44, 0), Shade(colour, 0x88, 0), Shade(colour, 0xBB, 0x55),
          Shade(colour, 0xFF, 0x88)};
}

// The colours the dialog offers by name; any other comes from the system's colour picker.
struct NamedColour {
  const wchar_t* Name;
  std::uint32_t Colour;
};
inline constexpr std::array<NamedColour, 5> NamedColours = {{
    {L"Green", 0x0000FF00},
    {L"Amber", 0x0000BFFF},
    {L"Blue", 0x00FF8000},
    {L"Red", 0x000000FF},
    {L"White", 0x00FFFFFF},
}};

}  // namespace drellow
