#pragma once

#include <vector>

#include "platform/drawing_surface.h"

namespace drellow {

// The tiles that cover a screen of `width` x `height` pixels with cells of `cellSide` pixels, left
// to right, then top to bottom. A screen that fits the grid (161 x 129 cells) is one tile, the
// whole screen. A larger one is split into as few tiles as the grid allows, of as even a size as
// whole cells allow: every tile but the last of a row (or column) is a whole number of cells
// wide (or high), the last takes the rest, so together they reach every edge. An engine laid out
// for a tile's size covers all of it; the column and row it has beyond a whole tile fall outside.
std::vector<Rect> TileLayout(int width, int height, int cellSide);

}  // namespace drellow
