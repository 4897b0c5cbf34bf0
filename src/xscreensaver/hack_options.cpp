#include "xscreensaver/hack_options.h"

#include <algorithm>
#include <array>

namespace drellow {

namespace {

// Flags of xscreensaver's hacks that change nothing here, with whether they take a value.
constexpr std::array<std::pair<std::string_view, bool>, 8> HarmlessFlags = {{
    {"mono", false},
    {"install", false},
    {"noinstall", false},
    {"pair", false},
    {"no-fps", false},
    {"visual", true},
    {"fullscreen", true},
    {"name", true},
}};

}  // namespace

std::optional<unsigned long> WindowIdFromText(std::string_view text) {
  bool hex = false;
  const auto number = FlagNumber(text, hex);
  if (!number || *number <= 0 || *number > 0xFFFFFFFFLL || text[0] == '-' || text[0] == '+') {
    return std::nullopt;
  }
  return static_cast<unsigned long>(*number);
}

FlagResult ParseHackFlags(const std::vector<std::string>& args) {
  FlagResult result;
  HackOptions& o = result.Options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view flag = FlagOfArgument(args[i]);
    if (flag.empty()) {
      result.Error = "unknown argument \"" + args[i] + "\"";
      return result;
    }
    const auto value = [&]() -> const std::string* {
      return i + 1 < args.size() ? &args[++i] : nullptr;
    };
    const auto needs = [&](std::string_view what) {
      result.Error = FlagNeeds(flag, what);
      return result;
    };
    if (flag == "root") {
      o.Target = HackTarget::Root;
    } else if (flag == "window") {
      o.Target = HackTarget::OwnWindow;
    } else if (flag == "window-id") {
      const std::string* v = value();
      const auto id = v ? WindowIdFromText(*v) : std::nullopt;
      if (!id) return needs(std::string("a window id, ") + WindowIdRule);
      o.WindowId = *id;
      o.Target = HackTarget::WindowId;
    } else if (flag == "display") {
      const std::string* v = value();
      if (!v) return needs("a display");
      o.Display = *v;
    } else if (flag == "geometry") {
      const std::string* v = value();
      if (!v) return needs("WIDTHxHEIGHT");
      o.Geometry = *v;
    } else if (flag == "fps") {
      o.Fps = true;
    } else if (flag == "sync" || flag == "synchronous") {
      o.Synchronous = true;
    } else if (flag == "help" || flag == "h") {
      result.Help = true;
      return result;
    } else if (flag == "version") {
      result.Version = true;
      return result;
    } else if (const FlagTaken taken = TakeSettingsFlag(flag, args, i, o, result.Error);
               taken != FlagTaken::No) {
      if (taken == FlagTaken::Refused) return result;
    } else if (const auto* harmless =
                   std::find_if(HarmlessFlags.begin(), HarmlessFlags.end(),
                                [&](const auto& entry) { return entry.first == flag; });
               harmless != HarmlessFlags.end()) {
      if (harmless->second && !value()) return needs("a value");
    } else {
      result.Error = "unknown option \"" + args[i] + "\"";
      return result;
    }
  }
  return result;
}

std::string HackUsage(std::string_view program) {
  return "usage: " + std::string(program) +
         " [-root | -window | -window-id ID] [-display DISPLAY] [-fps]\n"
         "       [-settings FILE.reg] [-SETTING VALUE ...] | -help | -version\n\n"
         "  -root            draw into $XSCREENSAVER_WINDOW, or the root window\n"
         "  -window          a window of its own (the default); a key or closing it "
         "ends it\n"
         "  -window-id ID    draw into that window (decimal or 0x hex)\n"
         "  -display DISPLAY the X display to use\n"
         "  -geometry WxH    the size of a window of its own\n"
         "  -fps             show the frame rate and load in a corner\n"
         "  -settings FILE   read the settings from a .reg file; flags override it\n\n" +
         SettingsUsage();
}

}  // namespace drellow
