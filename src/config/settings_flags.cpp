#include "config/settings_flags.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "config/palette.h"
#include "config/settings_store.h"
#include "platform/pixel_surface.h"

namespace drellow {

namespace {

const std::string KeyPath(StoreKeyPath);

bool IsTextValue(std::string_view name) {
  return name == "CustomText" || name == "FontName";
}

// Every value of the store, the 23 and then those beyond them.
std::vector<std::string_view> AllValueNames() {
  std::vector<std::string_view> names(StoreValueNames.begin(), StoreValueNames.end());
  names.insert(names.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  return names;
}

// The store's value named by a flag (without its dash), or nothing.
std::optional<std::string_view> ValueOfFlag(std::string_view flag) {
  for (const std::string_view name : AllValueNames()) {
    if (FlagName(name) == flag) return name;
  }
  return std::nullopt;
}

RegistryValue Dword(std::uint32_t bits) {
  return RegistryValue{
      value_type::Dword,
      {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
       static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
}

RegistryValue Text(const std::string& bytes) {
  RegistryValue value{value_type::Sz, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
  value.data.push_back(0);
  return value;
}

// UTF-8 into Windows-1252 bytes, '?' for a character it lacks, as the code page conversion gives
// it. Text that is no UTF-8 is taken byte for byte.
std::string ToCodePage(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size())
      return std::string(text);
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
      if ((next >> 6) != 2) return std::string(text);
      code = code << 6 | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    char byte = '?';
    for (int b = 0; b < 256; ++b) {
      if (PixelSurface::FromCodePage(static_cast<unsigned char>(b)) == code) {
        byte = static_cast<char>(b);
        break;
      }
    }
    out += byte;
  }
  return out;
}

// The dialog's defaults for the 23, as it writes them on OK without a change.
std::optional<RegistryValue> DialogDefault(std::string_view name) {
  if (name == "CustomText") return Text(std::string(defaults::CustomText));
  if (name == "FontName") return Text(std::string(defaults::FontName));
  const std::array<std::pair<std::string_view, int>, 21> numbers = {{
      {"FirstUse", 0},
      {"Speed", defaults::Speed},
      {"Tracers", defaults::Tracers},
      {"Erasers", defaults::Erasers},
      {"Density", defaults::Density},
      {"Scrolling", defaults::Scrolling},
      {"Shocks", defaults::Shocks},
      {"CustomSubtle", defaults::CustomSubtle},
      {"CustomOften", defaults::CustomOften},
      {"CellSize", defaults::CellSizeIndex},
      {"FontBold", defaults::FontBold},
      {"FontMirror", defaults::FontMirror},
      {"FontFlash", defaults::FontFlash},
      {"TextA1", defaults::TextA[0]},
      {"TextA2", defaults::TextA[1]},
      {"TextA3", defaults::TextA[2]},
      {"TextA4", defaults::TextA[3]},
      {"TextA5", defaults::TextA[4]},
      {"TextA6", defaults::TextA[5]},
      {"TextA7", defaults::TextA[6]},
      {"Idle", defaults::Idle},
  }};
  for (const auto& [stored, value] : numbers) {
    if (stored == name) return Dword(static_cast<std::uint32_t>(value));
  }
  return std::nullopt;
}

// Decimal or "0x" hexadecimal, with an optional sign; nothing for anything else.
std::optional<long long> Number(std::string_view text, bool& hex) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  hex = text.size() > at + 2 && text[at] == '0' && (text[at + 1] | 0x20) == 'x';
  if (hex) at += 2;
  if (at >= text.size()) return std::nullopt;
  long long number = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
    if (digit < 0) return std::nullopt;
    number = std::min(number * (hex ? 16 : 10) + digit, 1LL << 40);
  }
  return negative ? -number : number;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// xscreensaver's settings file breaks a long command line at a blank, inside a quoted value too,
// and its reader gives the break back as a run of blanks and tabs. In a face name such a run (or
// any run) is one space; the custom characters lose it, since a tab would be drawn as a box.
std::string TextFromFlag(std::string_view name, std::string_view text) {
  const bool face = name == "FontName";
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (!IsBlank(text[at])) {
      out += text[at++];
      continue;
    }
    std::size_t end = at;
    bool tab = false;
    while (end < text.size() && IsBlank(text[end])) tab |= text[end++] == '\t';
    const bool inside = at > 0 && end < text.size();
    if (face ? inside : !tab && end - at == 1) out += ' ';
    at = end;
  }
  return out;
}

bool SameLetters(std::string_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((static_cast<wchar_t>(a[i]) | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

std::optional<std::uint32_t> HexDigits(std::string_view digits) {
  std::uint32_t v = 0;
  for (const char c : digits) {
    const char lower = static_cast<char>(c | 0x20);
    if (c >= '0' && c <= '9') {
      v = v << 4 | static_cast<std::uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      v = v << 4 | static_cast<std::uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  return v;
}

// A colour as a person types it: "#RGB", "#RRGGBB", "RRGGBB" or a name from the dialog's list,
// as the store's 0x00BBGGRR. The stored form itself is read as a number.
std::optional<std::uint32_t> TypedColour(std::string_view text) {
  for (const NamedColour& named : NamedColours) {
    if (SameLetters(text, named.Name)) return named.Colour;
  }
  const bool hash = !text.empty() && text[0] == '#';
  const std::string_view digits = hash ? text.substr(1) : text;
  if (digits.size() != 6 && !(hash && digits.size() == 3)) return std::nullopt;
  auto rgb = HexDigits(digits);
  if (!rgb) return std::nullopt;
  if (digits.size() == 3) {
    const std::uint32_t r = *rgb >> 8, g = *rgb >> 4 & 0xF, b = *rgb & 0xF;
    rgb = (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
  }
  const std::uint32_t v = *rgb;
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

}  // namespace

std::string FlagName(std::string_view valueName) {
  std::string flag;
  for (std::size_t i = 0; i < valueName.size(); ++i) {
    const char c = valueName[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0) flag += '-';
      flag += static_cast<char>(c - 'A' + 'a');
    } else {
      flag += c;
    }
  }
  return flag;
}

std::optional<RegistryValue> StoreValueFromFlag(std::string_view name, std::string_view text) {
  if (IsTextValue(name)) return Text(ToCodePage(TextFromFlag(name, text)));
  if (name == FontColourName) {
    if (const auto colour = TypedColour(text)) return Dword(*colour);
  }
  bool hex = false;
  const auto number = Number(text, hex);
  if (!number) return std::nullopt;
  if (name == FontColourName && (*number < 0 || *number > 0xFFFFFF)) return std::nullopt;
  if (hex) {
    // The bits as written; a negative or wider one is no value the store can hold.
    if (*number < 0 || *number > 0xFFFFFFFFLL) return std::nullopt;
    return Dword(static_cast<std::uint32_t>(*number));
  }
  return Dword(static_cast<std::uint32_t>(
      static_cast<std::int32_t>(std::clamp<long long>(*number, INT32_MIN, INT32_MAX))));
}

std::string_view FlagOfArgument(std::string_view argument) {
  if (argument.size() > 2 && argument.substr(0, 2) == "--") argument.remove_prefix(1);
  if (argument.size() < 2 || argument[0] != '-') return {};
  return argument.substr(1);
}

std::string FlagNeeds(std::string_view flag, std::string_view what) {
  // Appended to a new string: GCC 12 warns falsely (-Wrestrict) about "-" + std::string(...) and
  // about assigning a literal to a string under Debian's hardening flags.
  std::string message(1, '-');
  message.append(flag).append(" needs ").append(what);
  return message;
}

FlagTaken TakeSettingsFlag(std::string_view flag, const std::vector<std::string>& args,
                           std::size_t& at, SettingsFlags& into, std::string& error) {
  const auto value = [&]() -> const std::string* {
    return at + 1 < args.size() ? &args[++at] : nullptr;
  };
  const auto needs = [&](std::string_view what) {
    error = FlagNeeds(flag, what);
    return FlagTaken::Refused;
  };
  if (flag == "settings") {
    const std::string* v = value();
    if (!v) return needs("a .reg file");
    into.SettingsFile = *v;
  } else if (flag == "seed") {
    const std::string* v = value();
    bool hex = false;
    const auto n = v ? Number(*v, hex) : std::nullopt;
    if (!n || *n < 0 || *n > 0xFFFFFFFFLL) return needs("0..4294967295");
    into.Seed = static_cast<std::uint32_t>(*n);
  } else if (flag == "time") {
    const std::string* v = value();
    const std::string_view text = v ? std::string_view(*v) : std::string_view();
    const auto colon = text.find(':');
    bool hex = false;
    const auto hour =
        colon == std::string_view::npos ? std::nullopt : Number(text.substr(0, colon), hex);
    const auto minute = hour && !hex ? Number(text.substr(colon + 1), hex) : std::nullopt;
    if (!hour || !minute || hex || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
      return needs("HH:MM, 00:00..23:59");
    }
    into.Time = std::pair{static_cast<int>(*hour), static_cast<int>(*minute)};
  } else if (flag == "frames") {
    const std::string* v = value();
    bool hex = false;
    const auto n = v ? Number(*v, hex) : std::nullopt;
    if (!n || *n < 0 || *n > 100000000) return needs("a count");
    into.Frames = *n;
  } else if (flag == "trace") {
    into.Trace = true;
  } else if (flag == "trace-hash") {
    into.TraceHash = true;
  } else if (const auto stored = ValueOfFlag(flag)) {
    const std::string* v = value();
    if (!v) return needs("a value");
    into.Values.emplace_back(std::string(*stored), *v);
  } else {
    return FlagTaken::No;
  }
  return FlagTaken::Yes;
}

std::string SettingsUsage() {
  std::string usage = "settings, as the registry values (numbers decimal or 0x hex):\n";
  std::string line = " ";
  for (const std::string_view name : AllValueNames()) {
    // Appended for the same GCC warning as FlagNeeds.
    std::string item = " -";
    item.append(FlagName(name))
        .append(IsTextValue(name)        ? " TEXT"
                : name == FontColourName ? " #RRGGBB|NAME|0x00BBGGRR"
                                         : " N");
    if (line.size() + item.size() > 78) {
      usage += line + "\n";
      line.assign(1, ' ');
    }
    line += item;
  }
  usage += line + "\n\n";
  usage +=
      "for tests:\n"
      "  -seed N          seed the rain with N instead of the time of day\n"
      "  -time HH:MM      the time the clock shows instead of the local time\n"
      "  -frames N        end after N frames\n"
      "  -trace           print what the engines do, one line each, as drellow-sim --tiled\n"
      "  -trace-hash      at the end print the FNV-1a hash of the engines' trace, as\n"
      "                   drellow-sim --tiled --hash prints it\n";
  return usage;
}

std::optional<long long> FlagNumber(std::string_view text, bool& hex) {
  return Number(text, hex);
}

bool BuildSettingsStore(const SettingsFlags& options, MemoryRegistry& registry,
                        std::string& error) {
  if (!options.SettingsFile.empty() && !registry.LoadRegFile(options.SettingsFile)) {
    error = options.SettingsFile + ": " + registry.LoadError();
    return false;
  }
  // "-first-use 1" is the settings dialog's "ignore these settings": the built-in look, so the
  // values beyond the 23 (colour, katakana), which the engines read even then, are dropped too.
  bool builtInLook = false;
  for (const auto& [name, text] : options.Values) {
    if (name != "FirstUse") continue;
    const auto value = StoreValueFromFlag(name, text);
    if (value) builtInLook = value->data != Dword(0).data;
  }
  bool anyOfThe23 = false, firstUseGiven = false;
  for (const auto& [name, text] : options.Values) {
    const auto value = StoreValueFromFlag(name, text);
    if (!value) continue;
    const bool ofThe23 =
        std::find(StoreValueNames.begin(), StoreValueNames.end(), name) != StoreValueNames.end();
    if (builtInLook && !ofThe23) continue;
    if (ofThe23) {
      anyOfThe23 = true;
      if (name == "FirstUse") firstUseGiven = true;
    }
    registry.SetValue(KeyPath, name, *value);
  }
  if (builtInLook) {
    for (const std::string_view name : ExtraValueNames) {
      registry.DeleteValue(KeyPath, std::string(name));
    }
  }
  if (anyOfThe23) {
    if (!firstUseGiven) registry.SetValue(KeyPath, "FirstUse", Dword(0));
    for (const std::string_view name : StoreValueNames) {
      if (!registry.Find(KeyPath, std::string(name))) {
        registry.SetValue(KeyPath, std::string(name), *DialogDefault(name));
      }
    }
  }
  return true;
}

std::vector<std::string> FlagWarnings(const SettingsFlags& options) {
  std::vector<std::string> warnings;
  for (const auto& [name, text] : options.Values) {
    if (name == FontColourName && !StoreValueFromFlag(name, text)) {
      std::string line = "-";
      line.append(FlagName(name)).append(" \"").append(text);
      line.append("\" is no colour (#RGB, #RRGGBB, RRGGBB, green, amber, blue, red, white or "
                  "0x00BBGGRR): the rain stays green");
      warnings.push_back(std::move(line));
    }
  }
  return warnings;
}

}  // namespace drellow
