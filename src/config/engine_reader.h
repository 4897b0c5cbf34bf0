#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/settings_store.h"
#include "platform/registry_key.h"

namespace drellow {

// The settings an engine holds, named as they are stored (Mirror is stored as FontMirror).
// CellSize is in pixels; everything starts zero, false or empty.
struct EngineSettings {
  bool FirstUse = false;
  int Tracers = 0;
  int Erasers = 0;
  int Density = 0;
  int Scrolling = 0;
  int Shocks = 0;
  int CustomOften = 0;
  int CustomSubtle = 0;
  int CellSize = 0;
  std::string CustomText;
  std::string FontName;
  bool FontBold = false;
  bool Mirror = false;
  bool FontFlash = false;
  bool TextA1 = false;
  bool TextA2 = false;
  bool TextA3 = false;
  bool TextA4 = false;
  bool TextA5 = false;
  bool TextA6 = false;
  bool TextA7 = false;
  bool Idle = false;
  // Beyond the 23: read whenever the key opens, each on its own; their defaults are the look and
  // the monitors of the 23 alone.
  std::uint32_t FontColour = defaults::FontColour;
  bool Katakana = defaults::Katakana;
  MonitorChoice Monitors = defaults::Monitors;
  GlowLevel Glow = defaults::Glow;
  // The time written in the rain (Clock 1); any other value leaves it off.
  bool Clock = defaults::Clock;
};

// What the engine's reader writes to. The font and the mirror go through setters because they
// reach the glyph bitmap and the grid at once.
class EngineSettingsTarget {
 public:
  virtual ~EngineSettingsTarget() = default;
  virtual EngineSettings& Settings() = 0;
  virtual void SetFrameDelay(int milliseconds) = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontBold(bool bold) = 0;
  virtual void SetMirror(bool mirror) = 0;
};

// Reads the store into an engine: FirstUse first; the other values only when it reads false, each
// bounded and applied at once, stopping silently at the first value that cannot be read. The key
// is closed on every path. The values beyond the 23 are then read whatever FirstUse says and
// wherever the 23 stopped, each on its own: one that is missing, of the wrong type or out of range
// leaves its default.
void ReadEngineSettings(RegistryKey& store, EngineSettingsTarget& engine);

// Reads the values beyond the 23 from an open key, each on its own: one that is missing, of the
// wrong type or out of range leaves what `settings` holds.
void ReadExtraSettings(RegistryKey& store, EngineSettings& settings);

// The cell size, in pixels at 96 pixels per inch, that an engine takes from settings it has read
// (FirstUse true when the store said so or could not say): the built-in one on a first use, or
// when the reading stopped before the cell size.
int TakenCellSize(const EngineSettings& settings);
// Reads the store as an engine does and gives what the engine would hold (the font and the mirror
// as read; the pace is not kept): for whoever must know the settings before an engine exists.
EngineSettings StoredEngineSettings(RegistryKey& store);
// Reads the store as an engine does and gives the cell size the engine would take: for whoever
// lays out engines before one exists.
int StoredCellSize(RegistryKey& store);

}  // namespace drellow
