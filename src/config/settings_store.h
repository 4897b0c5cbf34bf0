#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace drellow {

// The per-user settings store: one key under HKEY_CURRENT_USER, written whole by the dialog's OK.
inline constexpr std::string_view StoreKeyPath = "Software\\Drellow107";

// The 23 values in the order the writer writes them and both readers read them.
inline constexpr std::array<std::string_view, 23> StoreValueNames = {
    "FirstUse",     "Speed",       "Tracers",  "Erasers",    "Density",   "Scrolling",
    "Shocks",       "CustomSubtle", "CustomOften", "CellSize", "CustomText", "FontName",
    "FontBold",     "FontMirror",  "FontFlash", "TextA1",     "TextA2",    "TextA3",
    "TextA4",       "TextA5",      "TextA6",   "TextA7",     "Idle"};

// Values beyond the 23, each read on its own after them: one that is missing, unreadable or out of
// range means the look the 23 alone give. The dialog writes them after the 23, in this order.
inline constexpr std::string_view FontColourName = "FontColour";
inline constexpr std::string_view KatakanaName = "TextA8";
inline constexpr std::string_view MonitorsName = "Monitors";
inline constexpr std::string_view GlowName = "Glow";
inline constexpr std::string_view ClockName = "Clock";
inline constexpr std::array<std::string_view, 5> ExtraValueNames = {
    FontColourName, KatakanaName, MonitorsName, GlowName, ClockName};

// Which monitors rain (Monitors).
enum class MonitorChoice { Every = 0, PrimaryOnly = 1 };

// How much each glyph shines (Glow): a halo of its own colour, made with the glyph images.
enum class GlowLevel { Off = 0, Soft = 1, Strong = 2 };
inline constexpr int HighestGlow = static_cast<int>(GlowLevel::Strong);

// Stored CellSize index -> side of a cell in pixels.
inline constexpr std::array<int, 8> CellSizeTable = {8, 12, 16, 24, 36, 48, 72, 90};
// Stored Speed -> milliseconds slept after each frame.
inline constexpr std::array<int, 4> PaceTable = {150, 30, 10, 0};

// Any index is brought into the table before it is looked up.
constexpr int CellSizePixels(int index) {
  if (index < 0) index = 0;
  if (index > 7) index = 7;
  return CellSizeTable[static_cast<std::size_t>(index)];
}

// The built-in defaults, shared by the engine (FirstUse) and the dialog (no key).
namespace defaults {
inline constexpr int Speed = 1;
inline constexpr int Tracers = 2;
inline constexpr int Erasers = 2;
inline constexpr int Density = 4;
inline constexpr int Scrolling = 2;
inline constexpr int Shocks = 2;
inline constexpr int CustomSubtle = 9;
inline constexpr int CustomOften = 3;
inline constexpr int CellSizeIndex = 3;
inline constexpr int CellSize = 24;
inline constexpr std::string_view CustomText = "ZENTHA";
inline constexpr std::string_view FontName = "Courier New";
inline constexpr bool FontBold = true;
inline constexpr bool FontMirror = true;
inline constexpr bool FontFlash = true;
inline constexpr std::array<bool, 7> TextA = {true, true, false, false, false, false, false};
inline constexpr bool Idle = true;
// Pure green (0x00BBGGRR): the palette exactly as it always was.
inline constexpr std::uint32_t FontColour = 0x0000FF00;
inline constexpr bool Katakana = false;
inline constexpr MonitorChoice Monitors = MonitorChoice::Every;
inline constexpr GlowLevel Glow = GlowLevel::Off;
inline constexpr bool Clock = false;
}  // namespace defaults

}  // namespace drellow
