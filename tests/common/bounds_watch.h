#pragma once

// Where a running engine may touch, checked from outside: by the long runs and the fuzz target
// of settings to engine.
#include <algorithm>
#include <string>

#include "engine/saver_thread.h"

namespace drellow::test {

// Counts every scroll and paint outside where the engine may touch. Drops, their wipes and the
// shock rings stay on the grid in use (columns 0..MaxCol, rows 0..MaxRow; a drop's first step
// puts its head on row 1 even on a grid of one row); trails, which also come from changing
// glyphs anywhere in the arrays, stay in the arrays (all `rows` of a tall grid). The clock's cells
// are on the grid in use.
class BoundsWatch : public EngineObserver {
 public:
  void OnScroll(int column) override {
    ++scrolls;
    if (column < 0 || column > maxCol) Miss("scroll " + std::to_string(column));
  }
  void OnPaint(int column, int row, std::uint8_t, std::uint8_t kind) override {
    ++paints;
    const bool trail = kind == pkTrail;
    const int lastColumn = trail ? TSaverThread::GridColumns - 1 : maxCol;
    const int lastRow = trail ? rows - 1 : std::max(maxRow, 1);
    if (column < 0 || column > lastColumn || row < 0 || row > lastRow || kind > pkClockMargin) {
      Miss("paint " + std::to_string(column) + " " + std::to_string(row) + " kind " +
           std::to_string(kind));
    }
  }
  void Miss(const std::string& what) {
    if (misses++ == 0) first = what + " in frame " + std::to_string(frame);
  }

  // The grid in use, and the rows of the whole grid (TSaverThread::Rows).
  int maxCol = 0, maxRow = 0, rows = TSaverThread::GridRows;
  long long frame = 0, scrolls = 0, paints = 0, misses = 0;
  std::string first;
};

// What is out of range in the engine's working state after a frame: the drop count and every
// drop, the flash clock, the shock ring. Empty when everything is in range.
inline std::string StateProblem(const TSaverThread& e) {
  if (e.LastDrop < -1 || e.LastDrop >= e.Slots) {
    return "LastDrop " + std::to_string(e.LastDrop);
  }
  for (int slot = 0; slot <= e.LastDrop; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (e.Drops.Column[s] > e.MaxCol || e.Drops.Row[s] > e.MaxRow) {
      return "drop " + std::to_string(slot) + " at " + std::to_string(e.Drops.Column[s]) + " " +
             std::to_string(e.Drops.Row[s]);
    }
  }
  if (e.FlashClock < 0 || e.FlashClock > 200) return "FlashClock " + std::to_string(e.FlashClock);
  const bool inside = e.ShockCol >= 0 && e.ShockCol <= e.MaxCol && e.ShockRow >= 0 &&
                      e.ShockRow <= e.MaxRow && e.ShockRadius >= 0 &&
                      e.ShockRadius <= TSaverThread::GridColumns && e.EraseRadius >= -5 &&
                      e.EraseRadius <= e.ShockRadius;
  if (!inside) {
    return "shock at " + std::to_string(e.ShockCol) + " " + std::to_string(e.ShockRow) +
           " radius " + std::to_string(e.ShockRadius) + " erase " + std::to_string(e.EraseRadius);
  }
  return {};
}

}  // namespace drellow::test
