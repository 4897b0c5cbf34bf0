// The dialog's store reader and writer: from any store, after any changes to the controls, what OK
// writes is what the dialog showed. The dialog opened again shows the same, and an engine reads
// the same settings from it. A write that fails stops there, with the earlier values written.
// Input: the store (ReadStore), one byte naming a value whose write fails (1 to 23; any other
// number: none; 24 to 26: the values beyond the 23), then changes to the controls until the input
// ends.
#include <optional>
#include <string>
#include <vector>

#include "common/fake_config_view.h"
#include "config/dialog_store.h"
#include "config/engine_reader.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "fuzz_support.h"

namespace drellow {
namespace {

using test::FakeConfigView;

FakeConfigView MakeView() {
  return FakeConfigView([](const std::string& what) { fuzz::Fail(what); });
}

std::string_view ControlOf(std::string_view storeValue) {
  return FormControlFor(storeValue)->name;
}

// What the controls that OK writes show: every track bar, the custom text, the font, every check
// box, in store order from Speed on; then the colour, the katakana box, the monitor buttons and
// the glow's bar.
struct Shown {
  std::vector<int> positions;
  std::string customText;
  std::string font;
  std::vector<bool> checks;
  std::uint32_t colour = 0;
  bool katakana = false;
  bool mainOnly = false;
  int glow = 0;
  bool clock = false;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(FakeConfigView& view) {
  Shown shown;
  for (std::size_t i = 1; i <= 9; ++i)
    shown.positions.push_back(view.Position(ControlOf(StoreValueNames[i])));
  shown.customText = view.Text("TextCustom");
  shown.font = view.SelectedFont();
  for (std::size_t i = 12; i < StoreValueNames.size(); ++i) {
    shown.checks.push_back(view.Checked(ControlOf(StoreValueNames[i])));
  }
  shown.colour = view.Colour();
  shown.katakana = view.Checked(ControlOf(KatakanaName));
  shown.mainOnly = view.Checked(ControlOf(MonitorsName));
  DRELLOW_FUZZ_CHECK(view.Checked("RadioEvery") != shown.mainOnly, "not one choice of monitors");
  shown.glow = view.Position(ControlOf(GlowName));
  shown.clock = view.Checked(ControlOf(ClockName));
  return shown;
}

std::string Describe(const Shown& shown) {
  std::string text = "bars";
  for (int p : shown.positions) text += " " + std::to_string(p);
  text += ", text \"" + shown.customText + "\", font \"" + shown.font + "\", boxes ";
  for (bool on : shown.checks) text += on ? '1' : '0';
  text += ", colour " + std::to_string(shown.colour) + ", katakana " +
          std::to_string(shown.katakana) + ", main only " + std::to_string(shown.mainOnly) +
          ", glow " + std::to_string(shown.glow) +
          ", clock " + std::to_string(shown.clock);
  return text;
}

// The user's changes, as the dialog's event handlers carry them out.
void ChangeControls(fuzz::Input& input, FakeConfigView& view) {
  while (!input.AtEnd()) {
    switch (input.Byte() % 9) {
      case 0: {
        const std::string_view bar = ControlOf(StoreValueNames[1 + input.Byte() % 9]);
        view.SetPosition(bar, static_cast<std::int8_t>(input.Byte()));
        if (bar == ControlOf("CellSize")) TrackBarSizeChange(view);
        break;
      }
      case 1: {
        const std::string_view box = ControlOf(StoreValueNames[12 + input.Byte() % 11]);
        view.SetChecked(box, (input.Byte() & 1) != 0);
        if (box == ControlOf("TextA7")) UpdateCustomControls(view);
        break;
      }
      case 2: {
        std::string text = input.ShortText();
        std::erase(text, '\0');  // an edit control holds no zero character
        view.SetText("TextCustom", text);
        break;
      }
      case 3:
        view.SelectFont(input.ShortText());
        break;
      case 4:
        // The list and the picker give colours of three bytes.
        view.SetColour(input.Number(3));
        break;
      case 5:
        view.SetChecked(ControlOf(KatakanaName), (input.Byte() & 1) != 0);
        break;
      case 6:
        view.SetPosition(ControlOf(GlowName), static_cast<std::int8_t>(input.Byte()));
        break;
      case 7:
        view.SetChecked(ControlOf(ClockName), (input.Byte() & 1) != 0);
        break;
      default: {
        // The buttons of one group: checking one unchecks the other.
        const bool mainOnly = (input.Byte() & 1) != 0;
        view.SetChecked("RadioEvery", !mainOnly);
        view.SetChecked(ControlOf(MonitorsName), mainOnly);
        break;
      }
    }
  }
}

// An engine's reader target that keeps what it is given.
class ReadSettings : public EngineSettingsTarget {
 public:
  EngineSettings& Settings() override { return settings; }
  void SetFrameDelay(int milliseconds) override { frameDelay = milliseconds; }
  void SetFontName(const std::string& name) override { settings.FontName = name; }
  void SetFontBold(bool bold) override { settings.FontBold = bold; }
  void SetMirror(bool mirror) override { settings.Mirror = mirror; }

