// DoFrame on a surface that draws nothing: the engine's own cost per frame.
#include <benchmark/benchmark.h>

#include "bench/bench_cases.h"
#include "config/memory_registry.h"
#include "platform/manual_platform.h"
#include "platform/null_surface.h"

namespace {

using namespace drellow;

void RunFrames(benchmark::State& state, const bench::FrameCase& c) {
  MemoryRegistry registry;
  c.Store(registry);
  MemoryRegistryKey key(registry);
  ManualPlatform platform;
  NullBitmap surface(c.width, c.height);
  bench::PaintCounter counter;
  TSaverThread engine(platform, &surface, Rect{0, 0, c.width, c.height},
                      EngineDisplay{c.width, c.height}, key, &counter);
  // Past the first frame's clear and into a steady state of drops and shocks.
  for (int i = 0; i < 500; ++i) engine.DoFrame();
  counter.paints = 0;
  for (auto _ : state) engine.DoFrame();
  state.counters["paints_per_frame"] = benchmark::Counter(static_cast<double>(counter.paints) /
                                                          static_cast<double>(state.iterations()));
}

void BM_DoFrameDefault1920x1080(benchmark::State& state) {
  RunFrames(state, bench::DefaultCase());
}
void BM_DoFrameWorstCase(benchmark::State& state) {
  RunFrames(state, bench::WorstCase());
}
void BM_DoFrameWorstCase1288x1032(benchmark::State& state) {
  RunFrames(state, bench::WorstCaseFits());
}

void BM_DoFrameClockDefault1920x1080(benchmark::State& state) {
  RunFrames(state, bench::DefaultClockCase());
}
void BM_DoFrameClockWorstCase(benchmark::State& state) {
  RunFrames(state, bench::WorstClockCase());
}

BENCHMARK(BM_DoFrameDefault1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameClockDefault1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameClockWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoFrameWorstCase1288x1032)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
