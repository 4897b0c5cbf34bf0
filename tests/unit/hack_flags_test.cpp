#include "xscreensaver/hack_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/engine_reader.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"

namespace drellow {
namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool any = false;
  for (const char c : line) {
    if (c == ' ') {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

TEST(HackFlags, NamesFollowTheRegistryValues) {
  EXPECT_EQ(FlagName("FirstUse"), "first-use");
  EXPECT_EQ(FlagName("CellSize"), "cell-size");
  EXPECT_EQ(FlagName("TextA1"), "text-a1");
  EXPECT_EQ(FlagName("FontColour"), "font-colour");
  EXPECT_EQ(FlagName("Density"), "density");
}

struct FlagCase {
  std::string line;
  bool refused;
  HackTarget target;
  unsigned long windowId;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class HackFlagTable : public testing::TestWithParam<FlagCase> {};

TEST_P(HackFlagTable, TakesOrRefuses) {
  const FlagCase& c = GetParam();
  const FlagResult result = ParseHackFlags(Split(c.line));
  EXPECT_EQ(!result.Error.empty(), c.refused) << result.Error;
  if (c.refused) return;
  EXPECT_EQ(result.Options.Target, c.target);
  EXPECT_EQ(result.Options.WindowId, c.windowId);
}

constexpr auto Own = HackTarget::OwnWindow;
constexpr auto Root = HackTarget::Root;
constexpr auto Id = HackTarget::WindowId;

INSTANTIATE_TEST_SUITE_P(
    Table, HackFlagTable,
    testing::Values(
        FlagCase{"", false, Own, 0}, FlagCase{"-root", false, Root, 0},
        FlagCase{"--root", false, Root, 0}, FlagCase{"-window", false, Own, 0},
        FlagCase{"-root -window", false, Own, 0}, FlagCase{"-window-id 12345", false, Id, 12345},
        FlagCase{"-window-id 0x1e00007", false, Id, 0x1e00007},
        FlagCase{"--window-id 0X10", false, Id, 16},
        // xscreensaver's flags that change nothing here are taken, with their values.
        FlagCase{"-root -mono -install -noinstall -pair -no-fps -visual default", false, Root, 0},
        FlagCase{"-fps -display :3 -geometry 640x480 -sync", false, Own, 0},
        FlagCase{"-density 7 -cell-size 2 -text-a8 1 -font-colour #FFBF00", false, Own, 0},
        FlagCase{"-density huge -font-name x -custom-subtle -5", false, Own, 0},
        FlagCase{"-settings a.reg -seed 4242 -frames 10 -trace-hash", false, Own, 0},
        FlagCase{"-clock 1 -time 09:05", false, Own, 0}, FlagCase{"-time 23:59", false, Own, 0},
        // Refused: unknown flags, missing values, bad window ids and test values.
        FlagCase{"-bogus", true, Own, 0}, FlagCase{"root", true, Own, 0},
        FlagCase{"-", true, Own, 0}, FlagCase{"---root", true, Own, 0},
        FlagCase{"-Density 7", true, Own, 0}, FlagCase{"-density", true, Own, 0},
        FlagCase{"-window-id", true, Own, 0}, FlagCase{"-window-id 0", true, Own, 0},
        FlagCase{"-window-id -4", true, Own, 0}, FlagCase{"-window-id 0x", true, Own, 0},
        FlagCase{"-window-id abc", true, Own, 0}, FlagCase{"-window-id 0x1ffffffff", true, Own, 0},
        FlagCase{"-visual", true, Own, 0}, FlagCase{"-settings", true, Own, 0},
        FlagCase{"-seed -1", true, Own, 0}, FlagCase{"-seed 4294967296", true, Own, 0},
        FlagCase{"-frames x", true, Own, 0}, FlagCase{"-time", true, Own, 0},
        FlagCase{"-time 24:00", true, Own, 0}, FlagCase{"-time 12:60", true, Own, 0},
        FlagCase{"-time 1205", true, Own, 0}, FlagCase{"-time 0x1:05", true, Own, 0},
        FlagCase{"-time 12:", true, Own, 0}, FlagCase{"-time -1:30", true, Own, 0}));

TEST(HackFlags, TheTestsTimeIsTheHourAndMinuteGiven) {
  const FlagResult result = ParseHackFlags({"-time", "7:08", "-time", "21:48"});
  ASSERT_TRUE(result.Error.empty()) << result.Error;
  EXPECT_EQ(result.Options.Time, (std::pair{21, 48}));
  EXPECT_FALSE(ParseHackFlags({}).Options.Time);
}

// $XSCREENSAVER_WINDOW and -window-id take the same ids: X's 32-bit ids, nothing around them.
TEST(HackFlags, WindowIdsByOneRule) {
  const std::pair<std::string, std::optional<unsigned long>> cases[] = {
      {"1", 1},
      {"12345", 12345},
      {"0x1e00007", 0x1e00007},
      {"0X1E00007", 0x1e00007},
      {"4294967295", 0xFFFFFFFF},
      {"0xffffffff", 0xFFFFFFFF},
      {"012", 12},  // decimal, not octal as strtoul would take it
      // Cut to 32 bits on the wire, such an id would draw into one window and watch another.
      {"0x100000001", std::nullopt},
      {"4294967297", std::nullopt},
      {"0xffffffffffffffff", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"0", std::nullopt},
      {"0x0", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"0x5g", std::nullopt},
      {"abc", std::nullopt},
      {std::string("5\0", 2), std::nullopt},
  };
  for (const auto& [text, id] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WindowIdFromText(text), id);
    const FlagResult flag = ParseHackFlags({"-window-id", text});
    EXPECT_EQ(flag.Error.empty(), id.has_value()) << flag.Error;
    if (id) {
      EXPECT_EQ(flag.Options.WindowId, *id);
    }
  }
}

TEST(HackFlags, HelpAndUsageNameEverySetting) {
  EXPECT_TRUE(ParseHackFlags({"-help"}).Help);
  const std::string usage = HackUsage("drellow");
  for (const std::string_view name : StoreValueNames) {
    EXPECT_NE(usage.find(" -" + FlagName(name) + " "), std::string::npos) << name;
  }
  for (const std::string_view name : ExtraValueNames) {
    EXPECT_NE(usage.find(" -" + FlagName(name) + " "), std::string::npos) << name;
  }
  for (const char* flag :
       {"-root", "-window-id", "-settings", "-seed", "-time", "-frames", "-trace", "-trace-hash"}) {
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  }
}

// What an engine takes from the store the flags make, read by the engine's own reader.
struct Taken : EngineSettingsTarget {
  EngineSettings& Settings() override { return settings; }
  void SetFrameDelay(int milliseconds) override { frameDelay = milliseconds; }
  void SetFontName(const std::string& name) override { settings.FontName = name; }
  void SetFontBold(bool bold) override { settings.FontBold = bold; }
  void SetMirror(bool mirror) override { settings.Mirror = mirror; }
  EngineSettings settings;
  int frameDelay = -1;
  bool keyMade = false;
};

Taken Take(const std::string& line, const std::string& settingsFile = {}) {
  FlagResult result = ParseHackFlags(Split(line));
  EXPECT_TRUE(result.Error.empty()) << line << ": " << result.Error;
  result.Options.SettingsFile = settingsFile;
  MemoryRegistry registry;
  std::string error;
  EXPECT_TRUE(BuildSettingsStore(result.Options, registry, error)) << error;
  Taken taken;
  taken.settings.FirstUse = true;
  taken.keyMade = registry.KeyExists(std::string(StoreKeyPath));
  MemoryRegistryKey key(registry);
  ReadEngineSettings(key, taken);
  return taken;
}

const std::string Fixtures = DRELLOW_FIXTURES;

TEST(HackFlags, NoFlagsNoKey) {
  // As a store the dialog never wrote: the engine's built-in defaults, as drellow-sim without
  // --reg.
  const Taken none = Take("-root -fps");
  EXPECT_FALSE(none.keyMade);
  EXPECT_TRUE(none.settings.FirstUse);
}

TEST(HackFlags, ValuesGoThroughTheEnginesReaderAndBounds) {
  const Taken set = Take(
      "-density 7 -cell-size 2 -tracers 0x3 -font-bold 0 -custom-text MATRIX -text-a8 1 "
      "-font-colour #FFBF00 -monitors 1 -speed 3 -font-name Lucida\xC2\xA0"
      "Console");
  EXPECT_FALSE(set.settings.FirstUse);
  EXPECT_EQ(set.settings.Density, 7);
  EXPECT_EQ(set.settings.CellSize, CellSizeTable[2]);
  EXPECT_EQ(set.settings.Tracers, 3);
  EXPECT_FALSE(set.settings.FontBold);
  EXPECT_EQ(set.settings.CustomText, "MATRIX");
  EXPECT_TRUE(set.settings.Katakana);
  EXPECT_EQ(set.settings.FontColour, 0x0000BFFFu);
  EXPECT_EQ(set.settings.Monitors, MonitorChoice::PrimaryOnly);
  EXPECT_EQ(set.frameDelay, PaceTable[3]);
  // UTF-8 becomes the store's code page: a no-break space is byte 0xA0.
  EXPECT_EQ(set.settings.FontName,
            "Lucida\xA0"
            "Console");
  // The others keep the dialog's defaults.
  EXPECT_EQ(set.settings.Erasers, defaults::Erasers);
  EXPECT_TRUE(set.settings.Mirror);
  EXPECT_TRUE(set.settings.Idle);
  EXPECT_EQ(set.settings.TextA2, defaults::TextA[1]);

  // Wrong values: the reader bounds numbers; what is no number leaves the default, and so does a
  // colour or a class switch out of range.
  const Taken wrong = Take(
      "-density 99999999999 -tracers -3 -custom-subtle -1 -erasers many -cell-size 1e3 "
      "-font-colour #GGGGGG -text-a8 2 -speed 0x -shocks 0x1ffffffff");
  EXPECT_FALSE(wrong.settings.FirstUse);
  EXPECT_EQ(wrong.settings.Density, 9);
  EXPECT_EQ(wrong.settings.Tracers, 0);
  EXPECT_EQ(wrong.settings.CustomSubtle, 9);
  EXPECT_EQ(wrong.settings.Erasers, defaults::Erasers);
  EXPECT_EQ(wrong.settings.CellSize, defaults::CellSize);
  EXPECT_EQ(wrong.settings.Shocks, defaults::Shocks);
  EXPECT_EQ(wrong.settings.FontColour, defaults::FontColour);
  EXPECT_FALSE(wrong.settings.Katakana);
  EXPECT_EQ(wrong.frameDelay, PaceTable[defaults::Speed]);

  // A face name of any length is kept as given; surfaces take what a face name can hold.
  const Taken longName = Take("-font-name " + std::string(5000, 'W'));
  EXPECT_EQ(longName.settings.FontName.size(), 5000u);
  // The last of a value given twice wins.
  EXPECT_EQ(Take("-density 1 --density 6").settings.Density, 6);
}

TEST(HackFlags, SettingsFileThenFlags) {
  // The file alone is the store, as drellow-sim --reg reads it.
  const Taken file = Take("", Fixtures + "/configured.reg");
  EXPECT_EQ(file.settings.Density, 7);
  EXPECT_EQ(file.settings.CustomText, "MATRIX");
  // Flags override it value by value.
  const Taken over = Take("-density 1 -custom-text NEO", Fixtures + "/configured.reg");
  EXPECT_EQ(over.settings.Density, 1);
  EXPECT_EQ(over.settings.CustomText, "NEO");
  EXPECT_EQ(over.settings.CellSize, CellSizeTable[2]);
  EXPECT_EQ(over.settings.FontName, "Arial");
  // A flag of the 23 is read even over a store that says first use: its other values count too.
  const Taken firstUse = Take("-density 1", Fixtures + "/first-use.reg");
  EXPECT_FALSE(firstUse.settings.FirstUse);
  EXPECT_EQ(firstUse.settings.Density, 1);
  EXPECT_EQ(firstUse.settings.Tracers, 4);
  // ... unless -first-use says otherwise.
  EXPECT_TRUE(Take("-density 1 -first-use 1", Fixtures + "/first-use.reg").settings.FirstUse);
  // A value beyond the 23 alone leaves the 23 as the file has them.
  const Taken kana = Take("-font-colour 0xFF8000", Fixtures + "/katakana.reg");
  EXPECT_TRUE(kana.settings.FirstUse);
  EXPECT_TRUE(kana.settings.Katakana);
  EXPECT_EQ(kana.settings.FontColour, 0x00FF8000u);
}

// Colours as a person types them into the settings dialog's field, and the stored form.
struct ColourCase {
  std::string typed;
  std::optional<std::uint32_t> stored;  // nothing: no colour, a message and the default
};

class HackColourTable : public testing::TestWithParam<ColourCase> {};

TEST_P(HackColourTable, TypedFormsBecomeTheStoredOne) {
  const ColourCase& c = GetParam();
  HackOptions options;
  options.Values = {{"FontColour", c.typed}};
  MemoryRegistry registry;
  std::string error;
  ASSERT_TRUE(BuildSettingsStore(options, registry, error));
  Taken taken;
  MemoryRegistryKey key(registry);
  ReadEngineSettings(key, taken);
  EXPECT_EQ(taken.settings.FontColour, c.stored.value_or(defaults::FontColour));
  const std::vector<std::string> warnings = FlagWarnings(options);
  EXPECT_EQ(warnings.size(), c.stored ? 0u : 1u);
  if (!warnings.empty()) {
    EXPECT_NE(warnings[0].find("\"" + c.typed + "\""), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HackColourTable,
    testing::Values(ColourCase{"#FFBF00", 0x0000BFFF}, ColourCase{"#ffbf00", 0x0000BFFF},
                    ColourCase{"#F00", 0x000000FF}, ColourCase{"#0af", 0x00FFAA00},
                    ColourCase{"FF00FF", 0x00FF00FF}, ColourCase{"0080ff", 0x00FF8000},
                    // Six digits are always RRGGBB, as the field's caption says.
                    ColourCase{"123456", 0x00563412},
                    ColourCase{"red", 0x000000FF}, ColourCase{"Amber", 0x0000BFFF},
                    ColourCase{"WHITE", 0x00FFFFFF}, ColourCase{"blue", 0x00FF8000},
                    ColourCase{"green", 0x0000FF00},
                    // The stored 0x00BBGGRR form, as the dialog's list writes it, and decimal.
                    ColourCase{"0x0000BFFF", 0x0000BFFF}, ColourCase{"0xFF8000", 0x00FF8000},
                    ColourCase{"49151", 0x0000BFFF},
                    // No colour: a message, and green.
                    ColourCase{"#zzzzzz", std::nullopt}, ColourCase{"#FFBF0", std::nullopt},
                    ColourCase{"#FFBF000", std::nullopt}, ColourCase{"FFF", std::nullopt},
                    ColourCase{"purple", std::nullopt}, ColourCase{"", std::nullopt},
                    ColourCase{"0x01000000", std::nullopt}, ColourCase{"-1", std::nullopt},
                    ColourCase{"#", std::nullopt}));

// Text values as xscreensaver's daemon hands them over after its settings file wrapped the
// command line: the break inside the quoted value is back as blanks and tabs.
struct TextCase {
  std::string name;
  std::string given;
  std::string taken;
};

class HackTextTable : public testing::TestWithParam<TextCase> {};

TEST_P(HackTextTable, WrappingIsUndone) {
  const TextCase& c = GetParam();
  HackOptions options;
  options.Values = {{c.name, c.given}};
  MemoryRegistry registry;
  std::string error;
  ASSERT_TRUE(BuildSettingsStore(options, registry, error));
  Taken wrapped;
  MemoryRegistryKey key(registry);
  ReadEngineSettings(key, wrapped);
  EXPECT_EQ(c.name == "FontName" ? wrapped.settings.FontName : wrapped.settings.CustomText, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HackTextTable,
    testing::Values(
        TextCase{"FontName", "Noto     \t\t\t\t  Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        TextCase{"FontName", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        TextCase{"FontName", "Lucida   Console", "Lucida Console"},
        TextCase{"FontName", " \tCourier New\t ", "Courier New"},
        TextCase{"CustomText", "ZENTHA 0123456789   \t\t\t\t  ABCDEFGHIJKLMNOP",
                 "ZENTHA 0123456789ABCDEFGHIJKLMNOP"},
        TextCase{"CustomText", "ZENTHA 0123456789 ABCDEFGHIJKLMNOP",
                 "ZENTHA 0123456789 ABCDEFGHIJKLMNOP"},
        TextCase{"CustomText", "A\tB", "AB"}, TextCase{"CustomText", "A  B", "AB"},
        TextCase{"CustomText", " NEO ", " NEO "},
        // Only blanks: nothing, which the engines read as the default.
        TextCase{"CustomText", "\t\t  ", "ZENTHA"}));

TEST(HackFlags, IgnoreTheseSettingsGivesTheBuiltInLook) {
  // The settings dialog's "ignore these settings" with a colour and katakana still chosen, over a
  // store that has them too.
  const Taken builtIn = Take("-density 9 -font-colour 0x0000BFFF -text-a8 1 -first-use 1",
                             Fixtures + "/katakana.reg");
  EXPECT_TRUE(builtIn.settings.FirstUse);
  EXPECT_EQ(builtIn.settings.FontColour, defaults::FontColour);
  EXPECT_FALSE(builtIn.settings.Katakana);
  // Unticked, the same flags count.
  const Taken chosen = Take("-density 9 -font-colour 0x0000BFFF -text-a8 1 -first-use 0");
  EXPECT_EQ(chosen.settings.FontColour, 0x0000BFFFu);
  EXPECT_TRUE(chosen.settings.Katakana);
  EXPECT_EQ(chosen.settings.Density, 9);
}

TEST(HackFlags, VersionIsTakenAlone) {
  EXPECT_TRUE(ParseHackFlags({"--version"}).Version);
  EXPECT_TRUE(ParseHackFlags({"-root", "-version"}).Version);
  EXPECT_FALSE(ParseHackFlags({"-root"}).Version);
}

TEST(HackFlags, UnreadableSettingsFileIsRefusedWithItsLine) {
  const std::string bad = testing::TempDir() + "hack-bad.reg";
  {
    std::ofstream out(bad);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n\"Density\"=dword:7\n"
           "\"Speed\"=hex:1g\n";
  }
  for (const auto& [file, expected] : std::vector<std::pair<std::string, std::string>>{
           {bad, "line 5"}, {bad + ".missing", "cannot open"}}) {
    HackOptions options;
    options.SettingsFile = file;
    options.Values = {{"Density", "3"}};
    MemoryRegistry registry;
    std::string error;
    EXPECT_FALSE(BuildSettingsStore(options, registry, error)) << file;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_NE(error.find(file), std::string::npos) << error;
  }
  std::remove(bad.c_str());
}

}  // namespace
}  // namespace drellow
