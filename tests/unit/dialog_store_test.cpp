#include "config/dialog_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/fake_config_view.h"
#include "config/config_form.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"

namespace drellow {
namespace {

const std::string kStore(StoreKeyPath);

// A failure of the test when the code under test names a control that is not there.
class FakeView : public test::FakeConfigView {
 public:
  FakeView() : FakeConfigView([](const std::string& what) { ADD_FAILURE() << what; }) {}
};

RegistryValue Dword(std::int32_t value) {
  RegistryValue stored{value_type::Dword, std::vector<std::uint8_t>(4)};
  std::memcpy(stored.data.data(), &value, 4);
  return stored;
}
RegistryValue Sz(const std::string& text) {
  RegistryValue stored{value_type::Sz, std::vector<std::uint8_t>(text.begin(), text.end())};
  stored.data.push_back(0);
  return stored;
}

MemoryRegistry Fixture(const std::string& file) {
  MemoryRegistry registry;
  EXPECT_TRUE(registry.LoadRegFile(std::string(DRELLOW_FIXTURES) + "/" + file)) << file;
  return registry;
}

// The positions of every track bar, by stored value name.
std::map<std::string, int> Positions(FakeView& view) {
  std::map<std::string, int> positions;
  for (std::size_t i = 1; i <= 9; ++i) {
    const std::string name(StoreValueNames[i]);
    positions[name] = view.Position(FormControlFor(name)->name);
  }
  return positions;
}

struct Shown {
  std::map<std::string, int> positions;
  std::string sizeLabel;
  std::string customText;
  std::string font;
  std::vector<bool> checks;  // FontBold, FontMirror, FontFlash, TextA1 .. TextA7, Idle
  bool customEnabled;
};

Shown Show(FakeView& view) {
  Shown shown{Positions(view),
              view.sizeLabel,
              view.Text("TextCustom"),
              view.SelectedFont(),
              {},
              view.CustomControlsEnabled()};
  for (std::size_t i = 12; i < StoreValueNames.size(); ++i) {
    shown.checks.push_back(view.Checked(FormControlFor(StoreValueNames[i])->name));
  }
  return shown;
}

void ExpectShown(FakeView& view, const Shown& expected) {
  const Shown shown = Show(view);
  EXPECT_EQ(shown.positions, expected.positions);
  EXPECT_EQ(shown.sizeLabel, expected.sizeLabel);
  EXPECT_EQ(shown.customText, expected.customText);
  EXPECT_EQ(shown.font, expected.font);
  EXPECT_EQ(shown.checks, expected.checks);
  EXPECT_EQ(shown.customEnabled, expected.customEnabled);
}

const std::vector<bool> kAllOff(11, false);

// Every control as the form lays it out.
Shown AsLaidOut() {
  return {{{"Speed", 0},
           {"Tracers", 0},
           {"Erasers", 0},
           {"Density", 0},
           {"Scrolling", 0},
           {"Shocks", 0},
           {"CustomSubtle", 0},
           {"CustomOften", 0},
           {"CellSize", 3}},
          "00",
          "ZENTHA",
          "",
          kAllOff,
          true};
}

// What configured.reg holds, shown.
Shown Configured() {
  return {{{"Speed", 2},
           {"Tracers", 3},
           {"Erasers", 1},
           {"Density", 7},
           {"Scrolling", 3},
           {"Shocks", 4},
           {"CustomSubtle", 5},
           {"CustomOften", 6},
           {"CellSize", 2}},
          "16",
          "MATRIX",
          "Arial",
          {false, false, true, true, false, true, false, false, false, true, false},
          true};
}

TEST(DialogReader, WithoutAKeyShowsTheDialogDefaults) {
  MemoryRegistry registry = Fixture("no-key.reg");
  MemoryRegistryKey key(registry);
  FakeView view;
  EXPECT_FALSE(ReadDialogSettings(key, view));

  ExpectShown(view, {{{"Speed", 1},
                      {"Tracers", 2},
                      {"Erasers", 2},
                      {"Density", 4},
                      {"Scrolling", 2},
                      {"Shocks", 2},
                      {"CustomSubtle", 9},
                      {"CustomOften", 3},
                      {"CellSize", 3}},
                     "24",
                     "ZENTHA",
                     "Courier New",
                     {true, true, true, true, true, false, false, false, false, false, true},
                     false});
  // The form already has the size bar at 3, so only the order shows the label was refreshed.
  EXPECT_GT(view.Logged("size label"), view.Logged("position TrackBarSize"));
  EXPECT_GT(view.Logged("enable TextCustom"), view.Logged("check CheckBoxA7"));
  EXPECT_EQ(view.Logged("text TextCustom"), -1) << "the edit keeps the form's text";
  EXPECT_FALSE(registry.KeyExists(kStore));
  EXPECT_EQ(registry.OpenKeyCount(), 0);
}

TEST(DialogReader, StopsSilentlyAtTheFirstValueItCannotRead) {
  struct Case {
    const char* what;
    std::string fixture;
    std::function<void(MemoryRegistry&)> change;
    Shown expected;
  };
  Shown laidOut = AsLaidOut();
  Shown beforeCellSize = laidOut;
  beforeCellSize.positions = {{"Speed", 2},        {"Tracers", 3},     {"Erasers", 1},
                              {"Density", 7},      {"Scrolling", 3},   {"Shocks", 4},
                              {"CustomSubtle", 5}, {"CustomOften", 6}, {"CellSize", 3}};
  Shown atCustomText = beforeCellSize;
  atCustomText.positions["CellSize"] = 2;
  atCustomText.sizeLabel = "16";
  Shown atFontFlash = Configured();
  atFontFlash.checks = kAllOff;
  Shown firstUseAtFontFlash = atFontFlash;
  firstUseAtFontFlash.positions = {{"Speed", 0},        {"Tracers", 4},     {"Erasers", 5},
                                   {"Density", 8},      {"Scrolling", 4},   {"Shocks", 1},
                                   {"CustomSubtle", 2}, {"CustomOften", 7}, {"CellSize", 5}};
  firstUseAtFontFlash.sizeLabel = "48";
  firstUseAtFontFlash.customText = "HELLO";
  firstUseAtFontFlash.checks[0] = firstUseAtFontFlash.checks[1] = true;  // the overrides
  // TextA7 off and Idle on, then Idle missing: the custom controls follow TextA7, Idle stays off.
  Shown atIdle = Configured();
  atIdle.checks[9] = false;
  atIdle.customEnabled = false;
  auto remove = [](const char* name) {
    return [name](MemoryRegistry& registry) { registry.DeleteValue(kStore, name); };
  };

  const std::vector<Case> cases = {
      {"a key without values", "empty-key.reg", nullptr, laidOut},
      {"Speed stored as text", "speed-string.reg", nullptr, laidOut},
      {"Tracers stored as a QWORD", "qword-value.reg", nullptr,
       [&] {
         Shown s = laidOut;
         s.positions["Speed"] = 2;
         return s;
       }()},
      {"values ending before CellSize", "ends-before-cellsize.reg", nullptr, beforeCellSize},
      {"CustomText stored as a DWORD", "custom-text-dword.reg", nullptr, atCustomText},
      {"FontFlash missing", "configured.reg", remove("FontFlash"), atFontFlash},
      {"FontFlash missing in a first-use store", "first-use.reg", remove("FontFlash"),
       firstUseAtFontFlash},
      {"Idle missing", "configured.reg",
       [](MemoryRegistry& registry) {
         registry.SetValue(kStore, "TextA7", Dword(0));
         registry.DeleteValue(kStore, "Idle");
       },
       atIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRegistry registry = Fixture(c.fixture);
    if (c.change) c.change(registry);
    MemoryRegistryKey key(registry);
    FakeView view;
    ReadDialogSettings(key, view);
    ExpectShown(view, c.expected);
    EXPECT_EQ(registry.OpenKeyCount(), 0) << "the store is closed";
    EXPECT_TRUE(registry.WriteLog().empty());
  }
}

TEST(DialogReader, AFirstUseStoreShowsItsValuesWithTheCheckBoxOverrides) {
  MemoryRegistry registry = Fixture("first-use.reg");
  MemoryRegistryKey key(registry);
  FakeView view;
  EXPECT_TRUE(ReadDialogSettings(key, view));
  ExpectShown(view, {{{"Speed", 0},
                      {"Tracers", 4},
                      {"Erasers", 5},
                      {"Density", 8},
                      {"Scrolling", 4},
                      {"Shocks", 1},
                      {"CustomSubtle", 2},
                      {"CustomOften", 7},
                      {"CellSize", 5}},
                     "48",
                     "HELLO",
                     "Arial",
                     {true, true, true, true, true, false, false, false, false, false, false},
                     false});

  // OK stores it as configured, with what is shown.
  ASSERT_EQ(WriteDialogSettings(key, view), std::nullopt);
  EXPECT_EQ(registry.Find(kStore, "FirstUse"), Dword(0));
  EXPECT_EQ(registry.Find(kStore, "TextA7"), Dword(0));
  EXPECT_EQ(registry.Find(kStore, "FontBold"), Dword(1));
  EXPECT_EQ(registry.Find(kStore, "Idle"), Dword(0));
  EXPECT_EQ(registry.Find(kStore, "CellSize"), Dword(5));
}

TEST(DialogReader, AConfiguredStoreIsShownAsStoredAndWrittenBackUnchanged) {
  const MemoryRegistry original = Fixture("configured.reg");
  MemoryRegistry registry = original;
  MemoryRegistryKey key(registry);
  FakeView view;
  EXPECT_FALSE(ReadDialogSettings(key, view));
  ExpectShown(view, Configured());
  EXPECT_GT(view.Logged("enable TextCustom"), view.Logged("check CheckBoxA7"));
  EXPECT_LT(view.Logged("enable TextCustom"), view.Logged("check CheckBoxProcIdle"));

  ASSERT_EQ(WriteDialogSettings(key, view), std::nullopt);
  for (std::string_view name : StoreValueNames) {
    EXPECT_EQ(registry.Find(kStore, std::string(name)), original.Find(kStore, std::string(name)))
        << name;
  }
}

// The .reg file docs/deploying.md gives administrators: the dialog shows it as that page says, and OK
// on that dialog writes every value back unchanged, so a user who opens it loses nothing.
TEST(DialogReader, TheDeploymentExampleIsShownAsItsPageSaysAndWrittenBackUnchanged) {
  const MemoryRegistry original = Fixture("deploy-example.reg");
  MemoryRegistry registry = original;
  MemoryRegistryKey key(registry);
  FakeView view;
  view.fonts = {"Arial", "Courier New", "Lucida Console", "Times New Roman"};
  EXPECT_FALSE(ReadDialogSettings(key, view));
  ExpectShown(view, {{{"Speed", 1},
                      {"Tracers", 3},
                      {"Erasers", 2},
                      {"Density", 6},
                      {"Scrolling", 2},
                      {"Shocks", 1},
                      {"CustomSubtle", 3},
                      {"CustomOften", 6},
                      {"CellSize", 4}},
                     "36",
                     "CONTOSO",
                     "Lucida Console",
                     {true, false, true, true, true, false, false, false, false, true, true},
                     true});
  EXPECT_EQ(view.Colour(), 0x00BFFFu);
  EXPECT_FALSE(view.Checked("CheckBoxA8"));
  EXPECT_TRUE(view.Checked("RadioMain"));

  ASSERT_EQ(WriteDialogSettings(key, view), std::nullopt);
  std::vector<std::string_view> names(StoreValueNames.begin(), StoreValueNames.end());
  names.insert(names.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  for (std::string_view name : names) {
    EXPECT_EQ(registry.Find(kStore, std::string(name)), original.Find(kStore, std::string(name)))
        << name;
  }
}

TEST(DialogReader, OutOfRangeIntegersAreShownWithinTheirBarAndWrittenBackSo) {
  struct Case {
    std::string name;
    std::int32_t stored;
    int shown;
  };
  const Case cases[] = {
      {"Speed", 7, 3},         {"Speed", -1, 0},        {"Tracers", -1, 0},
      {"Tracers", 6, 5},       {"Erasers", 9, 5},       {"Density", 12, 9},
      {"Density", -3, 0},      {"Scrolling", 9, 5},     {"Shocks", 7, 5},
      {"CustomSubtle", -1, 9}, {"CustomSubtle", 10, 9}, {"CustomOften", -1, 3},
      {"CustomOften", -7, 3},  {"CustomOften", 10, 9},  {"CellSize", 9, 7},
      {"CellSize", -5, 0},     {"CellSize", 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " stored as " + std::to_string(c.stored));
    MemoryRegistry registry = Fixture("configured.reg");
    registry.SetValue(kStore, c.name, Dword(c.stored));
    MemoryRegistryKey key(registry);
    FakeView view;
    ReadDialogSettings(key, view);
    EXPECT_EQ(Positions(view)[c.name], c.shown);
    if (c.name == "CellSize") {
      EXPECT_EQ(view.sizeLabel, std::to_string(CellSizeTable[static_cast<std::size_t>(c.shown)]));
    }
    ASSERT_EQ(WriteDialogSettings(key, view), std::nullopt);
    EXPECT_EQ(registry.Find(kStore, c.name), Dword(c.shown));
  }
}

TEST(DialogReader, SelectsTheFontIgnoringCaseAndWritesTheListsSpelling) {
  struct Case {
    const char* stored;
    const char* selected;  // and written back
  };
  const Case cases[] = {
      {"Arial", "Arial"},
      {"tIMES nEW rOMAN", "Times New Roman"},
      {"COURIER NEW", "Courier New"},
      {"", "Courier New"},
      {"Wingdings Deluxe", ""},
      {"Arial ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
    MemoryRegistry registry = Fixture("configured.reg");
    registry.SetValue(kStore, "FontName", Sz(c.stored));
    MemoryRegistryKey key(registry);
    FakeView view;
    ReadDialogSettings(key, view);
    EXPECT_EQ(view.SelectedFont(), c.selected);
    EXPECT_TRUE(view.checked["CheckBoxA3"]) << "the reading went on past the font";
    ASSERT_EQ(WriteDialogSettings(key, view), std::nullopt);
    EXPECT_EQ(registry.Find(kStore, "FontName"), Sz(c.selected));
  }
}

TEST(DialogReader, ShowsCustomTextAsTheReadersTakeIt) {
  struct Case {
    const char* fixture;
    const char* shown;
  };
  for (const Case& c : {Case{"empty-texts.reg", "ZENTHA"}, Case{"expand-text.reg", "%PATH%"},
                        Case{"embedded-zero.reg", "AB"}}) {
    SCOPED_TRACE(c.fixture);
    MemoryRegistry registry = Fixture(c.fixture);
    MemoryRegistryKey key(registry);
    FakeView view;
    ReadDialogSettings(key, view);
    EXPECT_EQ(view.Text("TextCustom"), c.shown);
  }
}

// The values beyond the 23 are shown as the saver reads them: whatever FirstUse says and wherever
// the 23 stopped, each on its own, a missing or out-of-range one as its default.
TEST(DialogReader, ShowsTheValuesBeyondThe23AsTheSaverReadsThem) {
  constexpr std::uint32_t Green = defaults::FontColour, Amber = 0x00BFFF;
  struct Case {
    const char* name;
    const char* fixture;
    std::map<std::string, RegistryValue> extra;
    std::uint32_t colour;
    bool katakana;
    bool mainOnly;
    int glow = 0;
  };
  const Case cases[] = {
      {"no key", "no-key.reg", {}, Green, false, false},
      {"a store of the 23 alone", "configured.reg", {}, Green, false, false},
      {"all set",
       "configured.reg",
       {{"FontColour", Dword(Amber)}, {"TextA8", Dword(1)}, {"Monitors", Dword(1)},
        {"Glow", Dword(2)}},
       Amber,
       true,
       true,
       2},
      {"on a first use",
       "first-use.reg",
       {{"FontColour", Dword(0xFF0000)}, {"TextA8", Dword(1)}, {"Monitors", Dword(1)},
        {"Glow", Dword(1)}},
       0xFF0000,
       true,
       true,
       1},
      {"after the 23 stopped early",
       "ends-before-cellsize.reg",
       {{"FontColour", Dword(0)}, {"Monitors", Dword(1)}},
       0,
       false,
       true},
      {"each out of range on its own",
       "configured.reg",
       {{"FontColour", Dword(0x01000000)}, {"TextA8", Dword(2)}, {"Monitors", Dword(1)},
        {"Glow", Dword(3)}},
       Green,
       false,
       true},
      {"the others out of range",
       "configured.reg",
       {{"FontColour", Dword(-1)}, {"TextA8", Dword(1)}, {"Monitors", Dword(-1)},
        {"Glow", Dword(-1)}},
       Green,
       true,
       false},
      {"not integers",
       "configured.reg",
       {{"FontColour", Sz("65280")}, {"TextA8", Sz("1")}, {"Monitors", Sz("1")},
        {"Glow", Sz("1")}},
       Green,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRegistry registry = Fixture(c.fixture);
    for (const auto& [name, value] : c.extra) registry.SetValue(kStore, name, value);
    MemoryRegistryKey key(registry);
    FakeView view;
    view.colour = 0x123456;
    ReadDialogSettings(key, view);
    EXPECT_EQ(view.Colour(), c.colour);
    EXPECT_EQ(view.Checked("CheckBoxA8"), c.katakana);
    EXPECT_EQ(view.Checked("RadioMain"), c.mainOnly);
    EXPECT_EQ(view.Checked("RadioEvery"), !c.mainOnly) << "one choice shown";
    EXPECT_EQ(view.Position("TrackBarGlow"), c.glow);
    EXPECT_EQ(registry.OpenKeyCount(), 0);
  }
}

// What OK writes, the next dialog shows: the three values go round unchanged.
TEST(DialogWriter, TheValuesBeyondThe23GoRoundUnchanged) {
  struct Case {
    std::uint32_t colour;
    bool katakana;
    bool mainOnly;
    int glow;
  };
  for (const Case& c : {Case{0x00FFFFFF, true, false, 0}, Case{0x00000000, false, true, 1},
                        Case{0x00123456, true, true, 2}}) {
    MemoryRegistry registry = Fixture("configured.reg");
    MemoryRegistryKey key(registry);
    FakeView first;
    ReadDialogSettings(key, first);
    first.SetColour(c.colour);
    first.SetChecked("CheckBoxA8", c.katakana);
    first.SetChecked("RadioEvery", !c.mainOnly);
    first.SetChecked("RadioMain", c.mainOnly);
    first.SetPosition("TrackBarGlow", c.glow);
    ASSERT_EQ(WriteDialogSettings(key, first), std::nullopt);

    FakeView second;
    ReadDialogSettings(key, second);
    EXPECT_EQ(second.Colour(), c.colour);
    EXPECT_EQ(second.Checked("CheckBoxA8"), c.katakana);
    EXPECT_EQ(second.Checked("RadioMain"), c.mainOnly);
    EXPECT_EQ(second.Checked("RadioEvery"), !c.mainOnly);
    EXPECT_EQ(second.Position("TrackBarGlow"), c.glow);
    ExpectShown(second, Configured());
  }
}

TEST(DialogWriter, WritesFirstUseFalseThenEveryValueInOrderFromTheControls) {
  MemoryRegistry registry = Fixture("no-key.reg");
  MemoryRegistryKey key(registry);
  FakeView view;
  ReadDialogSettings(key, view);
  view.SetPosition("TrackBarScroll", 4);
  view.SetChecked("CheckBoxA5", true);
  view.SetText("TextCustom", "NEO");

  view.SetColour(0x00BFFF);
  view.SetChecked("CheckBoxA8", true);
  view.SetChecked("RadioEvery", false);
  view.SetChecked("RadioMain", true);
  view.SetPosition("TrackBarGlow", 2);

  ASSERT_EQ(WriteDialogSettings(key, view), std::nullopt);
  std::vector<std::string> order(StoreValueNames.begin(), StoreValueNames.end());
  order.insert(order.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  EXPECT_EQ(registry.WriteLog(), order) << "the 23 as ever, then the others in their order";
  EXPECT_EQ(registry.ValueNames(kStore).size(), order.size());
  EXPECT_EQ(registry.OpenKeyCount(), 0);

  const std::map<std::string, RegistryValue> expected = {
      {"FirstUse", Dword(0)}, {"Speed", Dword(1)},        {"Tracers", Dword(2)},
      {"Erasers", Dword(2)},  {"Density", Dword(4)},      {"Scrolling", Dword(4)},
      {"Shocks", Dword(2)},   {"CustomSubtle", Dword(9)}, {"CustomOften", Dword(3)},
      {"CellSize", Dword(3)}, {"CustomText", Sz("NEO")},  {"FontName", Sz("Courier New")},
      {"FontBold", Dword(1)}, {"FontMirror", Dword(1)},   {"FontFlash", Dword(1)},
      {"TextA1", Dword(1)},   {"TextA2", Dword(1)},       {"TextA3", Dword(0)},
      {"TextA4", Dword(0)},   {"TextA5", Dword(1)},       {"TextA6", Dword(0)},
      {"TextA7", Dword(0)},   {"Idle", Dword(1)},         {"FontColour", Dword(0x00BFFF)},
      {"TextA8", Dword(1)},   {"Monitors", Dword(1)},       {"Glow", Dword(2)},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(registry.Find(kStore, name), value) << name;
}

TEST(DialogWriter, AFailedWriteStopsThereWithTheEarlierValuesStoredAndTheStoreClosed) {
  std::vector<std::string> order(StoreValueNames.begin(), StoreValueNames.end());
  order.insert(order.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  for (const std::string failing : {"FirstUse", "Density", "FontName", "Idle", "TextA8"}) {
    SCOPED_TRACE(failing);
    MemoryRegistry registry = Fixture("first-use.reg");
    registry.FailWriteOf(failing);
    MemoryRegistryKey key(registry);
    FakeView view;
    ReadDialogSettings(key, view);

    EXPECT_EQ(WriteDialogSettings(key, view), failing);
    const auto stop = std::find(order.begin(), order.end(), failing);
    EXPECT_TRUE(
        std::equal(registry.WriteLog().begin(), registry.WriteLog().end(), order.begin(), stop));
    EXPECT_EQ(registry.OpenKeyCount(), 0);
    // The first-use store's later values are still the old ones.
    EXPECT_EQ(registry.Find(kStore, "Idle"), Dword(failing == "TextA8" ? 0 : 1));
    EXPECT_EQ(registry.Find(kStore, "FirstUse"), Dword(failing == "FirstUse" ? 1 : 0));
  }
}

TEST(DialogWriter, AStoreThatCanBeNeitherOpenedNorCreatedGetsNothing) {
  MemoryRegistry registry = Fixture("no-key.reg");
  MemoryRegistryKey key(registry);
  FakeView view;
  ReadDialogSettings(key, view);
  registry.FailCreate = true;
  EXPECT_EQ(WriteDialogSettings(key, view), std::nullopt);
  EXPECT_FALSE(registry.KeyExists(kStore));
  EXPECT_TRUE(registry.WriteLog().empty());
  EXPECT_EQ(registry.OpenKeyCount(), 0);
}

TEST(DialogForm, EveryStoredValueHasOneControlAndTabPlacesAreDistinctPerParent) {
  std::vector<std::string_view> stored(StoreValueNames.begin() + 1, StoreValueNames.end());
  stored.insert(stored.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  for (std::string_view name : stored) {
    int bound = 0;
    for (const ControlRow& control : ConfigFormControls()) {
      bound += control.storeValue == name ? 1 : 0;
    }
    EXPECT_EQ(bound, 1) << name;
  }
  // Every control lies within its parent's client area.
  for (const ControlRow& control : ConfigFormControls()) {
    const ControlRow* parent = FindFormControl(control.parent);
    const int width = parent ? parent->width : ConfigForm.clientWidth;
    const int height = parent ? parent->height : ConfigForm.clientHeight;
    EXPECT_TRUE(control.parent.empty() || parent != nullptr) << control.name;
    EXPECT_LE(control.left + control.width, width) << control.name;
    EXPECT_LE(control.top + control.height, height) << control.name;
  }
  for (std::string_view parent :
       {"", "GroupBox1", "GroupBox2", "GroupBoxCustom", "GroupBox5", "GroupBoxLook"}) {
    const auto children = FormChildren(parent);
    int expectedTab = 0;
    for (const ControlRow* child : children) {
      if (child->tab < 0) break;
      EXPECT_EQ(child->tab, expectedTab++) << child->name;
    }
  }
}

}  // namespace
}  // namespace drellow
