#pragma once

#include <cstdint>
#include <span>

#include "config/settings_store.h"
#include "platform/drawing_surface.h"

namespace drellow {

// How wide and how bright a glyph's halo is: the blur's standard deviation in pixels and how much
// of the blurred shape is added.
struct GlowShape {
  double sigma = 0;
  double gain = 0;
  bool operator==(const GlowShape&) const = default;
};

// The halo of a glyph drawn in `ink` in a cell of `cellSize` pixels; brighter inks glow more, as
// a bloom does. A zero gain: no halo.
GlowShape GlowFor(GlowLevel level, int cellSize, Color ink, Color brightest);

// Adds a halo to an image of `width` x `height` pixels (row by row) drawn in one ink on black:
// the glyph's shape blurred and screened over it, in the ink's own colour, so every pixel stays a
// blend of the ink and black. The glyph's own pixels are kept as they are.
void AddGlow(std::span<Color> pixels, int width, int height, Color ink, GlowShape shape);

}  // namespace drellow
