#pragma once

// The hack's command line: xscreensaver's own flags, and the settings flags both Linux programs
// take. Portable: no X here, so the rules are tested natively.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_flags.h"

namespace drellow {

// Where the rain goes.
enum class HackTarget {
  OwnWindow,  // -window, or no choice made: a window of its own, as every hack does by default
  Root,       // -root: $XSCREENSAVER_WINDOW, or the root window when it is unset
  WindowId,   // -window-id ID
};

struct HackOptions : SettingsFlags {
  HackTarget Target = HackTarget::OwnWindow;
  unsigned long WindowId = 0;
  std::string Display;
  // -geometry for a window of its own: WIDTHxHEIGHT, anything else is the default size.
  std::string Geometry;
  bool Fps = false;
  bool Synchronous = false;
};

struct FlagResult {
  HackOptions Options;
  // Why the command line is refused (usage and exit 1); empty when it is taken.
  std::string Error;
  bool Help = false;
  bool Version = false;
};

// A window's id as xscreensaver gives it, in $XSCREENSAVER_WINDOW or to -window-id: decimal or 0x
// hexadecimal, 1 to 0xFFFFFFFF (X's ids are 32 bits on the wire), nothing before or after.
std::optional<unsigned long> WindowIdFromText(std::string_view text);
inline constexpr const char* WindowIdRule = "decimal or 0x hex, 1 to 0xffffffff";

// `args` without the program's name. "--flag" is taken as "-flag".
FlagResult ParseHackFlags(const std::vector<std::string>& args);

std::string HackUsage(std::string_view program);

}  // namespace drellow
