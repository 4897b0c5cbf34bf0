#pragma once

#include <windows.h>

#include <string>

#include "platform/drawing_surface.h"

namespace drellow {

// DrawingSurface over a device context it does not own. GDI objects (brush, font) are made when
// their settings change and kept, so a cell paint creates nothing.
class GdiCanvas : public Bitmap {
 public:
  explicit GdiCanvas(HDC dc, int width = 0, int height = 0);
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  HDC Handle() const { return dc_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void SetBrushColor(Color color) override;
  void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
  void SetPenStyle(PenStyle style) override { penStyle_ = style; }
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
  // Through a DIB section: for images made once, never per paint.
  bool ReadPixels(const Rect& rect, std::span<Color> pixels) override;
  bool WritePixels(const Rect& rect, std::span<const Color> pixels) override;

 protected:
  // For GdiBitmap: the canvas deletes its memory DC last, after its own font and brush.
  GdiCanvas(HDC dc, int width, int height, bool ownsDc) : GdiCanvas(dc, width, height) {
    ownsDc_ = ownsDc;
  }

 private:
  void ReleaseFont();
  // Makes and selects the font of the current settings if it is not made yet.
  void SelectFont();
  // Text colour and background as the font colour and the brush say.
  void PrepareText();

  HDC dc_;
  bool ownsDc_ = false;
  int width_;
  int height_;
  int pixelsPerInch_;
  Color brushColor_ = 0xFFFFFF;
  HBRUSH brush_ = nullptr;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  PenStyle penStyle_ = PenStyle::Solid;
  std::string fontFace_ = "Arial";
  int fontPoints_ = 8;
  bool fontBold_ = false;
  Color fontColor_ = 0;
  HFONT font_ = nullptr;
};

// A colour bitmap of a fixed size in a memory device context, with its own canvas. The system may
// refuse either (out of GDI objects or memory, a size too large): then it is not Valid and must
// not be drawn on or from.
class GdiBitmap : public GdiCanvas {
 public:
  GdiBitmap(int width, int height);
  ~GdiBitmap() override;

  bool Valid() const { return previous_ != nullptr; }

 private:
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// Whether the installed face itself has a glyph for every character of `text`, asked of a font
// made for the purpose (for the configuration dialog, which has no engine to ask).
bool FaceHasGlyphsFor(const std::string& face, std::u16string_view text);

}  // namespace drellow
