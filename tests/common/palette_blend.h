#pragma once

// Whether a pixel is of the rain's palette: one of its shades, or one darkened towards black.
#include <algorithm>
#include <cstdlib>

#include "config/palette.h"
#include "platform/drawing_surface.h"

namespace drellow::test {

inline int ChannelOf(Color c, int shift) {
  return static_cast<int>((c >> shift) & 0xFF);
}

// `shade` times one factor in [0, 1], to within rounding.
inline bool IsBlendToBlack(Color pixel, Color shade) {
  const int top = std::max({ChannelOf(shade, 0), ChannelOf(shade, 8), ChannelOf(shade, 16)});
  if (top == 0) return pixel == 0;
  const int topShift = ChannelOf(shade, 0) == top ? 0 : ChannelOf(shade, 8) == top ? 8 : 16;
  const double t = static_cast<double>(ChannelOf(pixel, topShift)) / top;
  if (t > 1.0) return false;
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(ChannelOf(pixel, shift) - ChannelOf(shade, shift) * t) > 1.01) return false;
  }
  return true;
}

inline bool OfThePalette(Color pixel, const Palette& p) {
  for (Color shade : {p.Faded, p.Trail, p.HeadDim, p.HeadBright}) {
    if (IsBlendToBlack(pixel, shade)) return true;
  }
  return false;
}

inline bool IsPaletteShade(Color pixel, const Palette& p) {
  return pixel == p.Faded || pixel == p.Trail || pixel == p.HeadDim || pixel == p.HeadBright;
}

}  // namespace drellow::test
