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
  // A band of a wider monitor: the monitor's full width and where the band starts on it, in
  // pixels, so that the bands lay out one clock centred on the monitor. 0 and 0: the display is
  // the whole monitor.
  int MonitorWidth = 0;
  int BandLeft = 0;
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

// A preview's cells, in pixels at 96 pixels per inch, whatever the settings say.
inline constexpr int PreviewCellSize = 5;

// The side in pixels of the cells an engine lays out on `display` when the settings give
// `cellSize` (pixels at 96 pixels per inch). The engine takes its own cells from here, and so does
// whoever must know them before an engine exists (the tiles of a large monitor).
constexpr int CellSide(int cellSize, const EngineDisplay& display) {
  const EngineDisplay usable = UsableDisplay(display);
  const int side =
      ScaleForDensity(usable.Preview ? PreviewCellSize : cellSize, usable.PixelsPerInch);
  return side < 1 ? 1 : side;
}

}  // namespace drellow
