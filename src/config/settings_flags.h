#pragma once

// The flags both Linux programs take: every value of the settings store as a flag, the settings
// file, and the flags the tests use. Portable: the rules are tested natively.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/memory_registry.h"

namespace drellow {

struct SettingsFlags {
  std::string SettingsFile;
  // Store values given as flags, by their stored names, as given, in order; a later one wins.
  std::vector<std::pair<std::string, std::string>> Values;
  // For tests: the seed instead of the time of day, the frames to run before ending (0: until
  // ended), and the engines' trace: printed line by line, or only its hash at the end.
  std::optional<std::uint32_t> Seed;
  // For tests: the hour and minute the clock shows instead of the local time.
  std::optional<std::pair<int, int>> Time;
  long long Frames = 0;
  bool Trace = false;
  bool TraceHash = false;
};

enum class FlagTaken { No, Yes, Refused };

// The flag an argument names, without its dash (or the two of a long flag); empty when the
// argument is no flag.
std::string_view FlagOfArgument(std::string_view argument);

// "-FLAG needs WHAT": why a flag was refused its value.
std::string FlagNeeds(std::string_view flag, std::string_view what);

// Takes args[at] (without its dashes: `flag`) when it is one of the shared flags, with its value
// (then `at` moves on to it). Refused with the reason in `error` when its value is missing or no
// value of its kind.
FlagTaken TakeSettingsFlag(std::string_view flag, const std::vector<std::string>& args,
                           std::size_t& at, SettingsFlags& into, std::string& error);

// The shared flags' part of a usage text: the settings and the flags for tests.
std::string SettingsUsage();

// "CellSize" -> "cell-size", "TextA1" -> "text-a1": lower case, a hyphen before each inner capital.
std::string FlagName(std::string_view valueName);

// Decimal or "0x" hexadecimal, with an optional sign; nothing for anything else. `hex` says which.
std::optional<long long> FlagNumber(std::string_view text, bool& hex);

// A flag's text as the value the store would hold, or nothing when it is no value of the kind the
// name needs (then the flag changes nothing). Numbers may be decimal, "0x" hexadecimal; a decimal
// beyond 32 bits is held at its end. FontColour also takes "#RGB", "#RRGGBB", "RRGGBB" and the
// dialog's colour names. Texts are taken from UTF-8 into the code page the store's texts are in,
// with the runs of blanks that xscreensaver's line breaking leaves in them: one space in a face
// name, nothing in the custom characters.
std::optional<RegistryValue> StoreValueFromFlag(std::string_view name, std::string_view text);

// The store the engines read: the .reg file's key when one is given (else no key), then the values
// given as flags. A flag of the 23 makes the key whole: what it lacks takes the dialog's defaults
// and FirstUse is 0 unless given, so the flag is read. "-first-use 1" gives the built-in look: no
// value beyond the 23 is kept. False with the reason (naming the file's line) when the file cannot
// be read.
bool BuildSettingsStore(const SettingsFlags& flags, MemoryRegistry& registry, std::string& error);

// The flags whose values are taken as nothing although a person meant something by them, one
// line each for standard error (which a screen saver daemon's log shows): a colour that is none.
std::vector<std::string> FlagWarnings(const SettingsFlags& options);

}  // namespace drellow
