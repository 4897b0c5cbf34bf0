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
  clockGlyphs_.assign(cells, '0');
  clockCells_.assign(cells, ClockCell::Rain);
  clockDirty_.assign(cells, true);
  clockRandom_.seed(Platform().MillisecondsOfDay() + 1u);
}

void TSaverThread::MarkClockDirty() { std::fill(clockDirty_.begin(), clockDirty_.end(), true); }

void TSaverThread::RepairBelowClock(int first, int end, int rows) {
  first = std::max(first, clockLeft_);
  end = std::min(end, clockRight_);
  if (first >= end || rows <= 0) return;
  keepingClock_ = true;
  for (int c = first; c < end; ++c) {
    const auto cells = Chars[static_cast<std::size_t>(c)];
    const int last = std::min(clockBottom_ + rows, MaxRow + 1);
    for (int r = clockTop_ + rows; r < last; ++r) {
      // Only a cell of the rain that now shows what was a cell of the clock.
      if (ClockAt(c, r) != ClockCell::Rain || ClockAt(c, r - rows) == ClockCell::Rain) continue;
      const std::uint8_t glyph = cells[static_cast<std::size_t>(r)];
      PaintCell(c, r, glyph, glyph == ' ' ? pkBlank : pkTrail);
    }
  }
  keepingClock_ = false;
}

void TSaverThread::KeepClock() {
  if (!clock_ || !GlyphBitmap || clockCells_.empty()) return;
  keepingClock_ = true;
  auto glyph = [this]() -> std::uint8_t {
    // A space would leave a cell of a digit unlit.
    for (int tries = 0; tries < 8 && !Charset.empty(); ++tries) {
      const auto pick = static_cast<std::uint8_t>(Charset[clockRandom_() % Charset.size()]);
      if (pick != ' ') return pick;
    }
    return '0';
  };
  if (clock_->Show(Platform().LocalTime())) {
    if (observer_) observer_->OnTime(clock_->Shown());
    clockDigits_.clear();
    for (int r = clockTop_; r < clockBottom_; ++r) {
      for (int c = clockLeft_; c < clockRight_; ++c) {
        const std::size_t at = ClockIndex(c, r);
        const ClockCell now = ClockAt(c, r);
        if (now == ClockCell::Digit) clockDigits_.push_back(at);
        if (now == clockCells_[at]) continue;
        if (now == ClockCell::Digit) clockGlyphs_[at] = glyph();
        // A cell the clock gives back shows the rain's glyph again.
        if (now == ClockCell::Rain) {
          const std::uint8_t rain = Chars[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
          PaintCell(c, r, rain, rain == ' ' ? pkBlank : pkTrail);
        }
        clockCells_[at] = now;
        clockDirty_[at] = true;
      }
    }
  }
  // The digits' glyphs change in place, a few each frame.
  for (std::size_t i = 0; i < (clockDigits_.size() + 31) / 32; ++i) {
    const std::size_t at = clockDigits_[clockRandom_() % clockDigits_.size()];
    clockGlyphs_[at] = glyph();
    clockDirty_[at] = true;
  }
  for (int r = clockTop_; r < clockBottom_; ++r) {
    for (int c = clockLeft_; c < clockRight_; ++c) {
      const std::size_t at = ClockIndex(c, r);
      if (!clockDirty_[at]) continue;
      clockDirty_[at] = false;
      if (clockCells_[at] == ClockCell::Digit) {
        PaintCell(c, r, clockGlyphs_[at], pkClock);
      } else if (clockCells_[at] == ClockCell::Margin) {
        PaintCell(c, r, ' ', pkClockMargin);
      }
    }
  }
  keepingClock_ = false;
}

}  // namespace drellow
