#pragma once

#include "platform/pixel_surface.h"
#include "platform/posix/posix_engine_platform.h"

namespace drellow {

// The engine's platform on Wayland: glyph bitmaps are pixel surfaces in memory with FreeType's
// text, in the order of the shared-memory buffers the screen is copied into where it changed.
class WaylandEnginePlatform : public PosixEnginePlatform {
 public:
  explicit WaylandEnginePlatform(TextRasterizer& text)
      : PosixEnginePlatform("drellow-wayland"), text_(text) {}

  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override {
    return std::make_unique<PixelSurface>(width, height, text_, PixelOrder::Bgra);
  }
  TextRasterizer& Text() { return text_; }

 private:
  TextRasterizer& text_;
};

}  // namespace drellow
