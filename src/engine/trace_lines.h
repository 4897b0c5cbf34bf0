#pragma once

// The trace's lines, formatted in one place for every runner that prints or hashes them
// (drellow-sim natively, the web page in a browser), so their traces can be compared byte for byte.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/saver_thread.h"

namespace drellow {

class TraceLines : public EngineObserver {
 public:
  explicit TraceLines(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

  void OnReset() override { sink_("reset\n"); }
  void OnClear() override { sink_("clear\n"); }
  void OnScroll(int column) override { Line("scroll %d\n", column); }
  void OnPaint(int column, int row, std::uint8_t glyph, std::uint8_t kind) override {
    Line("paint %d %d %u %u\n", column, row, glyph, kind);
  }
  void OnTime(std::string_view shown) override { sink_("time " + std::string(shown) + "\n"); }

  void Frame(long long frame) { Line("frame %lld\n", frame); }
  // Where an engine of a tiled screen draws, before its setup line.
  void Tile(const Rect& tile) {
    Line("tile %d %d %d %d\n", tile.Left, tile.Top, tile.Right, tile.Bottom);
  }
  void Setup(const TSaverThread& engine) {
    Line(
        "setup FrameDelay=%d CellSize=%d FontSize=%d MaxCol=%d MaxRow=%d ShockChance=%d "
        "CustomActive=%d Mirror=%d Idle=%d CharsetLength=%zu\n",
        engine.FrameDelay, engine.CellSize, engine.FontSize, engine.MaxCol, engine.MaxRow,
        engine.ShockChance, engine.CustomActive ? 1 : 0, engine.Mirror ? 1 : 0, engine.Idle ? 1 : 0,
        engine.Charset.size());
  }
  // Every setting the engine took from the store, named as it is stored (the pace as the delay).
  void Settings(const TSaverThread& e) {
    Line(
        "settings FirstUse=%d FrameDelay=%d Tracers=%d Erasers=%d Density=%d Scrolling=%d "
        "Shocks=%d CustomSubtle=%d CustomOften=%d CellSize=%d FontBold=%d FontMirror=%d "
        "FontFlash=%d TextA1=%d TextA2=%d TextA3=%d TextA4=%d TextA5=%d TextA6=%d TextA7=%d "
        "Idle=%d FontColour=%u TextA8=%d Monitors=%d Glow=%d Clock=%d\n",
        e.FirstUse, e.FrameDelay, e.Tracers, e.Erasers, e.Density, e.Scrolling, e.Shocks,
        e.CustomSubtle, e.CustomOften, e.CellSize, e.FontBold, e.Mirror, e.FontFlash, e.TextA1,
        e.TextA2, e.TextA3, e.TextA4, e.TextA5, e.TextA6, e.TextA7, e.Idle,
        static_cast<unsigned>(e.FontColour), e.Katakana, static_cast<int>(e.Monitors),
        static_cast<int>(e.Glow), e.Clock ? 1 : 0);
    sink_("CustomText=" + e.CustomText + "\nFontName=" + e.FontName + "\n");
  }

 private:
  template <class... Args>
  void Line(const char* format, Args... args) {
    char line[400];
    const int length = std::snprintf(line, sizeof line, format, args...);
    if (length > 0) sink_(std::string_view(line, static_cast<std::size_t>(length)));
  }

  std::function<void(std::string_view)> sink_;
};

// FNV-1a, 64 bits: the page reports the hash of its trace rather than the trace itself.
class TraceHash {
 public:
  void Add(std::string_view text) {
    for (const char c : text) {
      value_ ^= static_cast<unsigned char>(c);
      value_ *= 0x100000001B3ull;
    }
  }
  unsigned long long Value() const { return value_; }

 private:
  unsigned long long value_ = 0xCBF29CE484222325ull;
};

}  // namespace drellow
