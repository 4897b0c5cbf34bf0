// Prints the configuration dialog's form for the wallpaper packages' writer, which lays the
// dialog's controls out as a wallpaper program's properties: one line per control,
// "control|kind|parent|left|top|width|height|caption|tab|range|store value" in the form's order,
// then "colour|name|0x00BBGGRR" for each colour the dialog's list names and "size|pixels" for
// each cell size. A build tool: it runs where the page is built, never in the page.
#include <cstdio>
#include <string>

#include "config/config_form.h"
#include "config/palette.h"
#include "config/settings_store.h"

int main() {
  using namespace drellow;
  static constexpr const char* Kinds[] = {"Button",     "GroupBox", "Label", "TrackBar",
                                          "CheckBox",   "ComboBox", "Edit",  "RadioButton",
                                          "ColourList", "Swatch"};
  for (const ControlRow& row : ConfigFormControls()) {
    const std::string line = std::string(row.name) + "|" + Kinds[static_cast<int>(row.kind)] + "|" +
                             std::string(row.parent) + "|" + std::to_string(row.left) + "|" +
                             std::to_string(row.top) + "|" + std::to_string(row.width) + "|" +
                             std::to_string(row.height) + "|" + std::string(row.caption) + "|" +
                             std::to_string(row.tab) + "|" + std::to_string(row.rangeMax) + "|" +
                             std::string(row.storeValue);
    std::puts(line.c_str());
  }
  for (const NamedColour& colour : NamedColours) {
    std::string name;
    for (const wchar_t* c = colour.Name; *c != 0; ++c) name += static_cast<char>(*c);
    std::printf("colour|%s|%u\n", name.c_str(), static_cast<unsigned>(colour.Colour));
  }
  for (const int pixels : CellSizeTable) std::printf("size|%d\n", pixels);
  return 0;
}
