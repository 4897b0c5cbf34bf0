#pragma once

// The hack's command line: xscreensaver's own flags, every value of the settings store as a flag,
// and the flags the tests use. Portable: no X here, so the rules are tested natively.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/memory_registry.h"

namespace drellow {

// Where the rain goes.
enum class HackTarget {
  OwnWindow,  // -window, or no choice made: a window of its own, as every hack does by default
  Root,       // -root: $XSCREENSAVER_WINDOW, or the root window when it is unset
  WindowId,   // -window-id ID
};

struct HackOptions {
  HackTarget Target = HackTarget::OwnWindow;
  unsigned long WindowId = 0;
  std::string Display;
  // -geometry for a window of its own: WIDTHxHEIGHT, anything else is the default size.
  std::string Geometry;
  bool Fps = false;
  bool Synchronous = false;
  std::string SettingsFile;
  // Store values given as flags, by their stored names, as given, in order; a later one wins.
  std::vector<std::pair<std::string, std::string>> Values;
  // For tests: the seed instead of the time of day, the frames to run before ending (0: until
  // ended), and the engines' trace: printed line by line, or only its hash at the end.
  std::optional<std::uint32_t> Seed;
  long long Frames = 0;
  bool Trace = false;
  bool TraceHash = false;
};

struct FlagResult {
  HackOptions Options;
  // Why the command line is refused (usage and exit 1); empty when it is taken.
  std::string Error;
  bool Help = false;
};

// "CellSize" -> "cell-size", "TextA1" -> "text-a1": lower case, a hyphen before each inner capital.
std::string FlagName(std::string_view valueName);

// A window's id as xscreensaver gives it, in $XSCREENSAVER_WINDOW or to -window-id: decimal or 0x
// hexadecimal, 1 to 0xFFFFFFFF (X's ids are 32 bits on the wire), nothing before or after.
std::optional<unsigned long> WindowIdFromText(std::string_view text);
inline constexpr const char* WindowIdRule = "decimal or 0x hex, 1 to 0xffffffff";

// `args` without the program's name. "--flag" is taken as "-flag".
FlagResult ParseHackFlags(const std::vector<std::string>& args);

std::string HackUsage(std::string_view program);

// A flag's text as the value the store would hold, or nothing when it is no value of the kind the
// name needs (then the flag changes nothing). Numbers may be decimal, "0x" hexadecimal, and for
// FontColour "#RRGGBB"; a decimal beyond 32 bits is held at its end. Texts are taken from UTF-8
// into the code page the store's texts are in.
std::optional<RegistryValue> StoreValueFromFlag(std::string_view name, std::string_view text);

// The store the engines read: the .reg file's key when one is given (else no key), then the values
// given as flags. A flag of the 23 makes the key whole: what it lacks takes the dialog's defaults
// and FirstUse is 0 unless given, so the flag is read. False with the reason (naming the file's
// line) when the file cannot be read.
bool BuildHackStore(const HackOptions& options, MemoryRegistry& registry, std::string& error);

}  // namespace drellow
