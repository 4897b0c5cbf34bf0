#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine_platform.h"

namespace drellow {

// What a cell of the clock's area holds: a cell of a digit (always lit), a cell of the dark margin
// around the digits, or a cell the rain keeps.
enum class ClockCell : std::uint8_t { Rain, Margin, Digit };

// The time as large dot-matrix digits in the middle of a monitor, in the monitor's cells: each dot
// a square block of cells, sized so that "00:00" spans about half the monitor's width. Bands of one
// monitor lay out the same face and each draws its part of it.
class ClockFace {
 public:
  // Digits are 5 x 7 dots, the colon 1 dot wide, one dot between characters, one dot of margin.
  static constexpr int GlyphDots = 5;
  static constexpr int DigitRows = 7;
  static constexpr int WidestTextDots = 4 * GlyphDots + 1 + 4;
  static constexpr int AreaDotsWide = WidestTextDots + 2;
  static constexpr int AreaDotsHigh = DigitRows + 2;

  // The face for a monitor of `columns` x `rows` whole cells; none when even one cell a dot does
  // not fit.
  static std::optional<ClockFace> For(int columns, int rows);

  // What the clock writes for a time: "09:05" in the 24-hour form, "9:05" in the 12-hour one.
  struct Written {
    char text[5] = {};
    std::size_t length = 0;
    std::string_view View() const { return {text, length}; }
  };
  static Written Text(const WallTime& time);

  // Shows a time; returns whether what it writes changed.
  bool Show(const WallTime& time);
  std::string_view Shown() const { return shown_.View(); }

  // The clock's area in monitor cells, [Left, Right) x [Top, Bottom).
  int Dot() const { return dot_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return left_ + AreaDotsWide * dot_; }
  int Bottom() const { return top_ + AreaDotsHigh * dot_; }
  // A monitor cell: Rain outside the area.
  ClockCell At(int column, int row) const;

 private:
  ClockFace(int dot, int left, int top) : dot_(dot), left_(left), top_(top) {}

  int dot_;
  int left_;
  int top_;
  Written shown_;
  std::array<std::array<ClockCell, AreaDotsWide>, AreaDotsHigh> dots_{};
};

}  // namespace drellow
