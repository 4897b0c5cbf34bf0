#pragma once

#include "platform/drawing_surface.h"

namespace drellow {

// A surface that draws nothing: for benchmarks and for runs that only look at engine state. It
// lacks no glyph, so engine state is what a font with every glyph gives.
class NullBitmap : public Bitmap {
 public:
  NullBitmap(int width = 0, int height = 0) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetBrushColor(Color) override {}
  void SetBrushStyle(BrushStyle) override {}
  void SetPenStyle(PenStyle) override {}
  void SetFontName(const std::string&) override {}
  void SetFontSize(int) override {}
  void SetPixelsPerInch(int) override {}
  void SetFontBold(bool) override {}
  void SetFontColor(Color) override {}
  void FillRect(const Rect&) override {}
  void DrawText(int, int, const std::string&) override {}
  bool HasGlyphsFor(std::u16string_view) override { return true; }
  void CopyRect(const Rect&, DrawingSurface&, const Rect&) override {}
  void DrawBitmap(int, int, Bitmap&) override {}

 private:
  int width_;
  int height_;
};

}  // namespace drellow
