#include "engine/glyph_cache.h"

namespace drellow {

GlyphCache::Image GlyphCache::Find(std::uint8_t glyph, int ink) const {
  const int slot = slots_[SlotIndex(glyph, ink)];
  if (slot < 0) return {};
  return {pages_[static_cast<std::size_t>(slot / PageSlots)].get(), SlotRect(slot)};
}

GlyphCache::Image GlyphCache::Add(std::uint8_t glyph, int ink, Bitmap& drawn,
                                  EnginePlatform& platform) {
  const int cell = layout_.cellSize;
  if (used_ % PageSlots == 0) {
    // A system that just refused a page would most likely refuse the next one too.
    if (pageRefused_) return {};
    std::unique_ptr<Bitmap> page = platform.MakeBitmap(PageColumns * cell, PageRows * cell);
    if (!page) {
      pageRefused_ = true;
      return {};
    }
    pages_.push_back(std::move(page));
  }
  const int slot = used_++;
  slots_[SlotIndex(glyph, ink)] = static_cast<std::int16_t>(slot);
  const Image image{pages_.back().get(), SlotRect(slot)};
  image.page->CopyRect(image.rect, drawn, Rect{0, 0, cell, cell});
  return image;
}

void GlyphCache::Reset(const Layout& layout, const std::string& fontName,
                       const std::string& katakanaFont) {
  layout_ = layout;
  fontName_ = fontName;
  katakanaFont_ = katakanaFont;
  slots_.fill(-1);
  used_ = 0;
  pages_.clear();
  pageRefused_ = false;
}

Rect GlyphCache::SlotRect(int slot) const {
  const int cell = layout_.cellSize;
  const int within = slot % PageSlots;
  const int x = within % PageColumns * cell;
  const int y = within / PageColumns * cell;
  return Rect{x, y, x + cell, y + cell};
}

}  // namespace drellow
