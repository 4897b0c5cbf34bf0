#pragma once

#include "platform/pixel_surface.h"
#include "platform/posix/posix_engine_platform.h"

namespace drellow {

// The engine's platform on Wayland: glyph bitmaps are pixel surfaces in memory with FreeType's
// text, copied into shared-memory buffers only where the screen changed.
class WaylandEnginePlatform : public PosixEnginePlatform {
 public:
  explicit WaylandEnginePlatform(TextRasterizer& text)
      : PosixEnginePlatform("drellow-wayland"), text_(text) {}

  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override {
    return std::make_unique<PixelSurface>(width, height, text_);
  }
  TextRasterizer& Text() { return text_; }

 private:
  TextRasterizer& text_;
};

}  // namespace drellow
