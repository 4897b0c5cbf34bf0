#pragma once

// Builds a real engine natively over an in-memory settings store and raster surfaces.
#include <cstring>
#include <memory>
#include <string>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/random.h"
#include "engine/saver_thread.h"
#include "platform/manual_platform.h"
#include "platform/raster_surface.h"

namespace drellow::test {

inline RegistryValue Dword(std::int32_t value) {
  RegistryValue v{value_type::Dword, std::vector<std::uint8_t>(4)};
  std::memcpy(v.data.data(), &value, 4);
  return v;
}

inline RegistryValue Text(const std::string& text) {
  RegistryValue v{value_type::Sz, std::vector<std::uint8_t>(text.begin(), text.end())};
  v.data.push_back(0);
  return v;
}

// A configured store (FirstUse 0) holding the built-in defaults; tests change single values.
inline void StoreDefaults(MemoryRegistry& registry) {
  const std::string key(StoreKeyPath);
  registry.SetValue(key, "FirstUse", Dword(0));
  registry.SetValue(key, "Speed", Dword(defaults::Speed));
  registry.SetValue(key, "Tracers", Dword(defaults::Tracers));
  registry.SetValue(key, "Erasers", Dword(defaults::Erasers));
  registry.SetValue(key, "Density", Dword(defaults::Density));
  registry.SetValue(key, "Scrolling", Dword(defaults::Scrolling));
  registry.SetValue(key, "Shocks", Dword(defaults::Shocks));
  registry.SetValue(key, "CustomSubtle", Dword(defaults::CustomSubtle));
  registry.SetValue(key, "CustomOften", Dword(defaults::CustomOften));
  registry.SetValue(key, "CellSize", Dword(defaults::CellSizeIndex));
  registry.SetValue(key, "CustomText", Text(std::string(defaults::CustomText)));
  registry.SetValue(key, "FontName", Text(std::string(defaults::FontName)));
  registry.SetValue(key, "FontBold", Dword(defaults::FontBold));
  registry.SetValue(key, "FontMirror", Dword(defaults::FontMirror));
  registry.SetValue(key, "FontFlash", Dword(defaults::FontFlash));
  for (int i = 0; i < 7; ++i) {
    registry.SetValue(key, "TextA" + std::to_string(i + 1),
                      Dword(defaults::TextA[static_cast<std::size_t>(i)]));
  }
  registry.SetValue(key, "Idle", Dword(defaults::Idle));
}

inline void Store(MemoryRegistry& registry, const std::string& name, std::int32_t value) {
  registry.SetValue(std::string(StoreKeyPath), name, Dword(value));
}

inline void Store(MemoryRegistry& registry, const std::string& name, const std::string& text) {
  registry.SetValue(std::string(StoreKeyPath), name, Text(text));
}

// The defaults with every tracer, eraser, drop, scroll and shock turned up: the most a frame paints
// at the default cells.
inline void StoreBusy(MemoryRegistry& registry) {
  StoreDefaults(registry);
  for (const char* name : {"Tracers", "Erasers"}) Store(registry, name, 5);
  for (const char* name : {"Density", "Scrolling", "Shocks"}) Store(registry, name, 9);
}

struct EngineRig {
  explicit EngineRig(int screenWidth = 1024, int screenHeight = 768, bool preview = false,
                     int pixelsPerInch = 96)
      : display{screenWidth, screenHeight, pixelsPerInch, preview},
        surface(screenWidth, screenHeight, 0x123456) {
    platform.BitmapFactory = [](int w, int h) { return std::make_unique<RasterSurface>(w, h); };
  }

  // Constructs the engine from the store as it is now, from generator seed 0, over the whole
  // surface unless given an area height.
  TSaverThread& Build(EngineObserver* observer = nullptr, int areaHeight = 0) {
    RandSeed = 0;
    const Rect area{0, 0, surface.Width(), areaHeight > 0 ? areaHeight : surface.Height()};
    engine = std::make_unique<TSaverThread>(enginePlatform ? *enginePlatform : platform, &surface,
                                            area, display, key, observer);
    return *engine;
  }

  RasterSurface& Glyph() { return static_cast<RasterSurface&>(*engine->GlyphBitmap); }

  MemoryRegistry registry;
  MemoryRegistryKey key{registry};
  ManualPlatform platform;
  // Another platform for the engine, such as one whose bitmaps run out; else `platform`.
  EnginePlatform* enginePlatform = nullptr;
  EngineDisplay display;
  RasterSurface surface;
  std::unique_ptr<TSaverThread> engine;
};

}  // namespace drellow::test
