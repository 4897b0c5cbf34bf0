#include "platform/web/web_platform.h"

#include <string>

// Provided by the page's script (drellow.js).
#define DRELLOW_IMPORT(name) \
  extern "C" __attribute__((import_module("drellow"), import_name(#name)))
DRELLOW_IMPORT(text_coverage)
int drellow_text_coverage(const char16_t* face, int faceLength, int pixelHeight, int bold,
                          const char16_t* text, int textLength, int x, int y, int width, int height,
                          std::uint8_t* mask);
DRELLOW_IMPORT(has_glyphs)
int drellow_has_glyphs(const char16_t* face, int faceLength, const char16_t* text, int textLength);
DRELLOW_IMPORT(fatal) void drellow_fatal(const char* message, int length);

namespace drellow {

namespace {

// GDI takes a face name of at most 31 characters; the page does the same with a longer one.
constexpr std::size_t MaxFaceLength = 31;

std::u16string Face(const std::string& face) {
  std::u16string wide;
  for (const char c : face.substr(0, MaxFaceLength)) {
    wide += PixelSurface::FromCodePage(static_cast<unsigned char>(c));
  }
  return wide;
}

}  // namespace

int BrowserText::Coverage(const std::string& face, int pixelHeight, bool bold,
                          std::u16string_view text, int x, int y, int width, int height,
                          std::uint8_t* mask) {
  const std::u16string wide = Face(face);
  return drellow_text_coverage(wide.data(), static_cast<int>(wide.size()), pixelHeight,
                               bold ? 1 : 0, text.data(), static_cast<int>(text.size()), x, y,
                               width, height, mask);
}

bool BrowserText::HasGlyphsFor(const std::string& face, std::u16string_view text) {
  const std::u16string wide = Face(face);
  return drellow_has_glyphs(wide.data(), static_cast<int>(wide.size()), text.data(),
                            static_cast<int>(text.size())) != 0;
}

std::unique_ptr<Bitmap> WebPlatform::MakeBitmap(int width, int height) {
  if (!Text || width <= 0 || height <= 0) return nullptr;
  return std::make_unique<PixelSurface>(width, height, *Text);
}

bool WebPlatform::RunOnMainThread(const std::function<void()>& call) {
  call();
  return true;
}

void WebPlatform::Fatal(const std::string& message) {
  drellow_fatal(message.data(), static_cast<int>(message.size()));
}

}  // namespace drellow
