#pragma once

// The dialog's controls as the form lays them out, for the native tests and the fuzz target of the
// dialog's store: the font list filled and nothing selected, every call logged in order.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_form.h"
#include "config/dialog_store.h"

namespace drellow::test {

inline std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

class FakeConfigView : public ConfigView {
 public:
  // Told of a name that is no control of the kind asked for; a test fails on it.
  explicit FakeConfigView(std::function<void(const std::string&)> misuse)
      : misuse_(std::move(misuse)) {
    for (const ControlRow& control : ConfigFormControls()) {
      const std::string name(control.name);
      enabled[name] = true;
      if (control.kind == ControlKind::TrackBar) position[name] = control.position;
      if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton) {
        checked[name] = false;
      }
      if (control.kind == ControlKind::Edit) text[name] = std::string(control.caption);
    }
    sizeLabel = std::string(FindFormControl("LabelFontSize")->caption);
  }

  void SetPosition(std::string_view trackBar, int value) override {
    const ControlRow& bar = Control(trackBar, ControlKind::TrackBar);
    position[std::string(trackBar)] = std::clamp(value, 0, bar.rangeMax);
    log.push_back("position " + std::string(trackBar));
  }
  int Position(std::string_view trackBar) override {
    Control(trackBar, ControlKind::TrackBar);
    return position[std::string(trackBar)];
  }
  void SetChecked(std::string_view checkBox, bool on) override {
    Button(checkBox);
    checked[std::string(checkBox)] = on;
    log.push_back("check " + std::string(checkBox));
  }
  bool Checked(std::string_view checkBox) override {
    Button(checkBox);
    return checked[std::string(checkBox)];
  }
  void SetColour(std::uint32_t value) override {
    colour = value;
    log.push_back("colour");
  }
  std::uint32_t Colour() override { return colour; }
  void SetText(std::string_view edit, const std::string& value) override {
    Control(edit, ControlKind::Edit);
    text[std::string(edit)] = value;
    log.push_back("text " + std::string(edit));
  }
  std::string Text(std::string_view edit) override {
    Control(edit, ControlKind::Edit);
    return text[std::string(edit)];
  }
  void SelectFont(const std::string& name) override {
    selected = -1;
    for (std::size_t i = 0; i < fonts.size() && selected < 0; ++i) {
      if (LowerAscii(fonts[i]) == LowerAscii(name)) selected = static_cast<int>(i);
    }
    log.push_back("font");
  }
  std::string SelectedFont() override {
    return selected < 0 ? std::string() : fonts[static_cast<std::size_t>(selected)];
  }
  void SetSizeLabel(const std::string& caption) override {
    sizeLabel = caption;
    log.push_back("size label");
  }
  void SetEnabled(std::string_view control, bool on) override {
    if (FindFormControl(control) == nullptr) misuse_("no control " + std::string(control));
    enabled[std::string(control)] = on;
    log.push_back("enable " + std::string(control));
  }

  // The custom-text controls are switched together: true when all are on.
  bool CustomControlsEnabled() {
    int on = 0;
    for (const char* name : {"TextCustom", "TrackBarOften", "TrackBarSubtle", "Label4", "Label5",
                             "Label18", "Label6"}) {
      on += enabled[name] ? 1 : 0;
    }
    if (on != 0 && on != 7) misuse_("the custom controls were not switched together");
    return on == 7;
  }
  // Index of the first log entry equal to `entry`, or -1.
  int Logged(const std::string& entry) const {
    const auto found = std::find(log.begin(), log.end(), entry);
    return found == log.end() ? -1 : static_cast<int>(found - log.begin());
  }

  std::vector<std::string> fonts = {"Arial", "Courier New", "Liberation Mono", "Times New Roman"};
  int selected = -1;
  std::map<std::string, int> position;
  std::map<std::string, bool> checked;
  std::map<std::string, std::string> text;
  std::map<std::string, bool> enabled;
  std::string sizeLabel;
  // As the form loads: the colour list shows nothing yet.
  std::uint32_t colour = 0;
  std::vector<std::string> log;

 private:
  const ControlRow& Control(std::string_view name, ControlKind kind) {
    const ControlRow* control = FindFormControl(name);
    static const ControlRow none{};
    if (control == nullptr || control->kind != kind) {
      misuse_("no control " + std::string(name) + " of that kind");
      return none;
    }
    return *control;
  }

  // A check box or a radio button: both are checked and read alike.
  void Button(std::string_view name) {
    const ControlRow* control = FindFormControl(name);
    if (control == nullptr ||
        (control->kind != ControlKind::CheckBox && control->kind != ControlKind::RadioButton)) {
      misuse_("no check box or radio button " + std::string(name));
    }
  }

  std::function<void(const std::string&)> misuse_;
};

}  // namespace drellow::test
