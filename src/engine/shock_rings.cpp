#include <algorithm>

#include "engine/random.h"
#include "engine/saver_thread.h"

namespace drellow {

void TSaverThread::DrawRing(int halfSide, bool bright) {
  const int left = std::max(ShockCol - halfSide, 0);
  const int right = std::min(ShockCol + halfSide, MaxCol);
  const int top = std::max(ShockRow - halfSide, 0);
  const int bottom = std::min(ShockRow + halfSide, MaxRow);
  // The bright ring takes a fresh glyph for every single paint; the wipe paints spaces.
  auto paint = [&](int column, int row) {
    if (bright) {
      PaintCell(column, row, PickGlyph(), pkShock);
    } else {
      PaintCell(column, row, ' ', pkShockErase);
    }
  };
  for (int x = left; x <= right; ++x) {
    paint(x, top);
    paint(x, bottom);
  }
  for (int y = top; y <= bottom; ++y) {
    paint(left, y);
    paint(right, y);
  }
}

void TSaverThread::StepShock() {
  if (!ShockGrowing && !ShockErasing && Shocks > 0 && Random(3645) < ShockChance) {
    ShockCol = Random(MaxCol + 1);
    ShockRow = Random(MaxRow + 1);
    ShockGrowing = true;
    ShockErasing = true;
    ShockRadius = 1;
    EraseRadius = -2 - Random(4);
  }
  if (ShockErasing && EraseRadius >= 0) {
    DrawRing(EraseRadius, false);
    if (EraseRadius == ShockRadius) {
      ShockErasing = false;
      ShockGrowing = false;
      EraseRadius = 0;
      ShockRadius = 0;
    }
  }
  if (ShockErasing) ++EraseRadius;
  if (ShockGrowing) {
    DrawRing(ShockRadius, true);
    ++ShockRadius;
    // The draw comes first and is always made.
    const bool stop = Random(10) == 0;
    if (stop || ShockCol - ShockRadius < 0 || ShockCol + ShockRadius > MaxCol ||
        ShockRow - ShockRadius < 0 || ShockRow + ShockRadius > MaxRow) {
      ShockGrowing = false;
    }
  }
}

}  // namespace drellow
