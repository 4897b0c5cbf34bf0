/*
 * Makes bitmaps as X pixmaps and answers null for one that has no handle.
 */
#include "platform/x11/x11_engine_platform.h"

#include "platform/x11/x11_surface.h"

namespace drellow {

std::unique_ptr<Bitmap> X11EnginePlatform::MakeBitmap(int width, int height) {
  auto bitmap = std::make_unique<X11Pixmap>(display_, width, height);
  if (!bitmap->Valid()) return nullptr;
  return bitmap;
}

}  // namespace drellow
