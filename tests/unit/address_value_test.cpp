#include "page/address_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/engine_rig.h"
#include "config/engine_reader.h"

namespace drellow {
namespace {

using test::Dword;
using test::Text;

// The page's address is typed by people: a number setting's text that is not a number is left
// out, a number is held within 32 bits, and the two text settings take any text.
TEST(AddressValue, NumbersAreReadAndAnythingElseIsIgnoredForNumberSettings) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<RegistryValue> want;
  };
  const Case cases[] = {
      {"Speed", "2", Dword(2)},
      {"Density", "-3", Dword(-3)},
      {"Density", "+7", Dword(7)},
      {"Density", "99999999999999999999", Dword(INT32_MAX)},
      {"Density", "-99999999999999999999", Dword(INT32_MIN)},
      {"FontColour", "0x0000BFFF", Dword(0xBFFF)},
      {"FontColour", "0XFFFFFFFF", Dword(-1)},
      {"Speed", "fast", std::nullopt},
      {"Speed", "", std::nullopt},
      {"Speed", "0x", std::nullopt},
      {"Speed", "-", std::nullopt},
      {"Tracers", "1e9", std::nullopt},
      {"Tracers", "3 ", std::nullopt},
      {"FontColour", "#00FF00", std::nullopt},
      {"FontColour", "0x100000000", std::nullopt},
      {"FontColour", "-0x1", std::nullopt},
      {"FirstUse", "banana", std::nullopt},
      {"CustomText", "12", Text("12")},
      {"FontName", "", Text("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    EXPECT_EQ(AddressValue(c.name, c.text), c.want);
  }
}

// The store the page runs on: the defaults, then each address value the address rule accepts.
// One unreadable value keeps its setting's default and the values after it are still read,
// where the same value in the registry ends the reading there.
TEST(AddressValue, OneUnreadableValueCostsOnlyItself) {
  const std::vector<std::pair<const char*, const char*>> address = {
      {"Speed", "fast"}, {"Density", "7"}, {"CellSize", "zz"}, {"Idle", "0"}};
  const std::string key(StoreKeyPath);

  MemoryRegistry page;
  test::StoreDefaults(page);
  for (const auto& [name, text] : address) {
    if (const auto value = AddressValue(name, text)) page.SetValue(key, name, *value);
  }
  MemoryRegistryKey pageStore(page);
  const EngineSettings read = StoredEngineSettings(pageStore);
  EXPECT_EQ(read.Density, 7);
  EXPECT_EQ(read.CellSize, defaults::CellSize);
  EXPECT_FALSE(read.Idle);

  MemoryRegistry registry;
  test::StoreDefaults(registry);
  for (const auto& [name, text] : address) registry.SetValue(key, name, ValueFromText(name, text));
  MemoryRegistryKey registryStore(registry);
  const EngineSettings stopped = StoredEngineSettings(registryStore);
  EXPECT_EQ(stopped.Density, 0);
  EXPECT_EQ(stopped.Tracers, 0);
}

}  // namespace
}  // namespace drellow
