#include <algorithm>

#include "engine/saver_thread.h"

namespace drellow {

void TSaverThread::SetUpClock() {
  clock_.reset();
  if (!Clock) return;
  // Whole cells only: a clock cut by the screen's edge would not read. A band lays out for its
  // whole monitor; a display that is not a band, for the part of it its grid covers.
  const bool band = Display.MonitorWidth > 0;
  int columns = (band ? Display.MonitorWidth : Display.Width) / CellSize;
  if (!band) columns = std::min(columns, MaxCol + 1);
  const int rows = std::min(Display.Height / CellSize, MaxRow + 1);
  clock_ = ClockFace::For(columns, rows);
  if (!clock_) return;
  clockColumn0_ = band ? Display.BandLeft / CellSize : 0;
  clockLeft_ = std::clamp(clock_->Left() - clockColumn0_, 0, MaxCol + 1);
  clockRight_ = std::clamp(clock_->Right() - clockColumn0_, clockLeft_, MaxCol + 1);
  clockTop_ = std::clamp(clock_->Top(), 0, MaxRow + 1);
  clockBottom_ = std::clamp(clock_->Bottom(), clockTop_, MaxRow + 1);
  const auto cells = static_cast<std::size_t>(clockRight_ - clockLeft_) *
                     static_cast<std::size_t>(clockBottom_ - clockTop_);
  clockSpots_ = std::make_unique<ClockSpot[]>(cells);
  clockSpotCount_ = cells;
  clockSeed_ = Platform().MillisecondsOfDay();
}

void TSaverThread::MarkClockDirty() {
  for (std::size_t i = 0; i < clockSpotCount_; ++i) clockSpots_[i].dirty = true;
}

void TSaverThread::ClockScrolled(int first, int end, int rows) {
  first = std::max(first, clockLeft_);
  end = std::min(end, clockRight_);
  if (first >= end || rows <= 0) return;
  keepingClock_ = true;
  const auto width = static_cast<std::size_t>(clockRight_ - clockLeft_);
  const auto spot = [&](int c, int r) -> ClockSpot& {
    return clockSpots_[static_cast<std::size_t>(r - clockTop_) * width +
                       static_cast<std::size_t>(c - clockLeft_)];
  };
  const int last = std::min(clockBottom_ + rows, MaxRow + 1);
  for (int c = first; c < end; ++c) {
    const auto cells = Chars[static_cast<std::size_t>(c)];
    // Bottom up: a cell's pixels came from the one `rows` above as it was before the scroll.
    for (int r = last - 1; r >= clockTop_; --r) {
      const ClockCell now = ClockAt(c, r);
      // The rows a scroll fills at the top are the rain's, drawn from its cells.
      const int from = r - rows;
      const ClockCell came = from >= 0 ? ClockAt(c, from) : ClockCell::Rain;
      // A cell of the clock that the frame had already painted over showed the rain's pixels.
      const bool cameWhole = came == ClockCell::Rain || !spot(c, from).dirty;
      if (now == came && cameWhole) continue;
      if (now != ClockCell::Rain) {
        spot(c, r).dirty = true;
      } else {
        const std::uint8_t glyph = cells[static_cast<std::size_t>(r)];
        PaintCell(c, r, glyph, glyph == ' ' ? pkBlank : pkTrail);
      }
    }
  }
  keepingClock_ = false;
}

void TSaverThread::KeepClock() {
  if (!clock_ || !GlyphBitmap || clockSpotCount_ == 0) return;
  keepingClock_ = true;
  const bool changed = clock_->Show(Platform().LocalTime());
  if (changed && observer_) observer_->OnTime(clock_->Shown());
  // The digits' glyphs change in place: a cell in 32 is given a fresh one each frame.
  const int spots = static_cast<int>(clockSpotCount_);
  for (int i = (spots + 31) / 32; i > 0; --i)
    clockSpots_[static_cast<std::size_t>(ClockRandom(spots))].glyph = 0;
  std::size_t at = 0;
  for (int r = clockTop_; r < clockBottom_; ++r) {
    for (int c = clockLeft_; c < clockRight_; ++c, ++at) {
      ClockSpot& spot = clockSpots_[at];
      if (changed) {
        const ClockCell now = ClockAt(c, r);
        // A cell the clock gives back shows the rain's glyph again.
        if (now == ClockCell::Rain && spot.cell != ClockCell::Rain) {
          const std::uint8_t rain = Chars[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
          PaintCell(c, r, rain, rain == ' ' ? pkBlank : pkTrail);
        }
        spot.dirty |= now != spot.cell;
        spot.cell = now;
      }
      if (spot.cell == ClockCell::Rain) continue;
      if (spot.cell == ClockCell::Digit && (spot.glyph == 0 || spot.glyph == ' ')) {
        // Never a space: a cell of a digit would be unlit.
        spot.glyph = Charset.empty() ? '0'
                                     : static_cast<std::uint8_t>(Charset[static_cast<std::size_t>(
                                           ClockRandom(static_cast<int>(Charset.size())))]);
        if (spot.glyph == ' ') spot.glyph = '0';
        spot.dirty = true;
      }
      if (!spot.dirty) continue;
      spot.dirty = false;
      if (spot.cell == ClockCell::Digit) {
        PaintCell(c, r, spot.glyph, pkClock);
      } else {
        PaintCell(c, r, ' ', pkClockMargin);
      }
    }
  }
  keepingClock_ = false;
}

}  // namespace drellow
