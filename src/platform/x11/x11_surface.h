#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/drawing_surface.h"
#include "platform/x11/x11_display.h"

namespace drellow {

// DrawingSurface over an X drawable: a window the rain is drawn straight into, or a pixmap (a glyph
// image or an atlas page of them) kept in the server, so painting a cell is one XCopyArea. Its GC
// and font are made once and changed only when a setting changes. Main thread only.
class X11Surface : public Bitmap {
 public:
  X11Surface(X11Display& display, Drawable drawable, int width, int height);
  ~X11Surface() override;
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  Drawable Handle() const { return drawable_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // A window's surface follows the window's size.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  void SetBrushColor(Color color) override { brushColor_ = color; }
  void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void SetPenStyle(PenStyle) override {}
  void SetFontName(const std::string& face) override;
  void SetFontSize(int points) override;
  void SetPixelsPerInch(int pixelsPerInch) override;
  void SetFontBold(bool bold) override;
  void SetFontColor(Color color) override { fontColor_ = color; }

  void FillRect(const Rect& rect) override;
  void DrawText(int x, int y, const std::string& text) override;
  void DrawWideText(int x, int y, std::u16string_view text) override;
  bool HasGlyphsFor(std::u16string_view text) override;
  void CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) override;
  void DrawBitmap(int x, int y, Bitmap& bitmap) override;
  bool ReadPixels(const Rect& rect, std::span<Color> pixels) override;
  bool WritePixels(const Rect& rect, std::span<const Color> pixels) override;

 protected:
  X11Display& display_;

 private:
  void SetForeground(Color color);
  XftFont* CurrentFont();
  void DrawCodes(int x, int y, const FcChar32* codes, int count);

  Drawable drawable_;
  int width_;
  int height_;
  GC gc_ = nullptr;
  bool foregroundSet_ = false;
  Color foreground_ = 0;
  XftDraw* xftDraw_ = nullptr;
  Color brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  std::string fontFace_ = "Arial";
  int fontPoints_ = 8;
  int pixelsPerInch_;
  bool fontBold_ = false;
  Color fontColor_ = 0;
  XftFont* font_ = nullptr;  // owned by the display; null until asked for after a change
};

// A pixmap of the window's depth with its own surface. The server may refuse it (out of memory):
// then it is not Valid.
class X11Pixmap : public X11Surface {
 public:
  X11Pixmap(X11Display& display, int width, int height);
  ~X11Pixmap() override;

  bool Valid() const { return Handle() != 0; }
};

}  // namespace drellow
