#pragma once

// The two settings the frame benchmarks measure, natively and under Wine.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/memory_registry.h"
#include "engine/saver_thread.h"

namespace drellow::bench {

struct FrameCase {
  const char* name;
  int width, height;
  bool worst;
  // With the time written in the rain.
  bool clock = false;

  // Writes the case's settings into a store: none for the defaults, worst-case.reg otherwise.
  void Store(MemoryRegistry& registry) const {
    if (worst && !registry.LoadRegFile(DRELLOW_BENCH_DIR "/worst-case.reg")) {
      std::fprintf(stderr, "cannot read %s/worst-case.reg\n", DRELLOW_BENCH_DIR);
      std::exit(2);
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

inline FrameCase DefaultCase() {
  return {"default 1920x1080", 1920, 1080, false};
}
inline FrameCase WorstCase() {
  return {"worst case 1920x1080", 1920, 1080, true};
}
// The worst case on the largest screen the 161 x 129 grid covers at 8-pixel cells.
inline FrameCase WorstCaseFits() {
  return {"worst case 1288x1032", 1288, 1032, true};
}
inline FrameCase DefaultClockCase() {
  return {"default with the clock 1920x1080", 1920, 1080, false, true};
}
inline FrameCase WorstClockCase() {
  return {"worst case with the clock 1920x1080", 1920, 1080, true, true};
}

}  // namespace drellow::bench
