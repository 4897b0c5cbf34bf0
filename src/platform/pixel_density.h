#pragma once

namespace drellow {

// The densities a display can have, in pixels per inch. Windows reports 96 (100 % scaling) to
// about 480 (500 %); the range leaves room on both sides. A density from outside it (a LogPixels
// value anyone can write into the registry, a driver's mistake) is not believed: the saver, the
// preview and the dialog take it as 96, so no size they work out from it can overflow.
inline constexpr int LowestPixelsPerInch = 48;
inline constexpr int HighestPixelsPerInch = 960;

constexpr int UsablePixelsPerInch(int reported) {
  return reported >= LowestPixelsPerInch && reported <= HighestPixelsPerInch ? reported : 96;
}

}  // namespace drellow
