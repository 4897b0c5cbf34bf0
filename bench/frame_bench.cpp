// DoFrame on a surface that draws nothing: the engine's own cost per frame; and on in-memory
// pixel surfaces, where glyph images (and their halos) are really drawn and copied.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_cases.h"
#include "config/memory_registry.h"
#include "engine/glow.h"
#include "platform/manual_platform.h"
#include "platform/null_surface.h"
#include "platform/raster_surface.h"

namespace {

using namespace drellow;

template <class Surface>
void RunFrames(benchmark::State& state, const bench::FrameCase& c) {
  MemoryRegistry registry;
  c.Store(registry);
  MemoryRegistryKey key(registry);
  ManualPlatform platform;
  platform.BitmapFactory = [](int w, int h) { return std::make_unique<Surface>(w, h); };
  Surface surface(c.width, c.height);
  bench::PaintCounter counter;
  TSaverThread engine(platform, &surface, Rect{0, 0, c.width, c.height},
                      EngineDisplay{c.width, c.height}, key, &counter);
  // Past the first frame's clear and into a steady state of drops and shocks.
  for (int i = 0; i < 500; ++i) engine.DoFrame();
  counter.paints = 0;
  for (auto _ : state) engine.DoFrame();
  state.counters["paints_per_frame"] =
      benchmark::Counter(static_cast<double>(counter.paints) / static_cast<double>(state.iterations()));
}

void BM_DoFrameDefault1920x1080(benchmark::State& state) {
  RunFrames<NullBitmap>(state, bench::DefaultCase());
}
void BM_DoFrameWorstCase(benchmark::State& state) {
  RunFrames<NullBitmap>(state, bench::WorstCase());
}
void BM_DoFrameWorstCase1288x1032(benchmark::State& state) {
  RunFrames<NullBitmap>(state, bench::WorstCaseFits());
}
void BM_DoFrameClockDefault1920x1080(benchmark::State& state) {
  RunFrames<NullBitmap>(state, bench::DefaultClockCase());
}
void BM_DoFrameClockWorstCase(benchmark::State& state) {
  RunFrames<NullBitmap>(state, bench::WorstClockCase());
}
void BM_PixelsDefaultClock(benchmark::State& state) {
  RunFrames<RasterSurface>(state, bench::DefaultClockCase());
}
void BM_PixelsDefault1920x1080(benchmark::State& state) {
  RunFrames<RasterSurface>(state, bench::DefaultCase());
}
void BM_PixelsDefaultStrongGlow(benchmark::State& state) {
  RunFrames<RasterSurface>(state, bench::DefaultGlowCase());
}
void BM_PixelsWorstCase(benchmark::State& state) {
  RunFrames<RasterSurface>(state, bench::WorstCase());
}
void BM_PixelsWorstCaseStrongGlow(benchmark::State& state) {
  RunFrames<RasterSurface>(state, bench::WorstGlowCase());
}

// What a halo costs once, when a glyph image is made: a cell of `state.range(0)` pixels.
void BM_HaloOfOneImage(benchmark::State& state) {
  const int cell = static_cast<int>(state.range(0));
  std::vector<Color> glyph(static_cast<std::size_t>(cell) * static_cast<std::size_t>(cell), 0);
  for (int y = cell / 4; y < cell * 3 / 4; ++y) {
    for (int x = cell / 3; x < cell / 2; ++x) glyph[static_cast<std::size_t>(y * cell + x)] = 0x88FF88;
  }
  const GlowShape shape = GlowFor(GlowLevel::Strong, cell, 0x88FF88, 0x88FF88);
  for (auto _ : state) {
    std::vector<Color> pixels = glyph;
    AddGlow(pixels, cell, cell, 0x88FF88, shape);
    benchmark::DoNotOptimize(pixels.data());
  }
}

BENCHMARK(BM_HaloOfOneImage)->Arg(8)->Arg(24)->Arg(90)->Arg(180)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameDefault1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameClockDefault1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameClockWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameWorstCase1288x1032)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelsDefault1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelsDefaultStrongGlow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelsDefaultClock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelsWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelsWorstCaseStrongGlow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
