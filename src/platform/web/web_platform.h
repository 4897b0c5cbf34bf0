#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine_platform.h"
#include "platform/pixel_surface.h"

namespace drellow {

// Glyphs drawn by the browser: the page's script draws the text on a canvas of its own with the
// chosen font (falling back to a monospace one) and hands back its coverage.
class BrowserText : public TextRasterizer {
 public:
  int Coverage(const std::string& face, int pixelHeight, bool bold, std::u16string_view text, int x,
               int y, int width, int height, std::uint8_t* mask) override;
  bool HasGlyphsFor(const std::string& face, std::u16string_view text) override;
};

// The engine's platform in a page. Frames come from the browser's animation frames on its one
// thread, so a call for the main thread runs at once; there is no pacing thread to prioritise.
class WebPlatform : public EnginePlatform {
 public:
  std::unique_ptr<Bitmap> MakeBitmap(int width, int height) override;
  void SetCurrentThreadPriority(ThreadPriority) override {}
  std::uint32_t MillisecondsOfDay() override { return SeedTime; }
  WallTime LocalTime() override { return Time; }
  bool RunOnMainThread(const std::function<void()>& call) override;
  void Fatal(const std::string& message) override;

  // The page seeds with the time of day, or with the seed its address gives.
  std::uint32_t SeedTime = 0;
  // The local time and the browser locale's hour form, which the page's script sets before each
  // frame.
  WallTime Time;
  TextRasterizer* Text = nullptr;
};

}  // namespace drellow
