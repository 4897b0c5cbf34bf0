#include "config/config_form.h"

#include <algorithm>

namespace drellow {

namespace {

using enum ControlKind;
using namespace control_flag;

constexpr unsigned Right = RightAligned;
constexpr unsigned Wrap = WordWrap;
constexpr unsigned Group = GroupStart;

// clang-format off
constexpr ControlRow Controls[] = {
  // name               kind      parent            left top  w    h    caption                         tab max pos store value     event                  flags
  {"butOK",             Button,   "",               208, 288,  75,  25, "OK",                             0, 0, 0, "",             "butOKClick",          DefaultButton},
  {"butCancel",         Button,   "",               304, 288,  75,  25, "Cancel",                         1, 0, 0, "",             "butCancelClick",      CancelButton},
  {"GroupBox1",         GroupBox, "",               204, 200, 177,  81, " Speed ",                        2, 0, 0, "",             "",                    0},
  {"GroupBox2",         GroupBox, "",                 4,   4, 189, 305, " Display Text ",                 3, 0, 0, "",             "",                    0},
  {"GroupBox5",         GroupBox, "",               203,   4, 178, 193, " Text Effect ",                  4, 0, 0, "",             "",                    0},
  // Grown to the right for the settings beyond the 23: the original controls keep their places.
  {"GroupBoxLook",      GroupBox, "",               387,   4, 178, 307, " Look ",                         5, 0, 0, "",             "",                    0},
  // The caption is the download page's address, a build setting the window fills in.
  {"Label2",            Label,    "",                 8, 316, 226,  14, "",                              -1, 0, 0, "",             "Label2Click",         Link | Wrap},
  {"Label13",           Label,    "",               273, 316, 109,  14, "By the Drellow team",            -1, 0, 0, "",             "",                    Right | Wrap},

  {"TrackBarPriority",  TrackBar, "GroupBox1",       16,  19, 145,  22, "",                               0, 3, 0, "Speed",        "",                    0},
  {"LabelPriLow",       Label,    "GroupBox1",       16,  40,  22,  14, "Low",                           -1, 0, 0, "",             "",                    0},
  {"LabelPriMed",       Label,    "GroupBox1",       48,  40,  36,  14, "Medium",                        -1, 0, 0, "",             "",                    0},
  {"LabelPriHigh",      Label,    "GroupBox1",       96,  40,  21,  14, "High",                          -1, 0, 0, "",             "",                    0},
  {"LabelPriFastest",   Label,    "GroupBox1",      128,  40,  36,  14, "Fastest",                       -1, 0, 0, "",             "",                    0},
  {"CheckBoxProcIdle",  CheckBox, "GroupBox1",       12,  56, 157,  17, "Use only Processor-Idle time",   1, 0, 0, "Idle",         "",                    0},

  {"LabelFont",         Label,    "GroupBox2",       16,  22,  21,  14, "Font",                          -1, 0, 0, "",             "",                    0},
  {"ComboBoxFonts",     ComboBox, "GroupBox2",       54,  19, 123,  22, "",                               1, 0, 0, "FontName",     "",                    0},
  {"Label1",            Label,    "GroupBox2",       16,  50,  24,  14, "Style",                         -1, 0, 0, "",             "",                    0},
  {"CheckBoxBold",      CheckBox, "GroupBox2",       56,  49,  49,  17, "Bold",                           3, 0, 0, "FontBold",     "",                    0},
  {"CheckBoxMirror",    CheckBox, "GroupBox2",      104,  49,  49,  17, "Mirror",                         0, 0, 0, "FontMirror",   "",                    0},
  {"CheckBoxFlash",     CheckBox, "GroupBox2",       56,  69, 101,  17, "Flash Tracers",                 12, 0, 0, "FontFlash",    "",                    0},
  {"LabelSize",         Label,    "GroupBox2",       16,  94,  21,  14, "Size",                          -1, 0, 0, "",             "",                    0},
  {"TrackBarSize",      TrackBar, "GroupBox2",       48,  91, 113,  22, "",                               2, 7, 3, "CellSize",     "TrackBarSizeChange",  0},
  {"LabelFontSize",     Label,    "GroupBox2",      164,  90,  12,  14, "00",                            -1, 0, 0, "",             "",                    Right},
  {"Label3",            Label,    "GroupBox2",       16, 118,  79,  14, "Allow Display of",              -1, 0, 0, "",             "",                    0},
  {"CheckBoxA1",        CheckBox, "GroupBox2",       20, 133,  41,  17, "0-9",                            4, 0, 0, "TextA1",       "",                    0},
  {"CheckBoxA2",        CheckBox, "GroupBox2",       76, 133,  41,  17, "A-Z",                            5, 0, 0, "TextA2",       "",                    0},
  {"CheckBoxA3",        CheckBox, "GroupBox2",      132, 133,  41,  17, "a-z",                            7, 0, 0, "TextA3",       "",                    0},
  {"CheckBoxA4",        CheckBox, "GroupBox2",       20, 153,  53,  17, "#01-1F",                        10, 0, 0, "TextA4",       "",                    0},
  {"CheckBoxA5",        CheckBox, "GroupBox2",       76, 153,  53,  17, "#21-5F",                         8, 0, 0, "TextA5",       "",                    0},
  {"CheckBoxA6",        CheckBox, "GroupBox2",      132, 153,  53,  17, "#80-FF",                         9, 0, 0, "TextA6",       "",                    0},
  // No caption: it sits on the top left corner of GroupBoxCustom, beside that box's caption.
  {"CheckBoxA7",        CheckBox, "GroupBox2",       20, 173,  25,  17, "",                               6, 0, 0, "TextA7",       "CheckBoxA7Click",     0},
  {"GroupBoxCustom",    GroupBox, "GroupBox2",       36, 172, 149, 121, " Custom Characters ",           11, 0, 0, "",             "GroupBoxCustomClick", 0},

  {"TextCustom",        Edit,     "GroupBoxCustom",   4,  15, 141,  22, "ZENTHA",                         1, 0, 0, "CustomText",   "",                    0},
  {"TrackBarOften",     TrackBar, "GroupBoxCustom",  16,  39, 113,  22, "",                               0, 9, 0, "CustomOften",  "",                    0},
  {"Label4",            Label,    "GroupBoxCustom",  16,  60,  29,  14, "Never",                         -1, 0, 0, "",             "",                    0},
  {"Label5",            Label,    "GroupBoxCustom",  93,  60,  38,  14, "Always",                        -1, 0, 0, "",             "",                    Right},
  {"TrackBarSubtle",    TrackBar, "GroupBoxCustom",  16,  79, 113,  22, "",                               2, 9, 0, "CustomSubtle", "",                    0},
  {"Label6",            Label,    "GroupBoxCustom",  16, 100,  30,  14, "Subtle",                        -1, 0, 0, "",             "",                    0},
  {"Label18",           Label,    "GroupBoxCustom",  91, 100,  40,  14, "Obvious",                       -1, 0, 0, "",             "",                    Right},

  {"LabelColour",       Label,    "GroupBoxLook",    12,  22,  36,  14, "Colour",                        -1, 0, 0, "",             "",                    0},
  {"ComboBoxColour",    ColourList, "GroupBoxLook",  52,  19, 114,  22, "",                               0, 0, 0, "FontColour",   "ComboBoxColourChange", 0},
  {"butColour",         Button,   "GroupBoxLook",    52,  45, 114,  23, "Other colour...",                1, 0, 0, "",             "butColourClick",      0},
  // The chosen colour's shades, as the rain draws them; pressed, it opens the colour picker too.
  {"PaintBoxColour",    Swatch,   "GroupBoxLook",    12,  76, 154,  28, "",                               2, 0, 0, "",             "butColourClick",      0},
  {"CheckBoxA8",        CheckBox, "GroupBoxLook",    12, 116, 158,  17, "Half-width katakana",            3, 0, 0, "TextA8",       "",                    0},
  {"LabelMonitors",     Label,    "GroupBoxLook",    12, 184, 154,  14, "Rain on",                       -1, 0, 0, "",             "",                    0},
  {"RadioEvery",        RadioButton, "GroupBoxLook", 12, 202, 154,  17, "Every monitor",                  4, 0, 0, "",             "",                    Group},
  {"RadioMain",         RadioButton, "GroupBoxLook", 12, 222, 154,  17, "The main monitor only",          5, 0, 0, "Monitors",     "",                    0},
  {"LabelGlow",         Label,    "GroupBoxLook",    12, 248,  28,  14, "Glow",                          -1, 0, 0, "",             "",                    0},
  {"TrackBarGlow",      TrackBar, "GroupBoxLook",    44, 245, 113,  22, "",                               6, 2, 0, "Glow",         "",                    0},
  {"LabelGlowOff",      Label,    "GroupBoxLook",    48, 266,  20,  14, "Off",                           -1, 0, 0, "",             "",                    0},
  {"LabelGlowSoft",     Label,    "GroupBoxLook",    90, 266,  24,  14, "Soft",                          -1, 0, 0, "",             "",                    0},
  {"LabelGlowStrong",   Label,    "GroupBoxLook",   127, 266,  32,  14, "Strong",                        -1, 0, 0, "",             "",                    Right},
  {"CheckBoxClock",     CheckBox, "GroupBoxLook",    12, 288, 154,  17, "Show the time",                  7, 0, 0, "Clock",        "",                    Group},

  {"Label7",            Label,    "GroupBox5",       16,  22,  36,  14, "Density",                       -1, 0, 0, "",             "",                    0},
  {"TrackBarDensity",   TrackBar, "GroupBox5",       60,  19, 100,  22, "",                               2, 9, 0, "Density",      "",                    0},
  {"Label12",           Label,    "GroupBox5",       60,  40,  29,  14, "Empty",                         -1, 0, 0, "",             "",                    0},
  {"Label14",           Label,    "GroupBox5",      145,  40,  16,  14, "Full",                          -1, 0, 0, "",             "",                    Right},
  {"Label15",           Label,    "GroupBox5",       16,  62,  41,  14, "Scrolling",                     -1, 0, 0, "",             "",                    0},
  {"TrackBarScroll",    TrackBar, "GroupBox5",       60,  59, 100,  22, "",                               3, 5, 0, "Scrolling",    "",                    0},
  {"Label16",           Label,    "GroupBox5",       60,  80,  25,  14, "None",                          -1, 0, 0, "",             "",                    0},
  {"Label17",           Label,    "GroupBox5",      140,  80,  21,  14, "Fast",                          -1, 0, 0, "",             "",                    Right},
  {"Label10",           Label,    "GroupBox5",       16, 102,  38,  14, "Tracers",                       -1, 0, 0, "",             "",                    0},
  {"TrackBarTracers",   TrackBar, "GroupBox5",       60,  99, 100,  22, "",                               0, 5, 0, "Tracers",      "",                    0},
  {"Label11",           Label,    "GroupBox5",       16, 126,  38,  14, "Erasers",                       -1, 0, 0, "",             "",                    0},
  {"TrackBarErasers",   TrackBar, "GroupBox5",       60, 123, 100,  22, "",                               1, 5, 0, "Erasers",      "",                    0},
  {"Label19",           Label,    "GroupBox5",       16, 150,  36,  14, "Shocks",                        -1, 0, 0, "",             "",                    0},
  {"TrackBarShocks",    TrackBar, "GroupBox5",       60, 147, 100,  22, "",                               4, 5, 0, "Shocks",       "",                    0},
  {"Label8",            Label,    "GroupBox5",       60, 168,  25,  14, "None",                          -1, 0, 0, "",             "",                    0},
  {"Label9",            Label,    "GroupBox5",      135, 168,  26,  14, "Many",                          -1, 0, 0, "",             "",                    Right},

  // Filled only when no font can draw the katakana.
  {"LabelKatakana",     Label,    "GroupBoxLook",    12, 136, 158,  40, "",                              -1, 0, 0, "",             "",                    Wrap},
};
// clang-format on

}  // namespace

std::span<const ControlRow> ConfigFormControls() {
  return Controls;
}

const ControlRow* FindFormControl(std::string_view name) {
  for (const ControlRow& control : Controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

const ControlRow* FormControlFor(std::string_view storeValue) {
  if (storeValue.empty()) return nullptr;
  for (const ControlRow& control : Controls) {
    if (control.storeValue == storeValue) return &control;
  }
  return nullptr;
}

std::vector<const ControlRow*> FormChildren(std::string_view parent) {
  std::vector<const ControlRow*> children;
  for (const ControlRow& control : Controls) {
    if (control.parent == parent) children.push_back(&control);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const ControlRow* a, const ControlRow* b) {
                     const bool aTab = a->tab >= 0;
                     const bool bTab = b->tab >= 0;
                     if (aTab != bTab) return aTab;
                     return aTab && a->tab < b->tab;
                   });
  return children;
}

}  // namespace drellow
