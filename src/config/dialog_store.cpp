#include "config/dialog_store.h"

#include <algorithm>
#include <array>

#include "config/config_form.h"
#include "config/engine_reader.h"
#include "config/settings_store.h"

namespace drellow {

namespace {

// The control that shows a stored value, by the form description.
std::string_view ControlOf(std::string_view storeValue) {
  const ControlRow* control = FormControlFor(storeValue);
  return control ? control->name : std::string_view();
}

std::string Name(std::size_t index) {
  return std::string(StoreValueNames[index]);
}

// The dialog reader's bounds for the integers, in store order from Speed to CellSize. They are
// wider than some track bars; the bar's own range has the last word.
struct Bound {
  int high;
  int negative;
};
constexpr std::array<Bound, 9> IntegerBounds = {{
    {5, 0},  // Speed
    {5, 0},  // Tracers
    {5, 0},  // Erasers
    {9, 0},  // Density
    {9, 0},  // Scrolling
    {9, 0},  // Shocks
    {9, 9},  // CustomSubtle
    {9, 3},  // CustomOften
    {9, 0},  // CellSize
}};

// Reads the values after FirstUse into the controls; stops at the first that cannot be read.
void ReadStoredValues(RegistryKey& store, ConfigView& view, bool firstUse) {
  std::size_t next = 1;
  for (const Bound& bound : IntegerBounds) {
    const std::string name = Name(next++);
    const auto value = store.ReadInteger(name);
    if (!value) return;
    view.SetPosition(ControlOf(name), *value < 0 ? bound.negative : std::min(*value, bound.high));
  }
  TrackBarSizeChange(view);

  const auto customText = store.ReadText(Name(next++));
  if (!customText) return;
  view.SetText(ControlOf("CustomText"),
               customText->empty() ? std::string(defaults::CustomText) : *customText);
  const auto fontName = store.ReadText(Name(next++));
  if (!fontName) return;
  view.SelectFont(fontName->empty() ? std::string(defaults::FontName) : *fontName);

  // A first-use store shows these overrides instead of what it holds; each value is still read,
  // so a missing one ends the reading all the same.
  constexpr std::array<bool, 11> FirstUseOverrides = {
      true,  true, true,                        // FontBold, FontMirror, FontFlash
      true,  true, false, false, false, false,  // TextA1 .. TextA6
      false,                                    // TextA7
      false};                                   // Idle
  for (const bool shownOnFirstUse : FirstUseOverrides) {
    const std::string name = Name(next++);
    const auto value = store.ReadBool(name);
    if (!value) return;
    view.SetChecked(ControlOf(name), firstUse ? shownOnFirstUse : *value);
    if (name == "TextA7") UpdateCustomControls(view);
  }
}

// The values beyond the 23 into their controls; the two monitor buttons show one choice.
void ShowExtraValues(ConfigView& view, const EngineSettings& settings) {
  view.SetColour(settings.FontColour);
  view.SetChecked(ControlOf(KatakanaName), settings.Katakana);
  const bool mainOnly = settings.Monitors == MonitorChoice::PrimaryOnly;
  view.SetChecked("RadioEvery", !mainOnly);
  view.SetChecked(ControlOf(MonitorsName), mainOnly);
  view.SetPosition(ControlOf(GlowName), static_cast<int>(settings.Glow));
  view.SetChecked(ControlOf(ClockName), settings.Clock);
}

std::optional<std::string> WriteExtraValues(RegistryKey& store, ConfigView& view) {
  const std::uint32_t colour = view.Colour() & 0x00FFFFFFu;
  if (!store.WriteInteger(std::string(FontColourName), static_cast<std::int32_t>(colour))) {
    return std::string(FontColourName);
  }
  if (!store.WriteBool(std::string(KatakanaName), view.Checked(ControlOf(KatakanaName)))) {
    return std::string(KatakanaName);
  }
  const bool mainOnly = view.Checked(ControlOf(MonitorsName));
  if (!store.WriteInteger(
          std::string(MonitorsName),
          static_cast<int>(mainOnly ? MonitorChoice::PrimaryOnly : MonitorChoice::Every))) {
    return std::string(MonitorsName);
  }
  if (!store.WriteInteger(std::string(GlowName), view.Position(ControlOf(GlowName)))) {
    return std::string(GlowName);
  }
  if (!store.WriteInteger(std::string(ClockName), view.Checked(ControlOf(ClockName)) ? 1 : 0)) {
    return std::string(ClockName);
  }
  return std::nullopt;
}

std::optional<std::string> WriteValues(RegistryKey& store, ConfigView& view) {
  if (!store.WriteBool(Name(0), false)) return Name(0);
  for (std::size_t index = 1; index < StoreValueNames.size(); ++index) {
    const std::string name = Name(index);
    const ControlRow* control = FormControlFor(name);
    bool written = false;
    switch (control->kind) {
      case ControlKind::TrackBar:
        written = store.WriteInteger(name, view.Position(control->name));
        break;
      case ControlKind::Edit:
        written = store.WriteText(name, view.Text(control->name));
        break;
      case ControlKind::ComboBox:
        written = store.WriteText(name, view.SelectedFont());
        break;
      case ControlKind::CheckBox:
        written = store.WriteBool(name, view.Checked(control->name));
        break;
      default:
        break;
    }
    if (!written) return name;
  }
  return WriteExtraValues(store, view);
}

}  // namespace

std::string SizeCaption(int position) {
  return std::to_string(CellSizePixels(position));
}

void TrackBarSizeChange(ConfigView& view) {
  view.SetSizeLabel(SizeCaption(view.Position(ControlOf("CellSize"))));
}

void UpdateCustomControls(ConfigView& view) {
  const bool on = view.Checked(ControlOf("TextA7"));
  for (std::string_view control :
       {"TextCustom", "TrackBarOften", "TrackBarSubtle", "Label4", "Label5", "Label18", "Label6"}) {
    view.SetEnabled(control, on);
  }
}

bool ReadDialogSettings(RegistryKey& store, ConfigView& view) {
  if (!store.OpenExisting(std::string(StoreKeyPath))) {
    ApplyDialogDefaults(view);
    return false;
  }
  bool firstUse = false;
  if (const auto stored = store.ReadBool(Name(0))) {
    firstUse = *stored;
    ReadStoredValues(store, view, firstUse);
  }
  EngineSettings extra;
  ReadExtraSettings(store, extra);
  ShowExtraValues(view, extra);
  store.Close();
  return firstUse;
}

void ApplyDialogDefaults(ConfigView& view) {
  view.SetPosition(ControlOf("Speed"), defaults::Speed);
  view.SetPosition(ControlOf("Tracers"), defaults::Tracers);
  view.SetPosition(ControlOf("Erasers"), defaults::Erasers);
  view.SetPosition(ControlOf("Density"), defaults::Density);
  view.SetPosition(ControlOf("Scrolling"), defaults::Scrolling);
  view.SetPosition(ControlOf("Shocks"), defaults::Shocks);
  view.SetPosition(ControlOf("CustomOften"), defaults::CustomOften);
  view.SetPosition(ControlOf("CustomSubtle"), defaults::CustomSubtle);
  for (std::size_t i = 0; i < defaults::TextA.size(); ++i) {
    view.SetChecked(ControlOf("TextA" + std::to_string(i + 1)), defaults::TextA[i]);
  }
  UpdateCustomControls(view);
  view.SelectFont(std::string(defaults::FontName));
  view.SetPosition(ControlOf("CellSize"), defaults::CellSizeIndex);
  TrackBarSizeChange(view);
  view.SetChecked(ControlOf("FontBold"), defaults::FontBold);
  view.SetChecked(ControlOf("FontMirror"), defaults::FontMirror);
  view.SetChecked(ControlOf("FontFlash"), defaults::FontFlash);
  view.SetChecked(ControlOf("Idle"), defaults::Idle);
  ShowExtraValues(view, EngineSettings{});
}

std::optional<std::string> WriteDialogSettings(RegistryKey& store, ConfigView& view) {
  std::optional<std::string> failed;
  if (store.OpenOrCreate(std::string(StoreKeyPath))) failed = WriteValues(store, view);
  store.Close();
  return failed;
}

}  // namespace drellow
