#pragma once

#include "platform/posix/posix_engine_platform.h"
#include "platform/x11/x11_display.h"

namespace drellow {

// The engine's platform on X: glyph bitmaps are server-side pixmaps; the rest is the POSIX one.
class X11EnginePlatform : public PosixEnginePlatform {
 public:
  explicit X11EnginePlatform(X11Display& display)
      : PosixEnginePlatform("drellow"), display_(display) {}

  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override;

 private:
  X11Display& display_;
};

}  // namespace drellow
