// Settings to engine: any stored values, on a display of any size and density, full screen or
// preview, make an engine that runs 200 frames with its settings in their ranges,
// every paint, scroll, drop and shock ring inside the grid, and every copy from a bitmap inside
// that bitmap. libFuzzer's -timeout catches a case that takes seconds.
// Input: width and height (2 bytes each, so 0 to 65535 pixels), density (4 bytes, any int),
// flags (bit 0: preview), the generator's seed (4 bytes), then the store (ReadStore).
#include <memory>
#include <string>

#include "common/bounds_watch.h"
#include "config/memory_registry.h"
#include "engine/random.h"
#include "engine/saver_thread.h"
#include "fuzz_support.h"
#include "platform/manual_platform.h"
#include "platform/null_surface.h"

namespace drellow {
namespace {

constexpr int Frames = 200;

std::string Show(const Rect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

// Draws nothing and checks every copy: rectangles of one size, and a copy from a bitmap (a glyph
// bitmap or an atlas page) only from inside it.
class CheckedBitmap : public NullBitmap {
 public:
  CheckedBitmap(int width, int height, bool isBitmap)
      : NullBitmap(width, height), isBitmap_(isBitmap) {}
  void FillRect(const Rect& r) override {
    DRELLOW_FUZZ_CHECK(r.Left <= r.Right && r.Top <= r.Bottom, "fill of " + Show(r));
  }
  void CopyRect(const Rect& to, DrawingSurface& source, const Rect& from) override {
    DRELLOW_FUZZ_CHECK(to.Right - to.Left == from.Right - from.Left &&
                           to.Bottom - to.Top == from.Bottom - from.Top &&
                           from.Left <= from.Right && from.Top <= from.Bottom,
                       "copy of " + Show(from) + " to " + Show(to));
    const auto* bitmap = dynamic_cast<const CheckedBitmap*>(&source);
    if (bitmap != nullptr && bitmap->isBitmap_) {
      DRELLOW_FUZZ_CHECK(from.Left >= 0 && from.Top >= 0 && from.Right <= bitmap->Width() &&
                             from.Bottom <= bitmap->Height(),
                         "copy of " + Show(from) + " from a bitmap of " +
                             std::to_string(bitmap->Width()) + " x " +
                             std::to_string(bitmap->Height()));
    }
  }
  // Hands over a glyph's pixels as an inked cell with a lit corner, so a glow blurs something;
  // only from inside the bitmap, a span of the rectangle's size.
  bool ReadPixels(const Rect& r, std::span<Color> pixels) override {
    CheckPixels(r, pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 3 == 0 ? 0x88FF88 : 0;
    return true;
  }
  bool WritePixels(const Rect& r, std::span<const Color> pixels) override {
    CheckPixels(r, pixels.size());
    for (const Color p : pixels) DRELLOW_FUZZ_CHECK(p <= 0x00FFFFFF, "a pixel beyond 24 bits");
    return true;
  }

 private:
  void CheckPixels(const Rect& r, std::size_t count) const {
    DRELLOW_FUZZ_CHECK(isBitmap_ && r.Left >= 0 && r.Top >= 0 && r.Right <= Width() &&
                           r.Bottom <= Height() && r.Left < r.Right && r.Top < r.Bottom &&
                           count == static_cast<std::size_t>(r.Right - r.Left) *
                                        static_cast<std::size_t>(r.Bottom - r.Top),
                       "pixels of " + Show(r));
  }
  bool isBitmap_;
};

void CheckSettings(const TSaverThread& e) {
  const auto in = [](int value, int low, int high) { return value >= low && value <= high; };
  const bool ranges =
      in(static_cast<int>(e.Glow), 0, HighestGlow) && in(e.Tracers, 0, 5) && in(e.Erasers, 0, 5) && in(e.Density, 0, 9) && in(e.Scrolling, 0, 9) &&
      in(e.Shocks, 0, 9) && in(e.CustomOften, 0, 9) && in(e.CustomSubtle, 0, 9) &&
      e.ShockChance == 5 * e.Shocks * e.Shocks * e.Shocks && (e.FontColour >> 24) == 0 &&
      (e.Monitors == MonitorChoice::Every || e.Monitors == MonitorChoice::PrimaryOnly);
  DRELLOW_FUZZ_CHECK(ranges, "a setting out of its range");
  const int delay = e.FrameDelay;
  DRELLOW_FUZZ_CHECK(
      delay == 0 || delay == 10 || delay == 20 || delay == 30 || delay == 100 || delay == 150,
      "FrameDelay " + std::to_string(delay));
  // A grid taller than GridRows has two drop slots a row.
  const bool tall = e.Rows > TSaverThread::GridRows;
  DRELLOW_FUZZ_CHECK(
      in(e.Rows, TSaverThread::GridRows, TSaverThread::TallestGridRows) &&
          e.Slots == (tall ? 2 * e.Rows - 1 : TSaverThread::DropSlots),
      "grid of " + std::to_string(e.Rows) + " rows, " + std::to_string(e.Slots) + " drop slots");
  DRELLOW_FUZZ_CHECK(e.CellSize >= 1 && in(e.MaxCol, 0, TSaverThread::GridColumns - 1) &&
                         in(e.MaxRow, 0, e.Rows - 1),
                     "cell " + std::to_string(e.CellSize) + ", grid " + std::to_string(e.MaxCol) +
                         " x " + std::to_string(e.MaxRow));
  if (e.Display.Preview) {
    DRELLOW_FUZZ_CHECK(e.MaxCol == 32 && e.MaxRow == 24 && e.FrameDelay == 20,
                       "a preview off its fixed grid and pace");
  }
}

}  // namespace
}  // namespace drellow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drellow;
  fuzz::Input input(data, size);
  EngineDisplay display;
  display.Width = static_cast<int>(input.Number(2));
  display.Height = static_cast<int>(input.Number(2));
  display.PixelsPerInch = static_cast<int>(input.Number(4));
  display.Preview = (input.Byte() & 1) != 0;
  ManualPlatform platform;
  platform.SeedTime = input.Number(4);
  // The clock's time from the seed's bits, so the corpus keeps its meaning: hours and minutes a
  // little outside their ranges too, in either form.
  platform.Time = WallTime{static_cast<int>(platform.SeedTime % 28) - 2,
                           static_cast<int>((platform.SeedTime >> 5) % 64) - 2,
                           ((platform.SeedTime >> 11) & 1) != 0};
  platform.BitmapFactory = [](int w, int h) { return std::make_unique<CheckedBitmap>(w, h, true); };
  MemoryRegistry registry;
  fuzz::ReadStore(input, registry);
  MemoryRegistryKey key(registry);

  CheckedBitmap canvas(display.Width, display.Height, false);
  test::BoundsWatch watch;
  RandSeed = 0;
  TSaverThread engine(platform, &canvas, Rect{0, 0, display.Width, display.Height}, display, key,
                      &watch);
  DRELLOW_FUZZ_CHECK(registry.OpenKeyCount() == 0, "the store was left open");
  CheckSettings(engine);
  watch.maxCol = engine.MaxCol;
  watch.maxRow = engine.MaxRow;
  watch.rows = engine.Rows;
  for (watch.frame = 1; watch.frame <= Frames; ++watch.frame) {
    engine.DoFrame();
    DRELLOW_FUZZ_CHECK(watch.misses == 0, watch.first);
    const std::string problem = test::StateProblem(engine);
    DRELLOW_FUZZ_CHECK(problem.empty(), problem + " in frame " + std::to_string(watch.frame));
  }
  return 0;
}
