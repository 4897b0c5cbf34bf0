#pragma once

#include <algorithm>

#include "platform/drawing_surface.h"

namespace drellow {

// A copy between two pixel surfaces, clipped to both.
struct ClippedCopy {
  int SourceX = 0, SourceY = 0, ToX = 0, ToY = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Cuts the copy of `from` to `to` down to what lies inside a source of sourceWidth x sourceHeight
// and a destination of toWidth x toHeight, keeping source and destination aligned.
constexpr ClippedCopy ClipCopy(const Rect& to, const Rect& from, int sourceWidth, int sourceHeight,
                               int toWidth, int toHeight) {
  ClippedCopy c{from.Left, from.Top, to.Left, to.Top, to.Right - to.Left, to.Bottom - to.Top};
  auto clip = [](int& s, int& d, int& extent, int sourceSize, int destSize) {
    const int skip = std::max({0, -s, -d});
    s += skip;
    d += skip;
    extent -= skip;
    extent = std::min({extent, sourceSize - s, destSize - d});
  };
  clip(c.SourceX, c.ToX, c.Width, sourceWidth, toWidth);
  clip(c.SourceY, c.ToY, c.Height, sourceHeight, toHeight);
  return c;
}

}  // namespace drellow
