#pragma once

#include <vector>

#include "platform/drawing_surface.h"

namespace drellow {

// The rectangles of a surface that changed, each kept as it is rather than merged into their
// bounding box: the cells a rain frame touches are scattered over the whole screen, so only they
// are copied and shown again. A rectangle inside one already kept adds nothing, and one that
// covers kept ones replaces them. Past `MaxRects` the list becomes its bounding box, so its memory
// stays bounded whatever draws on the surface.
class DamageList {
 public:
  static constexpr std::size_t MaxRects = 4096;

  // Clipped to (0, 0, width, height); an empty rectangle adds nothing.
  explicit DamageList(int width = 0, int height = 0) : width_(width), height_(height) {}

  void Add(const Rect& rect);
  void AddAll(const DamageList& other);
  // Everything, as for a surface that has never been shown.
  void AddWhole() { Add(Rect{0, 0, width_, height_}); }
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  const std::vector<Rect>& Rects() const { return rects_; }

 private:
  int width_;
  int height_;
  std::vector<Rect> rects_;
};

}  // namespace drellow
