#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/engine_rig.h"
#include "config/engine_reader.h"

namespace drellow {
namespace {

// The values beyond the 23: each read on its own, whatever FirstUse says and wherever the 23
// stopped; anything but a valid DWORD leaves its default.
TEST(ExtraSettings, EachIsReadOnItsOwnAndFallsBackWhenMissingOrOutOfRange) {
  enum class Store23 { Configured, NoFirstUse, StopsAtTracers };
  struct Case {
    const char* what;
    Store23 store;
    std::optional<RegistryValue> colour, katakana, monitors;
    std::uint32_t wantColour;
    bool wantKatakana;
    MonitorChoice wantMonitors;
    std::optional<RegistryValue> glow = {};
    GlowLevel wantGlow = GlowLevel::Off;
  };
  using test::Dword;
  using test::Text;
  const auto green = defaults::FontColour;
  const auto every = MonitorChoice::Every;
  const auto primary = MonitorChoice::PrimaryOnly;
  const Case cases[] = {
      {"none set", Store23::Configured, {}, {}, {}, green, false, every},
      {"all set", Store23::Configured, Dword(0x0000A5FF), Dword(1), Dword(1), 0x0000A5FF, true,
       primary},
      {"black and white are colours", Store23::Configured, Dword(0), Dword(0), Dword(0), 0, false,
       every},
      {"white", Store23::Configured, Dword(0x00FFFFFF), {}, {}, 0x00FFFFFF, false, every},
      {"high byte set", Store23::Configured, Dword(0x0100FF00 | 0x7F), Dword(2), Dword(2), green,
       false, every},
      {"negative", Store23::Configured, Dword(-1), Dword(-1), Dword(-1), green, false, every},
      {"texts", Store23::Configured, Text("255"), Text("1"), Text("1"), green, false, every},
      {"only one valid", Store23::Configured, Text("x"), Dword(7), Dword(1), green, false,
       primary},
      {"soft glow", Store23::Configured, {}, {}, {}, green, false, every, Dword(1),
       GlowLevel::Soft},
      {"strong glow", Store23::Configured, {}, {}, {}, green, false, every, Dword(2),
       GlowLevel::Strong},
      {"glow too high", Store23::Configured, {}, {}, {}, green, false, every, Dword(3)},
      {"glow negative", Store23::Configured, {}, {}, {}, green, false, every, Dword(-1)},
      {"glow as text", Store23::Configured, {}, {}, {}, green, false, every, Text("2")},
      {"read without FirstUse", Store23::NoFirstUse, Dword(0x000000FF), Dword(1), Dword(1),
       0x000000FF, true, primary},
      {"read after the 23 stopped", Store23::StopsAtTracers, Dword(0x00FF0000), Dword(1),
       Dword(1), 0x00FF0000, true, primary, Dword(2), GlowLevel::Strong},
  };
  const std::string key(StoreKeyPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRegistry registry;
    test::StoreDefaults(registry);
    if (c.store == Store23::NoFirstUse) registry.DeleteValue(key, "FirstUse");
    if (c.store == Store23::StopsAtTracers) registry.SetValue(key, "Tracers", Text("2"));
    if (c.colour) registry.SetValue(key, "FontColour", *c.colour);
    if (c.katakana) registry.SetValue(key, "TextA8", *c.katakana);
    if (c.monitors) registry.SetValue(key, "Monitors", *c.monitors);
    if (c.glow) registry.SetValue(key, "Glow", *c.glow);
    MemoryRegistryKey store(registry);
    const EngineSettings s = StoredEngineSettings(store);
    EXPECT_EQ(s.FontColour, c.wantColour);
    EXPECT_EQ(s.Katakana, c.wantKatakana);
    EXPECT_EQ(s.Monitors, c.wantMonitors);
    EXPECT_EQ(s.Glow, c.wantGlow);
    // They never change how the 23 are read.
    EXPECT_EQ(s.FirstUse, c.store == Store23::NoFirstUse);
    EXPECT_EQ(s.Erasers, c.store == Store23::Configured ? defaults::Erasers : 0);
    EXPECT_EQ(registry.OpenKeyCount(), 0);
  }
}

}  // namespace
}  // namespace drellow
