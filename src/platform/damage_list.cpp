#include "platform/damage_list.h"

#include <algorithm>

namespace drellow {

namespace {

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

}  // namespace

void DamageList::Add(const Rect& rect) {
  const Rect cut{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width_),
                 std::min(rect.Bottom, height_)};
  if (cut.Left >= cut.Right || cut.Top >= cut.Bottom) return;
  for (const Rect& kept : rects_) {
    if (Inside(cut, kept)) return;
  }
  std::erase_if(rects_, [&](const Rect& kept) { return Inside(kept, cut); });
  if (rects_.size() < MaxRects) {
    rects_.push_back(cut);
    return;
  }
  Rect box = cut;
  for (const Rect& kept : rects_) {
    box = Rect{std::min(box.Left, kept.Left), std::min(box.Top, kept.Top),
               std::max(box.Right, kept.Right), std::max(box.Bottom, kept.Bottom)};
  }
  rects_.assign(1, box);
}

void DamageList::AddAll(const DamageList& other) {
  for (const Rect& rect : other.rects_) Add(rect);
}

}  // namespace drellow
