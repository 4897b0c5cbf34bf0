#include "engine/clock_face.h"

namespace drellow {

namespace {

// Rows of each digit, top to bottom, the leftmost dot in the highest of five bits.
constexpr std::uint8_t DigitDots[10][ClockFace::DigitRows] = {
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},  // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110},  // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},  // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},  // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},  // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},  // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},  // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},  // 9
};
constexpr int ColonRows[] = {2, 4};

}  // namespace

std::optional<ClockFace> ClockFace::For(int columns, int rows) {
  // Half the width, rounded to whole cells a dot, then as large as still fits with its margin.
  int dot = (columns + WidestTextDots) / (2 * WidestTextDots);
  if (dot < 1) dot = 1;
  while (dot > 0 && (AreaDotsWide * dot > columns || AreaDotsHigh * dot > rows)) --dot;
  if (dot == 0) return std::nullopt;
  return ClockFace(dot, (columns - AreaDotsWide * dot) / 2, (rows - AreaDotsHigh * dot) / 2);
}

ClockFace::Written ClockFace::Text(const WallTime& time) {
  const int minute = time.Minute < 0 || time.Minute > 59 ? 0 : time.Minute;
  int hour = time.Hour < 0 || time.Hour > 23 ? 0 : time.Hour;
  if (time.TwelveHour) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  // Formatted by hand: the saver carries no printf for five characters.
  Written w;
  if (hour >= 10 || !time.TwelveHour) w.text[w.length++] = static_cast<char>('0' + hour / 10);
  w.text[w.length++] = static_cast<char>('0' + hour % 10);
  w.text[w.length++] = ':';
  w.text[w.length++] = static_cast<char>('0' + minute / 10);
  w.text[w.length++] = static_cast<char>('0' + minute % 10);
  return w;
}

bool ClockFace::Show(const WallTime& time) {
  const Written text = Text(time);
  if (text.View() == shown_.View()) return false;
  shown_ = text;
  bool lit[AreaDotsHigh][AreaDotsWide] = {};
  int width = -1;
  for (const char c : Shown()) width += (c == ':' ? 1 : GlyphDots) + 1;
  // A shorter time (9:05) stands in the middle of the area the widest one fills.
  int x = 1 + (WidestTextDots - width) / 2;
  for (const char c : Shown()) {
    if (c == ':') {
      for (const int row : ColonRows) lit[1 + row][x] = true;
      x += 2;
      continue;
    }
    for (int row = 0; row < DigitRows; ++row) {
      for (int dx = 0; dx < GlyphDots; ++dx) {
        if (DigitDots[c - '0'][row] & (1 << (GlyphDots - 1 - dx))) lit[1 + row][x + dx] = true;
      }
    }
    x += GlyphDots + 1;
  }
  for (int y = 0; y < AreaDotsHigh; ++y) {
    for (int dx = 0; dx < AreaDotsWide; ++dx) {
      bool near = false;
      for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = dx - 1; nx <= dx + 1; ++nx) {
          if (ny >= 0 && ny < AreaDotsHigh && nx >= 0 && nx < AreaDotsWide) near |= lit[ny][nx];
        }
      }
      dots_[y][dx] = lit[y][dx] ? ClockCell::Digit : near ? ClockCell::Margin : ClockCell::Rain;
    }
  }
  return true;
}

ClockCell ClockFace::At(int column, int row) const {
  if (shown_.length == 0 || column < left_ || column >= Right() || row < top_ || row >= Bottom()) {
    return ClockCell::Rain;
  }
  return dots_[static_cast<std::size_t>((row - top_) / dot_)]
              [static_cast<std::size_t>((column - left_) / dot_)];
}

}  // namespace drellow
