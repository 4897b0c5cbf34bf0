#include "engine/tiles.h"

#include "engine/saver_thread.h"

namespace drellow {

namespace {

// Where the tiles along one side of `length` pixels start, and the end of the last one.
std::vector<int> Cuts(int length, int cellSide, int gridCells) {
  const long long cells = (static_cast<long long>(length) + cellSide - 1) / cellSide;
  if (length <= 0 || cells <= gridCells) return {0, length > 0 ? length : 0};
  const long long tiles = (cells + gridCells - 1) / gridCells;
  // Rounded up, so the last tile is never the widest: none has more cells than the grid.
  const long long cellsPerTile = (cells + tiles - 1) / tiles;
  std::vector<int> cuts;
  for (long long i = 0; i < tiles; ++i)
    cuts.push_back(static_cast<int>(i * cellsPerTile * cellSide));
  cuts.push_back(length);
  return cuts;
}

}  // namespace

std::vector<Rect> TileLayout(int width, int height, int cellSide) {
  if (cellSide < 1) cellSide = 1;
  const std::vector<int> across = Cuts(width, cellSide, TSaverThread::GridColumns);
  const std::vector<int> down = Cuts(height, cellSide, TSaverThread::GridRows);
  std::vector<Rect> tiles;
  for (std::size_t row = 0; row + 1 < down.size(); ++row) {
    for (std::size_t column = 0; column + 1 < across.size(); ++column) {
      tiles.push_back(Rect{across[column], down[row], across[column + 1], down[row + 1]});
    }
  }
  return tiles;
}

}  // namespace drellow
