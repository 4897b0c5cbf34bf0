#pragma once

// drellow-wayland's command line: how it shows the rain, on which outputs, and the settings flags
// both Linux programs take. Portable, so the rules are tested natively.
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_flags.h"

namespace drellow {

enum class WaylandMode {
  Window,     // --window, or no choice made: a full-screen toplevel
  Wallpaper,  // --wallpaper: the background layer of every output, until SIGTERM
  Saver,      // --saver: the overlay layer of every output, until input
};

struct WaylandOptions : SettingsFlags {
  WaylandMode Mode = WaylandMode::Window;
  // --output NAME, as the compositor names them; none: every output.
  std::vector<std::string> Outputs;
};

struct WaylandFlagResult {
  WaylandOptions Options;
  // Why the command line is refused (usage and exit 1); empty when it is taken.
  std::string Error;
  bool Help = false;
  bool Version = false;
};

// `args` without the program's name. "--flag" is taken as "-flag".
WaylandFlagResult ParseWaylandFlags(const std::vector<std::string>& args);

std::string WaylandUsage(std::string_view program);

// The settings file read when -settings gives none: drellow/settings.reg in $XDG_CONFIG_HOME, or
// in ~/.config when that is unset or not absolute; empty when neither can be placed.
std::string DefaultSettingsFile(const char* xdgConfigHome, const char* home);

}  // namespace drellow
