#include "page/panel_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/dialog_store.h"
#include "config/settings_store.h"

namespace drellow {
namespace {

const std::string kKey(StoreKeyPath);

RegistryValue Sz(const std::string& text) {
  RegistryValue value{value_type::Sz, {text.begin(), text.end()}};
  value.data.push_back(0);
  return value;
}

std::string EveryByte(bool upward) {
  std::string bytes;
  for (int i = 1; i < 256; ++i) bytes += static_cast<char>(upward ? i : 256 - i);
  return bytes;
}

TEST(PanelLines, AValueStaysOneValueWhateverItsBytes) {
  const std::string cases[] = {"AB\nSpeed=0\nCellSize=7",
                               "A\rB",
                               "\\",
                               "\\x0a",
                               "\\\\x41",
                               "C:\\dir\\",
                               "tab\there",
                               std::string("zero\0in", 7),
                               "\x7f\x1b[2J",
                               EveryByte(true),
                               "=",
                               ""};
  for (const std::string& value : cases) {
    SCOPED_TRACE(value);
    const std::string escaped = EscapeLineValue(value);
    for (const char c : escaped) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << int(c);
    }
    EXPECT_EQ(UnescapeLineValue(escaped), value);
    PanelView view;
    ReadSettingsLines("Speed=3\nCustomText=" + escaped + "\nDensity=2\n", view);
    EXPECT_EQ(view.Values(), (std::map<std::string, std::string>{
                                 {"Speed", "3"}, {"CustomText", value}, {"Density", "2"}}));
  }
}

// A store the dialog's writer made, with texts of every byte.
MemoryRegistry WrittenStore() {
  PanelView view;
  ApplyDialogDefaults(view);
  view.Values()["CustomText"] = EveryByte(true);
  view.Values()["FontName"] = "Line\nbreak\r\"quoted\" \\ [-HKEY_CURRENT_USER\\Software]";
  view.Values()["Speed"] = "3";
  view.Values()["TextA7"] = "1";
  view.Values()["FontColour"] = "49151";
  MemoryRegistry store;
  MemoryRegistryKey key(store);
  EXPECT_TRUE(key.OpenOrCreate(kKey));
  EXPECT_FALSE(WriteDialogSettings(key, view).has_value());
  return store;
}

TEST(PanelLines, StoreToLinesToExportToReaderGivesTheSameStore) {
  for (const std::string& text : {EveryByte(true), EveryByte(false), std::string("AB\nSpeed=0"),
                                  std::string("plain"), std::string("\x80\x81\x9f\xff")}) {
    SCOPED_TRACE(text);
    MemoryRegistry store = WrittenStore();
    store.SetValue(kKey, "CustomText", Sz(text));
    const std::string lines = PanelLinesOfStore(store);
    const std::string reg = ExportRegFile(lines);

    // Every line of the file is its header, its comment, Drellow's key or one of its values; no
    // control byte sits inside quotes.
    std::size_t start = 0;
    bool continued = false;
    for (std::size_t end; (end = reg.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = reg.substr(start, end - start);
      const bool ours = line.empty() || line == "Windows Registry Editor Version 5.00" ||
                        line.rfind("; ", 0) == 0 || line == "[HKEY_CURRENT_USER\\" + kKey + "]" ||
                        (line.size() > 2 && line[0] == '"') ||
                        (continued && line.rfind("  ", 0) == 0);
      EXPECT_TRUE(ours) << line;
      for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
      continued = !line.empty() && line.back() == '\\' &&
                  (continued || line.find("\"=hex") != std::string::npos);
    }
    EXPECT_EQ(start, reg.size()) << "the file ends with a line break";

    MemoryRegistry read;
    ASSERT_TRUE(read.LoadRegText(reg)) << read.LoadError();
    EXPECT_EQ(read.ValueNames(kKey), store.ValueNames(kKey));
    for (const std::string& name : store.ValueNames(kKey)) {
      EXPECT_EQ(read.Find(kKey, name), store.Find(kKey, name)) << name;
    }
  }
}

}  // namespace
}  // namespace drellow
