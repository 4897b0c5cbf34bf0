#pragma once

// The two settings the frame benchmarks measure, natively and under Wine.
#include <cstring>
#include <string>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/saver_thread.h"

namespace drellow::bench {

struct FrameCase {
  const char* name;
  int width, height;
  bool worst;

  // Writes the case's settings into a store.
  void Store(MemoryRegistry& registry) const {
    if (!worst) return;  // no key: the built-in defaults
    const std::string key(StoreKeyPath);
    auto dword = [&](const char* name, std::int32_t v) {
      RegistryValue value{value_type::Dword, std::vector<std::uint8_t>(4)};
      std::memcpy(value.data.data(), &v, 4);
      registry.SetValue(key, name, value);
    };
    auto text = [&](const char* name, const std::string& t) {
      RegistryValue value{value_type::Sz, std::vector<std::uint8_t>(t.begin(), t.end())};
      value.data.push_back(0);
      registry.SetValue(key, name, value);
    };
    dword("FirstUse", 0);
    dword("Speed", 3);
    dword("Tracers", 5);
    dword("Erasers", 5);
    dword("Density", 9);
    dword("Scrolling", 9);
    dword("Shocks", 9);
    dword("CustomSubtle", 9);
    dword("CustomOften", 3);
    dword("CellSize", 0);  // 8-pixel cells: the grid is capped at 161 x 129
    text("CustomText", "ZENTHA");
    text("FontName", "Courier New");
    dword("FontBold", 1);
    dword("FontMirror", 1);
    dword("FontFlash", 1);
    for (const char* flag : {"TextA1", "TextA2", "TextA3", "TextA4", "TextA5", "TextA6"}) {
      dword(flag, 1);
    }
    dword("TextA7", 0);
    dword("Idle", 1);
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

}  // namespace drellow::bench
