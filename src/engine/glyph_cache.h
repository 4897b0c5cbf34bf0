#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/settings_store.h"
#include "platform/drawing_surface.h"
#include "platform/engine_platform.h"

namespace drellow {

// The cell images the painter has drawn, each kept in a slot of a few atlas bitmaps so that the
// next paint of the same glyph in the same ink is one copy. Slots are handed out as images are
// first needed, PageSlots to an atlas page; there are at most Glyphs x Inks of them. When the
// system refuses a page, images without a slot are not kept (the painter draws them afresh each
// time) and no page is asked for again until the cache is next reset.
class GlyphCache {
 public:
  static constexpr int Glyphs = 256;
  static constexpr int Inks = 4;
  static constexpr int PageColumns = 16;
  static constexpr int PageRows = 4;
  static constexpr int PageSlots = PageColumns * PageRows;

  // Everything an image depends on besides its glyph and ink: a change makes every image stale.
  struct Layout {
    int cellSize = 0;
    int fontSize = 0;
    int top = 0;
    bool bold = false;
    bool mirror = false;
    std::uint32_t colour = 0;  // the chosen colour the inks are taken from
    GlowLevel glow = GlowLevel::Off;
    bool operator==(const Layout&) const = default;
  };

  struct Image {
    Bitmap* page = nullptr;  // null: not drawn yet
    Rect rect;
  };

  GlyphCache() { slots_.fill(-1); }

  // Forgets every image unless they were drawn with this layout and these fonts (the katakana's
  // face, empty while bytes are drawn in the ANSI code page).
  void Use(const Layout& layout, const std::string& fontName,
           const std::string& katakanaFont = {}) {
    if (layout == layout_ && fontName == fontName_ && katakanaFont == katakanaFont_) return;
    Reset(layout, fontName, katakanaFont);
  }
  Image Find(std::uint8_t glyph, int ink) const;
  // Copies a freshly drawn cell image into a new slot for (glyph, ink). An image with no page
  // (null) when there is no slot to be had.
  Image Add(std::uint8_t glyph, int ink, Bitmap& drawn, EnginePlatform& platform);

  int Pages() const { return static_cast<int>(pages_.size()); }

 private:
  void Reset(const Layout& layout, const std::string& fontName, const std::string& katakanaFont);
  Rect SlotRect(int slot) const;
  static std::size_t SlotIndex(std::uint8_t glyph, int ink) {
    return std::size_t{glyph} * Inks + static_cast<std::size_t>(ink);
  }

  Layout layout_;
  std::string fontName_;
  std::string katakanaFont_;
  // Slot of each (glyph, ink), -1 while not drawn.
  std::array<std::int16_t, std::size_t{Glyphs} * Inks> slots_{};
  int used_ = 0;
  std::vector<std::unique_ptr<Bitmap>> pages_;
  bool pageRefused_ = false;
};

}  // namespace drellow
