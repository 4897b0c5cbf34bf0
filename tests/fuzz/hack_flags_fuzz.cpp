// The hack's command line and the store it builds: any arguments are taken or refused with a
// reason, never half-taken; a window id is taken exactly when it is one of X's 32-bit ids; a store
// holds, for each value, what its last readable flag gave (none beyond the 23 when FirstUse asks
// for the built-in look), all of the 23 once any of them is given, and no more than the flags
// carried. Input: the arguments, separated by zero bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "fuzz_support.h"
#include "xscreensaver/hack_options.h"

namespace drellow {
namespace {

const std::string kKey(StoreKeyPath);

// X's ids, worked out apart from the parser: decimal digits, or 0x and hexadecimal ones, worth 1
// to 0xFFFFFFFF.
std::optional<unsigned long> ExpectedId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  unsigned long long value = 0;
  for (const char c : digits) {
    const bool decimal = c >= '0' && c <= '9';
    const bool letter = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!decimal && !letter) return std::nullopt;
    const unsigned digit = decimal ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<unsigned long>(value);
}

std::vector<std::string_view> AllNames() {
  std::vector<std::string_view> names(StoreValueNames.begin(), StoreValueNames.end());
  names.insert(names.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  return names;
}

void CheckStore(HackOptions options, std::size_t inputSize) {
  options.SettingsFile.clear();  // the file reader has its own target
  MemoryRegistry store;
  std::string error;
  DRELLOW_FUZZ_CHECK(BuildSettingsStore(options, store, error),
                     "no store without a file: " + error);

  // A FirstUse other than 0 asks for the built-in look: the values beyond the 23 are dropped.
  bool builtInLook = false;
  for (const auto& [name, text] : options.Values) {
    const auto value = name == "FirstUse" ? StoreValueFromFlag(name, text) : std::nullopt;
    if (value) builtInLook = value->data != std::vector<std::uint8_t>{0, 0, 0, 0};
  }
  bool anyOfThe23 = false;
  std::size_t held = 0;
  for (const std::string_view name : AllNames()) {
    const std::string n(name);
    std::optional<RegistryValue> expected;
    for (auto given = options.Values.rbegin(); given != options.Values.rend(); ++given) {
      if (given->first != name) continue;
      if ((expected = StoreValueFromFlag(name, given->second))) break;
    }
    const bool ofThe23 =
        std::find(StoreValueNames.begin(), StoreValueNames.end(), name) != StoreValueNames.end();
    if (expected && ofThe23) anyOfThe23 = true;
    if (builtInLook && !ofThe23) expected.reset();
    const auto stored = store.Find(kKey, n);
    if (expected) {
      DRELLOW_FUZZ_CHECK(stored == expected, n + " is not what its last readable flag gave");
      const bool text = name == "CustomText" || name == "FontName";
      DRELLOW_FUZZ_CHECK(text ? expected->type == value_type::Sz && !expected->data.empty() &&
                                    expected->data.back() == 0
                              : expected->type == value_type::Dword && expected->data.size() == 4,
                         n + " is held as a value of the wrong kind");
    }
    if (builtInLook && !ofThe23) {
      DRELLOW_FUZZ_CHECK(!stored, n + " is kept beside the built-in look");
    }
    if (stored) held += stored->data.size();
  }
  if (anyOfThe23) {
    for (const std::string_view name : StoreValueNames) {
      DRELLOW_FUZZ_CHECK(
          store.Find(kKey, std::string(name)).has_value(),
          std::string(name) + " is missing from a store a flag of the 23 made whole");
    }
  } else {
    for (const std::string_view name : StoreValueNames) {
      if (name == "FirstUse") continue;
      DRELLOW_FUZZ_CHECK(!store.Find(kKey, std::string(name)) ||
                             std::any_of(options.Values.begin(), options.Values.end(),
                                         [&](const auto& v) { return v.first == name; }),
                         std::string(name) + " in a store no flag of the 23 made");
    }
  }
  // Texts shrink from UTF-8 to the code page; the defaults of the 23 are a few hundred bytes.
  DRELLOW_FUZZ_CHECK(held <= inputSize + 512,
                     std::to_string(held) + " bytes stored from " + std::to_string(inputSize));
}

}  // namespace
}  // namespace drellow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drellow;
  std::vector<std::string> args;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= raw.size();) {
    const std::size_t end = std::min(raw.find('\0', start), raw.size());
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (raw.empty()) args.clear();
  for (const std::string& arg : args) {
    DRELLOW_FUZZ_CHECK(WindowIdFromText(arg) == ExpectedId(arg),
                       "the window id \"" + arg + "\" is read wrongly");
  }
  const FlagResult result = ParseHackFlags(args);
  if (result.Help || !result.Error.empty()) return 0;
  const HackOptions& options = result.Options;
  if (options.Target == HackTarget::WindowId) {
    DRELLOW_FUZZ_CHECK(options.WindowId >= 1 && options.WindowId <= 0xFFFFFFFFUL,
                       "a window id beyond X's 32 bits was taken");
  }
  CheckStore(options, size);
  return 0;
}