  EngineSettings settings;
  int frameDelay = 100;
};

void CheckEngineReadsWhatWasShown(MemoryRegistry& registry, const Shown& shown) {
  MemoryRegistryKey key(registry);
  ReadSettings engine;
  engine.settings.FirstUse = true;
  ReadEngineSettings(key, engine);
  const EngineSettings& s = engine.settings;
  const std::vector<int>& p = shown.positions;
  const bool same =
      !s.FirstUse && engine.frameDelay == PaceTable[static_cast<std::size_t>(p[0])] &&
      s.Tracers == p[1] && s.Erasers == p[2] && s.Density == p[3] && s.Scrolling == p[4] &&
      s.Shocks == p[5] && s.CustomSubtle == p[6] && s.CustomOften == p[7] &&
      s.CellSize == CellSizePixels(p[8]) &&
      s.CustomText == (shown.customText.empty() ? defaults::CustomText : shown.customText) &&
      s.FontName == (shown.font.empty() ? defaults::FontName : shown.font) &&
      std::vector<bool>{s.FontBold, s.Mirror, s.FontFlash, s.TextA1, s.TextA2, s.TextA3,
                        s.TextA4,   s.TextA5, s.TextA6,    s.TextA7, s.Idle} == shown.checks &&
      s.FontColour == shown.colour && s.Katakana == shown.katakana &&
      (s.Monitors == MonitorChoice::PrimaryOnly) == shown.mainOnly &&
      static_cast<int>(s.Glow) == shown.glow && s.Clock == shown.clock;
  DRELLOW_FUZZ_CHECK(same, "the engine reads other settings than the dialog showed");
}

}  // namespace
}  // namespace drellow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drellow;
  fuzz::Input input(data, size);
  MemoryRegistry registry;
  fuzz::ReadStore(input, registry);
  std::vector<std::string> order(StoreValueNames.begin(), StoreValueNames.end());
  order.insert(order.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  const std::size_t failing = input.Byte();
  const bool writeFails = failing >= 1 && failing <= order.size();
  if (writeFails) registry.FailWriteOf(order[failing - 1]);

  MemoryRegistryKey key(registry);
  FakeConfigView view = MakeView();
  ReadDialogSettings(key, view);
  ChangeControls(input, view);
  const Shown shown = ShownBy(view);
  const MemoryRegistry before = registry;

  const std::optional<std::string> failed = WriteDialogSettings(key, view);
  DRELLOW_FUZZ_CHECK(registry.OpenKeyCount() == 0, "OK left the store open");
  if (writeFails) {
    const std::string name = order[failing - 1];
    DRELLOW_FUZZ_CHECK(failed == name, "the failed write of " + name + " is not reported");
    const std::vector<std::string> expected(order.begin(), order.begin() + (failing - 1));
    DRELLOW_FUZZ_CHECK(registry.WriteLog() == expected, "writes went on after " + name + " failed");
    for (std::size_t i = failing - 1; i < order.size(); ++i) {
      const std::string& later = order[i];
      DRELLOW_FUZZ_CHECK(registry.Find(std::string(StoreKeyPath), later) ==
                             before.Find(std::string(StoreKeyPath), later),
                         later + " changed after an earlier write failed");
    }
    return 0;
  }
  DRELLOW_FUZZ_CHECK(!failed, "a write failed: " + failed.value_or(""));

  // Read back as shown, but for the readers' own rule: an empty text or font name stands for
  // the default (which the font list holds).
  Shown expected = shown;
  if (expected.customText.empty()) expected.customText = defaults::CustomText;
  if (expected.font.empty()) expected.font = defaults::FontName;
  FakeConfigView reopened = MakeView();
  DRELLOW_FUZZ_CHECK(!ReadDialogSettings(key, reopened), "OK left a first-use store");
  DRELLOW_FUZZ_CHECK(ShownBy(reopened) == expected, "the dialog opened again shows " +
                                                        Describe(ShownBy(reopened)) +
                                                        " where it showed " + Describe(shown));
  DRELLOW_FUZZ_CHECK(reopened.sizeLabel == SizeCaption(shown.positions[8]),
                     "size label " + reopened.sizeLabel);
  DRELLOW_FUZZ_CHECK(reopened.CustomControlsEnabled() == shown.checks[9],
                     "the custom-text controls do not follow TextA7");
  CheckEngineReadsWhatWasShown(registry, shown);
  return 0;
}
