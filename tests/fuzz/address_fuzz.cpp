// The page's address: any text of name=value pairs, read by the page's rule over the defaults,
// gives a store the engine reads to its end, every setting in its range. A value the rule takes is
// of its setting's kind; one it leaves out costs only itself.
// Input: the address after its percent-decoding, pairs joined by '&'.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "common/engine_rig.h"
#include "config/engine_reader.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "fuzz_support.h"
#include "page/address_value.h"

namespace drellow {
namespace {

// The setting a name stands for, as the page matches it: registry names ignore case.
std::string_view SettingNamed(std::string_view name) {
  const auto same = [&](std::string_view setting) {
    return setting.size() == name.size() &&
           std::equal(setting.begin(), setting.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (const std::string_view setting : StoreValueNames) {
    if (same(setting)) return setting;
  }
  for (const std::string_view setting : ExtraValueNames) {
    if (same(setting)) return setting;
  }
  return {};
}

}  // namespace
}  // namespace drellow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drellow;
  const std::string address(reinterpret_cast<const char*>(data), size);
  const std::string key(StoreKeyPath);
  MemoryRegistry registry;
  test::StoreDefaults(registry);
  bool idle = defaults::Idle;
  bool firstUse = false;
  std::string_view rest(address);
  while (!rest.empty()) {
    const auto end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto equals = pair.find('=');
    const std::string_view name = SettingNamed(pair.substr(0, equals));
    if (name.empty() || equals == std::string_view::npos) continue;
    const auto value = AddressValue(name, pair.substr(equals + 1));
    if (!value) continue;
    const bool text = name == "CustomText" || name == "FontName";
    DRELLOW_FUZZ_CHECK(value->type == (text ? value_type::Sz : value_type::Dword),
                       std::string(name) + " taken as the wrong kind");
    registry.SetValue(key, std::string(name), *value);
    const bool nonZero =
        !text && (value->data[0] | value->data[1] | value->data[2] | value->data[3]);
    if (name == "Idle") idle = nonZero;
    if (name == "FirstUse") firstUse = nonZero;
  }
  MemoryRegistryKey store(registry);
  const EngineSettings s = StoredEngineSettings(store);
  // Idle is the last of the 23: read as given, the reading went to its end.
  if (!firstUse) DRELLOW_FUZZ_CHECK(s.Idle == idle, "the reading stopped before Idle");
  const auto in = [](int value, int low, int high) { return value >= low && value <= high; };
  DRELLOW_FUZZ_CHECK(in(s.Tracers, 0, 5) && in(s.Erasers, 0, 5) && in(s.Density, 0, 9) &&
                         in(s.Scrolling, 0, 9) && in(s.Shocks, 0, 9) && in(s.CustomOften, 0, 9) &&
                         in(s.CustomSubtle, 0, 9) && (s.FontColour >> 24) == 0,
                     "a setting out of its range");
  return 0;
}
