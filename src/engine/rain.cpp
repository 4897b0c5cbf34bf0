#include <algorithm>

#include "engine/random.h"
#include "engine/saver_thread.h"

namespace drellow {

namespace {
constexpr std::uint8_t Space = ' ';
}

void TSaverThread::ResetGrid() {
  if (observer_) observer_->OnReset();
  if (Canvas) {
    Canvas->SetBrushStyle(BrushStyle::Solid);
    Canvas->SetBrushColor(0x000000);
    // The pen stays off from here on; every later fill relies on it.
    Canvas->SetPenStyle(PenStyle::Off);
    Canvas->FillRect(Rect{0, 0, Display.Width, Display.Height});
  }
  for (std::size_t c = 0; c < GridColumns; ++c) {
    ColumnLive[c] = Random(3) == 0;
    std::fill_n(Chars[c].begin(), Rows, Space);
  }
  ShockGrowing = false;
  ShockErasing = false;
  LastDrop = -1;
  MarkClockDirty();
}

void TSaverThread::DoFrame() {
  if (NeedsClear && Canvas) {
    NeedsClear = false;
    if (observer_) observer_->OnClear();
    Canvas->SetBrushStyle(BrushStyle::Solid);
    Canvas->SetBrushColor(0x000000);
    // The whole display, however large; never less than the 2100 x 2100 pixels this has always
    // cleared, so a smaller surface is cleared exactly as before.
    Canvas->FillRect(Rect{0, 0, std::max(Display.Width, 2100), std::max(Display.Height, 2100)});
    MarkClockDirty();
  }
  int changes = Random(MaxCol + 1);
  // A taller grid has more cells to change in place: as many changes a cell as the grid of
  // GridRows rows has.
  if (Rows > GridRows) changes = changes * (Rows - 1) / (GridRows - 1);
  MutateCells(changes);
  ScrollColumns(Random((Scrolling * Scrolling * MaxCol + 24) / 25));
  const bool live = Random(10) < Density + 1;
  ColumnLive[static_cast<std::size_t>(Random(MaxCol + 1))] = live;
  AddDrop(Tracers, dkTracer);
  AddDrop(Erasers, dkEraser);
  StepDrops();
  StepShock();
  FlashClock += FrameDelay;
  if (FlashClock > 200) {
    FlashClock -= 200;
    FlashPhase = !FlashPhase;
  }
  if (clock_) KeepClock();
}

void TSaverThread::MutateCells(int count) {
  if (!GlyphBitmap) return;
  for (int i = 0; i < count; ++i) {
    const int c = Random(GridColumns - 1);
    // Every row but the last, whatever MaxRow is: a grid of GridRows rows has always drawn 128.
    const int r = Random(Rows - 1);
    if (Chars[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != Space) {
      PaintCell(c, r, PickGlyph(), pkTrail);
    }
  }
}

void TSaverThread::ScrollColumns(int count) {
  if (!GlyphBitmap) return;
  if (PlainDrawing) {
    for (int i = 0; i < count; ++i) ScrollColumn(Random(MaxCol + 1));
    return;
  }
  // A frame's scrolls often hit a column more than once, and its neighbours too; moving their
  // pixels together afterwards takes fewer and wider copies for the same picture.
  for (int i = 0; i < count; ++i) ShiftColumnCells(Random(MaxCol + 1));
  MoveShiftedColumns();
}

void TSaverThread::ScrollColumn(int column) {
  ShiftColumnCells(column);
  MoveShiftedColumns();
}

void TSaverThread::ShiftColumnCells(int column) {
  auto& shifted = shifted_[static_cast<std::size_t>(column)];
  // The rows that lag behind are repainted from Chars, so no more of them than Chars holds.
  if (shifted > MaxRow) MoveShiftedColumns();
  ++shifted;
  if (observer_) observer_->OnScroll(column);
  const auto cells = Chars[static_cast<std::size_t>(column)];
  std::copy_backward(cells.begin(), cells.begin() + MaxRow, cells.begin() + MaxRow + 1);
  if (ColumnLive[static_cast<std::size_t>(column)]) {
    const std::uint8_t glyph = PickGlyph();
    cells[0] = glyph;
    RecordPaint(column, 0, glyph, pkTrail);
  } else {
    cells[0] = Space;
  }
}

void TSaverThread::MoveShiftedColumns() {
  int first = 0;
  while (first < GridColumns) {
    const int rows = shifted_[static_cast<std::size_t>(first)];
    int end = first + 1;
    if (rows == 0) {
      first = end;
      continue;
    }
    while (end < GridColumns && shifted_[static_cast<std::size_t>(end)] == rows) ++end;
    const int left = first * CellSize;
    const int drop = rows * CellSize;
    if (Canvas && AreaHeight > drop) {
      Canvas->CopyRect(Rect{left, drop, end * CellSize, AreaHeight}, *Canvas,
                       Rect{left, 0, end * CellSize, AreaHeight - drop});
    }
    // The new top cells: the latest in the top row, unclipped as any paint; the earlier ones
    // below it, cut off where the scrolled area ends.
    for (int c = first; c < end;) {
      if (!ColumnLive[static_cast<std::size_t>(c)]) {
        int blank = c + 1;
        while (blank < end && !ColumnLive[static_cast<std::size_t>(blank)]) ++blank;
        if (Canvas) {
          Canvas->SetBrushStyle(BrushStyle::Solid);
          Canvas->SetBrushColor(0x000000);
          Canvas->FillRect(Rect{c * CellSize, 0, blank * CellSize,
                                std::max(CellSize, std::min(drop, AreaHeight))});
        }
        c = blank;
        continue;
      }
      const auto cells = Chars[static_cast<std::size_t>(c)];
      for (int row = 0; row < rows; ++row) {
        DrawCell(c * CellSize, row * CellSize, cells[static_cast<std::size_t>(row)], pkTrail,
                 row == 0 ? CellSize : AreaHeight);
      }
      ++c;
    }
    if (clock_) ClockScrolled(first, end, rows);
    for (int c = first; c < end; ++c) shifted_[static_cast<std::size_t>(c)] = 0;
    first = end;
  }
}

void TSaverThread::AddDrop(int rate, DropKind kind) {
  // The draw is made before the slot test, so a full set of drops still advances the generator.
  if (rate > 0 && Random(5 - rate) == 0 && LastDrop < Slots - 1) {
    ++LastDrop;
    const auto slot = static_cast<std::size_t>(LastDrop);
    Drops.Row[slot] = 0;
    Drops.Column[slot] = static_cast<std::uint8_t>(Random(MaxCol + 1));
    Drops.Kind[slot] = kind;
  }
}

void TSaverThread::RemoveDrop(int slot) {
  for (int i = slot; i < LastDrop; ++i) {
    const auto to = static_cast<std::size_t>(i);
    Drops.Column[to] = Drops.Column[to + 1];
    Drops.Row[to] = Drops.Row[to + 1];
    Drops.Kind[to] = Drops.Kind[to + 1];
  }
  --LastDrop;
}

void TSaverThread::StepDrops() {
  int slot = 0;
  while (slot <= LastDrop) {
    const auto s = static_cast<std::size_t>(slot);
    ++Drops.Row[s];
    const int c = Drops.Column[s];
    const int r = Drops.Row[s];
    const auto cells = Chars[static_cast<std::size_t>(c)];
    const auto at = [&cells](int row) { return cells[static_cast<std::size_t>(row)]; };
    const bool eraser = Drops.Kind[s] == dkEraser;
    if (eraser) {
      PaintCell(c, r, at(r), pkFaded);
      cells[static_cast<std::size_t>(r)] = Space;
      if (r > 1) PaintCell(c, r - 2, at(r - 2), pkBlank);
    } else {
      if (at(r) == Space) cells[static_cast<std::size_t>(r)] = PickGlyph();
      PaintCell(c, r - 1, at(r - 1), pkTrail);
      PaintCell(c, r, at(r), pkHead);
    }
    if (r >= MaxRow) {
      if (eraser) PaintCell(c, r - 1, at(r - 1), pkBlank);
      // The drops behind move up into this slot, so the same slot is stepped next.
      RemoveDrop(slot);
    } else {
      ++slot;
    }
  }
}

}  // namespace drellow
