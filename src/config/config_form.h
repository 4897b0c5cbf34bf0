#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace drellow {

// The configuration dialog's form description: every control with its place, caption, settings,
// tab order and the stored value it shows. The dialog window is built from it.

enum class ControlKind { Button, GroupBox, Label, TrackBar, CheckBox, ComboBox, Edit };

namespace control_flag {
inline constexpr unsigned RightAligned = 1u << 0;
inline constexpr unsigned WordWrap = 1u << 1;
inline constexpr unsigned DefaultButton = 1u << 2;  // Enter
inline constexpr unsigned CancelButton = 1u << 3;   // Esc
// Blue, with an up-arrow cursor; shows the download page.
inline constexpr unsigned Link = 1u << 4;
}  // namespace control_flag

struct ControlRow {
  std::string_view name;
  ControlKind kind;
  std::string_view parent;  // empty: the form itself
  // Left, top within the parent's client area, and size; pixels at 96 dots per inch.
  int left;
  int top;
  int width;
  int height;
  std::string_view caption;
  int tab;       // place in the tab order among the parent's controls; -1: not a tab stop
  int rangeMax;  // track bars: positions 0..rangeMax
  int position;  // track bars: position when loaded
  std::string_view storeValue;  // the settings-store value the control shows, if any
  std::string_view event;       // the handler bound to the control's click or change event
  unsigned flags;

  bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

struct FormDescription {
  std::string_view name;
  std::string_view caption;
  int clientWidth;  // at 96 dots per inch
  int clientHeight;
  std::string_view fontFace;
  int fontPoints;
};

inline constexpr FormDescription ConfigForm{
    "frmConfig", "Configure Drellow v1.07", 574, 334, "Arial", 8};

// Every control, parents before their children.
std::span<const ControlRow> ConfigFormControls();
// The control of that name, or null.
const ControlRow* FindFormControl(std::string_view name);
// The control that shows a stored value, or null.
const ControlRow* FormControlFor(std::string_view storeValue);
// The controls of one parent in creation order: tab stops by their tab place, then the rest as
// listed. Created in this order, the window's z-order is the tab order.
std::vector<const ControlRow*> FormChildren(std::string_view parent);

}  // namespace drellow
