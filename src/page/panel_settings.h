#pragma once

// The page's settings panel as the dialog's reader and writer see it, and the text the panel and
// the page's script pass each other: "Name=value" lines. Portable, so the round trip from a store
// to the panel's lines, to an exported .reg file and back is tested natively.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "config/dialog_store.h"
#include "config/memory_registry.h"

namespace drellow {

class PanelView : public ConfigView {
 public:
  void SetPosition(std::string_view trackBar, int position) override;
  int Position(std::string_view trackBar) override;
  void SetChecked(std::string_view checkBox, bool on) override { Set(checkBox, on ? "1" : "0"); }
  bool Checked(std::string_view checkBox) override;
  void SetText(std::string_view edit, const std::string& text) override { Set(edit, text); }
  std::string Text(std::string_view edit) override;
  // Any font the browser may have: the page's list is free text, not the system's fonts.
  void SelectFont(const std::string& name) override { values_["FontName"] = name; }
  std::string SelectedFont() override { return values_["FontName"]; }
  void SetSizeLabel(const std::string&) override {}
  void SetColour(std::uint32_t colour) override;
  std::uint32_t Colour() override;
  void SetEnabled(std::string_view, bool) override {}

  // By store value name.
  std::map<std::string, std::string>& Values() { return values_; }

 private:
  void Set(std::string_view control, std::string value);
  int Number(std::string_view name);
  std::map<std::string, std::string> values_;
};

// A value in a settings line: a backslash and every control byte escaped ("\\", "\x0a"), so a
// text holding a line break stays one value and cannot become other settings.
std::string EscapeLineValue(std::string_view value);
std::string UnescapeLineValue(std::string_view escaped);
// "Name=value" lines into the view's values; a line without "=" is nothing.
void ReadSettingsLines(std::string_view lines, PanelView& view);

// The panel's state as lines: the 23 (without FirstUse), then FontColour, TextA8, Monitors and Glow as
// the engine takes them from the store.
std::string PanelLinesOfStore(MemoryRegistry& registry);
std::string PanelLinesOfDefaults();

// The .reg file that deploys the settings the lines give, written by the dialog's own writer.
// Every line is Drellow's key's or one of its values; a text with a control byte is written as
// regedit writes one (hex(1), UTF-16LE), never raw inside quotes.
std::string ExportRegFile(std::string_view lines);

}  // namespace drellow
