#include "engine/bands.h"

#include "engine/saver_thread.h"

namespace drellow {

std::vector<Rect> BandLayout(int width, int height, int cellSide) {
  if (cellSide < 1) cellSide = 1;
  const long long cells = (static_cast<long long>(width) + cellSide - 1) / cellSide;
  const long long grid = TSaverThread::GridColumns;
  const int bands = cells <= grid ? 1 : static_cast<int>((cells + grid - 1) / grid);
  // Rounded up, so the last band is never the widest: none has more columns than the grid.
  const int bandWidth = static_cast<int>((cells + bands - 1) / bands) * cellSide;
  std::vector<Rect> layout;
  for (int band = 0; band < bands; ++band) {
    const int left = band * bandWidth;
    layout.push_back(Rect{left, 0, band == bands - 1 ? width : left + bandWidth, height});
  }
  return layout;
}

}  // namespace drellow
