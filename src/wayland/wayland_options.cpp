/*
 * Turns the Wayland program's arguments into options, and builds its usage text and default
 * settings path. The parser walks the arguments once, left to right; mode and output flags are
 * handled here, and what it doesn't know is offered to TakeSettingsFlag with the same options
 * object. The first error, help or version flag ends the walk, leaving Options only partly filled.
 */
#include "wayland/wayland_options.h"

#include <optional>

namespace drellow {

namespace {

std::optional<WaylandMode> ModeOfFlag(std::string_view flag) {
  if (flag == "wallpaper") return WaylandMode::Wallpaper;
  if (flag == "saver") return WaylandMode::Saver;
  if (flag == "window") return WaylandMode::Window;
  return std::nullopt;
}

}  // namespace

WaylandFlagResult ParseWaylandFlags(const std::vector<std::string>& args) {
  WaylandFlagResult result;
  WaylandOptions& o = result.Options;
  // Window is also the default Mode, so only this tells an explicit --window from no choice:
  // "--window --saver" is refused, while "--saver --saver" passes.
  bool modeGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view flag = FlagOfArgument(args[i]);
    if (flag.empty()) {
      result.Error = "unknown argument \"" + args[i] + "\"";
      return result;
    }
    const auto mode = ModeOfFlag(flag);
    if (mode) {
      // Two ways of showing it at once leave no way to tell which was meant.
      if (modeGiven && *mode != o.Mode) {
        result.Error = "choose one of --wallpaper, --saver and --window";
        return result;
      }
      o.Mode = *mode;
      modeGiven = true;
    } else if (flag == "output") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        result.Error = "-output needs an output's name";
        return result;
      }
      // Stepping i here keeps the name from being parsed as a flag: with "--output A --saver", i
      // goes from 0 to 1 and the loop resumes at 2. A name starting with a dash is therefore taken
      // too.
      o.Outputs.push_back(args[++i]);
    } else if (flag == "help" || flag == "h") {
      result.Help = true;
      return result;
    } else if (flag == "version") {
      result.Version = true;
      return result;
    } else if (const FlagTaken taken = TakeSettingsFlag(flag, args, i, o, result.Error);
               taken != FlagTaken::No) {
      if (taken == FlagTaken::Refused) return result;
    } else {
      result.Error = "unknown option \"" + args[i] + "\"";
      return result;
    }
  }
  return result;
}

std::string WaylandUsage(std::string_view program) {
  return "usage: " + std::string(program) +
         " [--wallpaper | --saver | --window] [--output NAME ...]\n"
         "       [-settings FILE.reg] [-SETTING VALUE ...] | -help | -version\n\n"
         "  --wallpaper      rain on the background layer of every output until ended\n"
         "  --saver          rain over everything on every output; input ends it\n"
         "  --window         a full-screen window (the default); a key or closing it ends it\n"
         "  --output NAME    only on that output (repeatable)\n"
         "  -settings FILE   read the settings from a .reg file instead of\n"
         "                   $XDG_CONFIG_HOME/drellow/settings.reg; flags override it\n\n" +
         SettingsUsage() + "                   (one line per output: NAME WIDTHxHEIGHT HASH)\n";
}

std::string DefaultSettingsFile(const char* xdgConfigHome, const char* home) {
  // The null test must come first. An empty string fails the '/' test, so it counts as unset, like
  // a relative path.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::string(xdgConfigHome) + "/drellow/settings.reg";
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/drellow/settings.reg";
  return {};
}

}  // namespace drellow
