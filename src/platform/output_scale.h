#pragma once

// A Wayland output's scale as the rain's density: the Windows saver follows display scaling, where
// 100 % is 96 pixels per inch, so scale 1 is 96 and 1.5 is 144. Scales are in 120ths, the unit of
// fractional scaling; an integer scale n is 120 n.
namespace drellow {

inline constexpr int ScaleUnit = 120;

// Rounded to the nearest, as Windows rounds a scaled density.
constexpr int PixelsPerInchOfScale(int scale120) {
  return scale120 <= 0 ? 96 : (96 * scale120 + ScaleUnit / 2) / ScaleUnit;
}

// A surface's side in buffer pixels for `logical` surface units at the scale, rounded as the
// fractional-scale protocol asks.
constexpr int BufferSide(int logical, int scale120) {
  if (scale120 <= 0) scale120 = ScaleUnit;
  return static_cast<int>((static_cast<long long>(logical) * scale120 + ScaleUnit / 2) / ScaleUnit);
}

}  // namespace drellow
