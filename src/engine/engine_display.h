#pragma once

#include "platform/pixel_density.h"

namespace drellow {

// The display an engine lays out for, told to it when it is constructed: several engines may run
// side by side, one per monitor, each with its own size and density.
struct EngineDisplay {
  // Full size of the display in pixels; the grid is laid out over it.
  int Width = 0;
  int Height = 0;
  // Its density: the engine's pixel sizes are chosen for 96 and scaled by PixelsPerInch / 96. The
  // engine takes one outside the usable range as 96 (UsablePixelsPerInch).
  int PixelsPerInch = 96;
  // A preview draws a fixed small grid of small cells at its own pace.
  bool Preview = false;
};

// The display as an engine lays out for it: its density made usable.
constexpr EngineDisplay UsableDisplay(EngineDisplay display) {
  display.PixelsPerInch = UsablePixelsPerInch(display.PixelsPerInch);
  return display;
}

// A length chosen for 96 pixels per inch, at `pixelsPerInch`, rounded half away from zero like
// GDI's MulDiv. At 96 it is the length itself.
constexpr int ScaleForDensity(int pixelsAt96, int pixelsPerInch) {
  const long long product = static_cast<long long>(pixelsAt96) * pixelsPerInch;
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

}  // namespace drellow
