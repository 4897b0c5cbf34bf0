#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/drawing_surface.h"

namespace drellow {

// One connection to an X server as the rain draws on it: the visual and colour map of the window
// it draws into, pixel values of colours, and the fonts, each made once and kept (a glyph image is
// drawn when first needed, so the same few are asked for again and again). Main thread only.
class X11Display {
 public:
  // The display stays open and owned by the caller; the window's visual is the one pixmaps get.
  X11Display(Display* display, Window window);
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  Display* Handle() const { return display_; }
  Window Root() const { return root_; }
  Visual* VisualOf() const { return visual_; }
  Colormap ColormapOf() const { return colormap_; }
  int Depth() const { return depth_; }

  unsigned long Pixel(Color color);
  // The colour a pixel of this visual shows: only a true-colour visual says.
  std::optional<Color> ColorOf(unsigned long pixel) const;
  const XftColor* TextColor(Color color);
  // The font of a face (in the store's code page), height in pixels and weight, drawn without
  // antialiasing so every pixel of a glyph has the text colour; never null while some font is
  // installed.
  XftFont* Font(const std::string& face, int pixelHeight, bool bold);

  // The pixels per inch the desktop asks fonts for (the Xft.dpi resource), else 96.
  int PixelsPerInch() const { return pixelsPerInch_; }

 private:
  Display* display_;
  Window root_ = 0;
  Visual* visual_ = nullptr;
  Colormap colormap_ = 0;
  int depth_ = 0;
  int pixelsPerInch_ = 96;
  bool trueColor_ = false;
  unsigned long redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
  std::map<Color, unsigned long> pixels_;
  std::map<Color, XftColor> textColors_;
  std::map<std::tuple<std::string, int, bool>, XftFont*> fonts_;
};

}  // namespace drellow
