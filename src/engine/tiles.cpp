#include "engine/tiles.h"

#include "engine/saver_thread.h"

namespace drellow {

namespace {

// How one side of `length` pixels is cut: into `tiles` pieces of `cells` cells each, the last
// taking what is left.
struct Cuts {
  int tiles = 1;
  int cells = 0;
};

Cuts CutsOf(int length, int cellSide, int gridCells) {
  const long long cells = (static_cast<long long>(length) + cellSide - 1) / cellSide;
  if (cells <= gridCells) return Cuts{};
  const long long tiles = (cells + gridCells - 1) / gridCells;
  // Rounded up, so the last tile is never the largest: none has more cells than the grid.
  return Cuts{static_cast<int>(tiles), static_cast<int>((cells + tiles - 1) / tiles)};
}

}  // namespace

std::vector<Rect> TileLayout(int width, int height, int cellSide) {
  if (cellSide < 1) cellSide = 1;
  const Cuts across = CutsOf(width, cellSide, TSaverThread::GridColumns);
  const Cuts down = CutsOf(height, cellSide, TSaverThread::GridRows);
  const int tileWidth = across.cells * cellSide, tileHeight = down.cells * cellSide;
  std::vector<Rect> tiles;
  for (int row = 0; row < down.tiles; ++row) {
    const int top = row * tileHeight;
    const int bottom = row == down.tiles - 1 ? height : top + tileHeight;
    for (int column = 0; column < across.tiles; ++column) {
      const int left = column * tileWidth;
      tiles.push_back(
          Rect{left, top, column == across.tiles - 1 ? width : left + tileWidth, bottom});
    }
  }
  return tiles;
}

}  // namespace drellow
