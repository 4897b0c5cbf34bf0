#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry_key.h"

namespace drellow {

// What the dialog's reader, defaults and writer need of the dialog's controls, which are named as
// in the form description. The dialog window implements it; tests use a double.
class ConfigView {
 public:
  virtual ~ConfigView() = default;

  // Setting a track bar's position limits it to the bar's range, as the control itself does.
  virtual void SetPosition(std::string_view trackBar, int position) = 0;
  virtual int Position(std::string_view trackBar) = 0;
  virtual void SetChecked(std::string_view checkBox, bool on) = 0;
  virtual bool Checked(std::string_view checkBox) = 0;
  virtual void SetText(std::string_view edit, const std::string& text) = 0;
  virtual std::string Text(std::string_view edit) = 0;
  // Selects the first font-list entry equal to the name ignoring case, or no entry if none is.
  virtual void SelectFont(const std::string& name) = 0;
  // The selected entry as the list writes it; empty when no entry is selected.
  virtual std::string SelectedFont() = 0;
  virtual void SetSizeLabel(const std::string& caption) = 0;
  // The chosen colour (0x00BBGGRR): the colour list shows its name, or "Other" for a colour without
  // one, and the swatch shows its shades.
  virtual void SetColour(std::uint32_t colour) = 0;
  virtual std::uint32_t Colour() = 0;
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;
};

// The size label's caption for a position of the size bar: the cell's side in pixels.
std::string SizeCaption(int position);
// Shows the size bar's cell size in the size label.
void TrackBarSizeChange(ConfigView& view);
// Enables the custom-text controls when CheckBoxA7 is on, disables them when it is off.
void UpdateCustomControls(ConfigView& view);

// Loads the store into the controls when the dialog opens: the dialog's defaults if the key cannot
// be opened; otherwise FirstUse and then each value in order, bounded, stopping silently at the
// first that cannot be read, then the values beyond the 23 as the saver reads them (whatever
// FirstUse says; one missing or out of range shows its default). The key is closed on every path.
// Returns the first-use flag.
bool ReadDialogSettings(RegistryKey& store, ConfigView& view);
// The dialog's defaults, for a store that cannot be opened.
void ApplyDialogDefaults(ConfigView& view);
// OK: opens or creates the key, writes FirstUse false and then every value from its control in
// order, then the values beyond the 23 in their order, and closes the key however that ended.
// Returns the name of the value whose write failed; nothing when every write succeeded or the key
// could be neither opened nor created.
std::optional<std::string> WriteDialogSettings(RegistryKey& store, ConfigView& view);

}  // namespace drellow
