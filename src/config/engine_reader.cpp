#include "config/engine_reader.h"

#include <algorithm>

#include "config/settings_store.h"

namespace drellow {

namespace {

std::string Name(std::size_t index) { return std::string(StoreValueNames[index]); }

// Reads the values after FirstUse; false at the first that cannot be read.
bool ReadStoredValues(RegistryKey& store, EngineSettingsTarget& engine) {
  EngineSettings& s = engine.Settings();
  std::size_t next = 1;
  // Negative values have their own fall-back; the rest are capped at the top of their range.
  auto bounded = [&](int& field, int high, int negative) {
    const auto value = store.ReadInteger(Name(next++));
    if (!value) return false;
    field = *value < 0 ? negative : std::min<int>(*value, high);
    return true;
  };

  int speed = 0;
  if (!bounded(speed, 3, 0)) return false;
  engine.SetFrameDelay(PaceTable[static_cast<std::size_t>(speed)]);
  if (!bounded(s.Tracers, 5, 0)) return false;
  if (!bounded(s.Erasers, 5, 0)) return false;
  if (!bounded(s.Density, 9, 0)) return false;
  if (!bounded(s.Scrolling, 9, 0)) return false;
  if (!bounded(s.Shocks, 9, 0)) return false;
  if (!bounded(s.CustomSubtle, 9, 9)) return false;
  if (!bounded(s.CustomOften, 9, 3)) return false;
  int cellIndex = 0;
  if (!bounded(cellIndex, 7, 0)) return false;
  s.CellSize = CellSizePixels(cellIndex);

  const auto customText = store.ReadText(Name(next++));
  if (!customText) return false;
  s.CustomText = customText->empty() ? std::string(defaults::CustomText) : *customText;
  const auto fontName = store.ReadText(Name(next++));
  if (!fontName) return false;
  engine.SetFontName(fontName->empty() ? std::string(defaults::FontName) : *fontName);

  auto flag = [&]() { return store.ReadBool(Name(next++)); };
  const auto bold = flag();
  if (!bold) return false;
  engine.SetFontBold(*bold);
  const auto mirror = flag();
  if (!mirror) return false;
  engine.SetMirror(*mirror);
  for (bool* held : {&s.FontFlash, &s.TextA1, &s.TextA2, &s.TextA3, &s.TextA4, &s.TextA5,
                     &s.TextA6, &s.TextA7, &s.Idle}) {
    const auto value = flag();
    if (!value) return false;
    *held = *value;
  }
  return true;
}

}  // namespace

// The values beyond the 23 never end a reading and never change a value of the 23.
void ReadExtraSettings(RegistryKey& store, EngineSettings& s) {
  if (const auto colour = store.ReadInteger(std::string(FontColourName));
      colour && (static_cast<std::uint32_t>(*colour) >> 24) == 0) {
    s.FontColour = static_cast<std::uint32_t>(*colour);
  }
  if (const auto katakana = store.ReadInteger(std::string(KatakanaName));
      katakana && (*katakana == 0 || *katakana == 1)) {
    s.Katakana = *katakana == 1;
  }
  if (const auto monitors = store.ReadInteger(std::string(MonitorsName));
      monitors && (*monitors == 0 || *monitors == 1)) {
    s.Monitors = static_cast<MonitorChoice>(*monitors);
  }
  if (const auto glow = store.ReadInteger(std::string(GlowName));
      glow && *glow >= 0 && *glow <= HighestGlow) {
    s.Glow = static_cast<GlowLevel>(*glow);
  }
  if (const auto clock = store.ReadInteger(std::string(ClockName))) s.Clock = *clock == 1;
}

void ReadEngineSettings(RegistryKey& store, EngineSettingsTarget& engine) {
  EngineSettings& s = engine.Settings();
  if (!store.OpenExisting(std::string(StoreKeyPath))) return;
  const auto firstUse = store.ReadBool(Name(0));
  if (firstUse) s.FirstUse = *firstUse;
  if (firstUse && !*firstUse) ReadStoredValues(store, engine);
  ReadExtraSettings(store, s);
  store.Close();
}

int TakenCellSize(const EngineSettings& settings) {
  if (settings.FirstUse || settings.CellSize <= 0) return defaults::CellSize;
  return settings.CellSize;
}

}  // namespace drellow
