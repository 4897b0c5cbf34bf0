#pragma once

#include <vector>

#include "platform/drawing_surface.h"

namespace drellow {

// The bands that cover a screen of `width` x `height` pixels with cells of `cellSide` pixels, left
// to right, each the screen's full height. A screen no wider than the grid (161 columns) is one
// band, the whole screen. A wider one is split into as few bands as the grid allows, of as even a
// width as whole cells allow: every band but the last is a whole number of cells wide, the last
// takes the rest, so together they reach every edge. Bands are never stacked: two rains one above
// the other show where they meet, so a band taller than the grid gets an engine as tall as it is.
std::vector<Rect> BandLayout(int width, int height, int cellSide);

}  // namespace drellow
