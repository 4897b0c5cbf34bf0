#pragma once

// The two settings the frame benchmarks measure, natively and under Wine.
#include <cstdio>
#include <cstdlib>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/saver_thread.h"

namespace drellow::bench {

struct FrameCase {
  const char* name;
  int width, height;
  bool worst;
  int glow = 0;  // the Glow value stored beside them; 0: none stored
  bool clock = false;  // with the time written in the rain

  // Writes the case's settings into a store: none for the defaults, worst-case.reg otherwise,
  // and the glow and the clock.
  void Store(MemoryRegistry& registry) const {
    if (worst && !registry.LoadRegFile(DRELLOW_BENCH_DIR "/worst-case.reg")) {
      std::fprintf(stderr, "cannot read %s/worst-case.reg\n", DRELLOW_BENCH_DIR);
      std::exit(2);
    }
    if (glow != 0) {
      RegistryValue value{value_type::Dword, {static_cast<std::uint8_t>(glow), 0, 0, 0}};
      registry.SetValue(std::string(StoreKeyPath), std::string(GlowName), value);
    }
    if (clock) {
      registry.SetValue(std::string(StoreKeyPath), std::string(ClockName),
                        RegistryValue{value_type::Dword, {1, 0, 0, 0}});
    }
  }
};

// Counts cell paints, for paints per frame.
class PaintCounter : public EngineObserver {
 public:
  void OnPaint(int, int, std::uint8_t, std::uint8_t) override { ++paints; }
  long long paints = 0;
};

inline FrameCase DefaultCase() { return {"default 1920x1080", 1920, 1080, false}; }
inline FrameCase WorstCase() { return {"worst case 1920x1080", 1920, 1080, true}; }
// The worst case on the largest screen the 161 x 129 grid covers at 8-pixel cells.
inline FrameCase WorstCaseFits() { return {"worst case 1288x1032", 1288, 1032, true}; }
// The same with a strong glow: halos are made with the glyph images, so a frame should cost
// what it costs without.
inline FrameCase DefaultGlowCase() { return {"default, strong glow", 1920, 1080, false, 2}; }
inline FrameCase WorstGlowCase() { return {"worst case, strong glow", 1920, 1080, true, 2}; }
// With the clock: its cells kept lit by the frame step through the rain.
inline FrameCase DefaultClockCase() { return {"default, clock", 1920, 1080, false, 0, true}; }
inline FrameCase WorstClockCase() { return {"worst case, clock", 1920, 1080, true, 0, true}; }

}  // namespace drellow::bench
