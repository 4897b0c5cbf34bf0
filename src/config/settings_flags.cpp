#include "config/settings_flags.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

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

// "#RRGGBB" as the store's 0x00BBGGRR.
std::optional<std::uint32_t> HtmlColour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  bool hex = false;
  const auto rgb = Number("0x" + std::string(text.substr(1)), hex);
  if (!rgb || *rgb < 0) return std::nullopt;
  const auto v = static_cast<std::uint32_t>(*rgb);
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
  if (IsTextValue(name)) return Text(ToCodePage(text));
  if (name == FontColourName) {
    if (const auto colour = HtmlColour(text)) return Dword(*colour);
  }
  bool hex = false;
  const auto number = Number(text, hex);
  if (!number) return std::nullopt;
  if (hex) {
    // The bits as written; a negative or wider one is no value the store can hold.
    if (*number < 0 || *number > 0xFFFFFFFFLL) return std::nullopt;
    return Dword(static_cast<std::uint32_t>(*number));
  }
  return Dword(static_cast<std::uint32_t>(
      static_cast<std::int32_t>(std::clamp<long long>(*number, INT32_MIN, INT32_MAX))));
}

FlagTaken TakeSettingsFlag(std::string_view flag, const std::vector<std::string>& args,
                           std::size_t& at, SettingsFlags& into, std::string& error) {
  const auto value = [&]() -> const std::string* {
    return at + 1 < args.size() ? &args[++at] : nullptr;
  };
  const auto needs = [&](std::string_view what) {
    error = "-" + std::string(flag) + " needs " + std::string(what);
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
    const auto hour = colon == std::string_view::npos ? std::nullopt : Number(text.substr(0, colon), hex);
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
    const std::string item = " -" + FlagName(name) +
                             (IsTextValue(name)        ? " TEXT"
                              : name == FontColourName ? " #RRGGBB|0x00BBGGRR"
                                                       : " N");
    if (line.size() + item.size() > 78) {
      usage += line + "\n";
      line = " ";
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
  bool anyOfThe23 = false, firstUseGiven = false;
  for (const auto& [name, text] : options.Values) {
    const auto value = StoreValueFromFlag(name, text);
    if (!value) continue;
    if (std::find(StoreValueNames.begin(), StoreValueNames.end(), name) != StoreValueNames.end()) {
      anyOfThe23 = true;
      if (name == "FirstUse") firstUseGiven = true;
    }
    registry.SetValue(KeyPath, name, *value);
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

}  // namespace drellow
