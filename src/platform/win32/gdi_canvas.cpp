#include "platform/win32/gdi_canvas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace drellow {

namespace {

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi;
}

HDC MakeMemoryDc() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  return dc;
}

HBITMAP MakeColourBitmap(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// A top-down 32-bit DIB section in a memory DC of its own: pixels the process can read and write,
// moved to and from a canvas with one BitBlt.
class DibScratch {
 public:
  DibScratch(int width, int height) : dc_(MakeMemoryDc()) {
    if (dc_ == nullptr) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) return;
    previous_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
  }
  ~DibScratch() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  DibScratch(const DibScratch&) = delete;
  DibScratch& operator=(const DibScratch&) = delete;

  HDC Dc() const { return dc_; }
  // Null when the system refused the section; 0x00RRGGBB words once GDI has finished drawing.
  std::uint32_t* Bits() const { return previous_ != nullptr ? bits_ : nullptr; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

// A DIB word (0x00RRGGBB) and a COLORREF (0x00BBGGRR) swap red and blue.
std::uint32_t SwapRedBlue(std::uint32_t c) {
  return (c & 0x0000FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
}

}  // namespace

GdiCanvas::GdiCanvas(HDC dc, int width, int height)
    : dc_(dc), width_(width), height_(height), pixelsPerInch_(ScreenPixelsPerInch()) {}

GdiCanvas::~GdiCanvas() {
  if (brush_ != nullptr) DeleteObject(brush_);
  ReleaseFont();
  if (ownsDc_ && dc_ != nullptr) DeleteDC(dc_);
}

void GdiCanvas::ReleaseFont() {
  if (font_ == nullptr) return;
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteObject(font_);
  font_ = nullptr;
}

void GdiCanvas::SetBrushColor(Color color) {
  if (brush_ != nullptr && color == brushColor_) return;
  if (brush_ != nullptr) DeleteObject(brush_);
  brushColor_ = color;
  brush_ = CreateSolidBrush(color);
}

void GdiCanvas::SetFontName(const std::string& face) {
  if (face == fontFace_) return;
  fontFace_ = face;
  ReleaseFont();
}

void GdiCanvas::SetFontSize(int points) {
  if (points == fontPoints_) return;
  fontPoints_ = points;
  ReleaseFont();
}

void GdiCanvas::SetPixelsPerInch(int pixelsPerInch) {
  if (pixelsPerInch == pixelsPerInch_) return;
  pixelsPerInch_ = pixelsPerInch;
  ReleaseFont();
}

void GdiCanvas::SetFontBold(bool bold) {
  if (bold == fontBold_) return;
  fontBold_ = bold;
  ReleaseFont();
}

void GdiCanvas::FillRect(const Rect& rect) {
  if (brushStyle_ != BrushStyle::Solid) return;
  if (brush_ == nullptr) SetBrushColor(brushColor_);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FillRect(dc_, &r, brush_);
}

void GdiCanvas::SelectFont() {
  if (font_ != nullptr) return;
  LOGFONTA request{};
  // A negative height asks for the character height, as points on a screen of this density.
  request.lfHeight = -MulDiv(fontPoints_, pixelsPerInch_, 72);
  request.lfWeight = fontBold_ ? FW_BOLD : FW_NORMAL;
  request.lfCharSet = DEFAULT_CHARSET;
  request.lfOutPrecision = OUT_DEFAULT_PRECIS;
  request.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  request.lfQuality = DEFAULT_QUALITY;
  request.lfPitchAndFamily = DEFAULT_PITCH;
  lstrcpynA(request.lfFaceName, fontFace_.c_str(), LF_FACESIZE);
  font_ = CreateFontIndirectA(&request);
  SelectObject(dc_, font_);
}

void GdiCanvas::PrepareText() {
  SelectFont();
  SetTextColor(dc_, fontColor_);
  if (brushStyle_ == BrushStyle::Clear) {
    SetBkMode(dc_, TRANSPARENT);
  } else {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, brushColor_);
  }
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

void GdiCanvas::DrawText(int x, int y, const std::string& text) {
  PrepareText();
  TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

void GdiCanvas::DrawWideText(int x, int y, std::u16string_view text) {
  PrepareText();
  // char16_t and WCHAR are both UTF-16 code units on Windows.
  ExtTextOutW(dc_, x, y, 0, nullptr, reinterpret_cast<LPCWSTR>(text.data()),
              static_cast<UINT>(text.size()), nullptr);
}

bool GdiCanvas::HasGlyphsFor(std::u16string_view text) {
  SelectFont();
  if (font_ == nullptr) return false;
  // The selected font's own character map: no font linking, so a missing glyph is marked rather
  // than borrowed from another face.
  std::vector<WORD> indices(text.size());
  const DWORD done =
      GetGlyphIndicesW(dc_, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()),
                       indices.data(), GGI_MARK_NONEXISTING_GLYPHS);
  if (done == GDI_ERROR || done != text.size()) return false;
  return std::find(indices.begin(), indices.end(), WORD{0xFFFF}) == indices.end();
}

void GdiCanvas::CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) {
  auto& gdiSource = static_cast<GdiCanvas&>(source);
  BitBlt(dc_, to.Left, to.Top, to.Right - to.Left, to.Bottom - to.Top, gdiSource.dc_, from.Left,
         from.Top, SRCCOPY);
}

void GdiCanvas::DrawBitmap(int x, int y, Bitmap& bitmap) {
  auto& gdiBitmap = static_cast<GdiCanvas&>(bitmap);
  BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), gdiBitmap.dc_, 0, 0, SRCCOPY);
}

bool GdiCanvas::ReadPixels(const Rect& rect, std::span<Color> pixels) {
  if (dc_ == nullptr || !PixelsFit(rect, width_, height_, pixels.size())) return false;
  const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  DibScratch scratch(width, height);
  if (scratch.Bits() == nullptr) return false;
  if (!BitBlt(scratch.Dc(), 0, 0, width, height, dc_, rect.Left, rect.Top, SRCCOPY)) return false;
  GdiFlush();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) pixels[i] = SwapRedBlue(scratch.Bits()[i]);
  return true;
}

bool GdiCanvas::WritePixels(const Rect& rect, std::span<const Color> pixels) {
  if (dc_ == nullptr || !PixelsFit(rect, width_, height_, pixels.size())) return false;
  const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  DibScratch scratch(width, height);
  if (scratch.Bits() == nullptr) return false;
  GdiFlush();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) scratch.Bits()[i] = SwapRedBlue(pixels[i]);
  return BitBlt(dc_, rect.Left, rect.Top, width, height, scratch.Dc(), 0, 0, SRCCOPY) != FALSE;
}

GdiBitmap::GdiBitmap(int width, int height)
    : GdiCanvas(MakeMemoryDc(), width, height, true),
      bitmap_(Handle() != nullptr && width > 0 && height > 0 ? MakeColourBitmap(width, height)
                                                             : nullptr),
      previous_(bitmap_ != nullptr ? SelectObject(Handle(), bitmap_) : nullptr) {}

GdiBitmap::~GdiBitmap() {
  if (previous_ != nullptr) SelectObject(Handle(), previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

bool FaceHasGlyphsFor(const std::string& face, std::u16string_view text) {
  GdiBitmap probe(1, 1);
  if (!probe.Valid()) return false;
  probe.SetFontName(face);
  return probe.HasGlyphsFor(text);
}

}  // namespace drellow
