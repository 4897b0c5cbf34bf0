// The page's entry point: the engine, its settings store and the settings panel's reader and
// writer, driven from JavaScript. Every call runs on the browser's one thread.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "config/config_form.h"
#include "config/dialog_store.h"
#include "config/engine_reader.h"
#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "engine/random.h"
#include "engine/tiled_rain.h"
#include "engine/trace_lines.h"
#include "platform/web/pixel_surface.h"
#include "platform/web/web_platform.h"

#define DRELLOW_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using namespace drellow;

// The page's settings panel as the dialog's reader and writer see it: each control's state kept
// under the store value it shows, its range taken from the form description.
class PanelView : public ConfigView {
 public:
  void SetPosition(std::string_view trackBar, int position) override {
    const ControlRow* row = FindFormControl(trackBar);
    if (!row) return;
    values_[std::string(row->storeValue)] = std::to_string(std::clamp(position, 0, row->rangeMax));
  }
  int Position(std::string_view trackBar) override {
    const ControlRow* row = FindFormControl(trackBar);
    return row ? std::clamp(Number(row->storeValue), 0, row->rangeMax) : 0;
  }
  void SetChecked(std::string_view checkBox, bool on) override { Set(checkBox, on ? "1" : "0"); }
  bool Checked(std::string_view checkBox) override {
    const ControlRow* row = FindFormControl(checkBox);
    return row && Number(row->storeValue) != 0;
  }
  void SetText(std::string_view edit, const std::string& text) override { Set(edit, text); }
  std::string Text(std::string_view edit) override {
    const ControlRow* row = FindFormControl(edit);
    return row ? values_[std::string(row->storeValue)] : std::string();
  }
  // Any font the browser may have: the page's list is free text, not the system's fonts.
  void SelectFont(const std::string& name) override { values_["FontName"] = name; }
  std::string SelectedFont() override { return values_["FontName"]; }
  void SetSizeLabel(const std::string&) override {}
  void SetColour(std::uint32_t colour) override {
    values_[std::string(FontColourName)] = std::to_string(colour);
  }
  // The panel's colour as the saver would take it: anything but a 24-bit colour is the default.
  std::uint32_t Colour() override {
    const std::string& text = values_[std::string(FontColourName)];
    char* end = nullptr;
    const unsigned long long colour = std::strtoull(text.c_str(), &end, 10);
    const bool valid = !text.empty() && *end == '\0' && colour <= 0x00FFFFFF;
    return valid ? static_cast<std::uint32_t>(colour) : defaults::FontColour;
  }
  void SetEnabled(std::string_view, bool) override {}

  std::map<std::string, std::string>& Values() { return values_; }

 private:
  void Set(std::string_view control, std::string value) {
    if (const ControlRow* row = FindFormControl(control)) {
      values_[std::string(row->storeValue)] = std::move(value);
    }
  }
  int Number(std::string_view name) { return std::atoi(values_[std::string(name)].c_str()); }
  std::map<std::string, std::string> values_;
};

// A URL parameter's text as a registry value: a number the store can hold becomes a DWORD (a
// decimal beyond the 32-bit range is held at its end; hexadecimal "0x" gives the bits as written),
// anything else a string, which the readers refuse exactly as they refuse one in the registry.
RegistryValue ValueFromText(std::string_view name, std::string_view text) {
  auto asText = [&] {
    RegistryValue value{value_type::Sz, std::vector<std::uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
  };
  if (name == "CustomText" || name == "FontName" || text.empty() || text.size() > 40)
    return asText();
  long long number = 0;
  std::size_t at = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') at = 1;
  const bool hex = text.size() > at + 2 && text[at] == '0' && (text[at + 1] | 0x20) == 'x';
  if (hex) at += 2;
  if (at >= text.size()) return asText();
  for (; at < text.size(); ++at) {
    const char c = text[at];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
    if (digit < 0) return asText();
    number = std::min(number * (hex ? 16 : 10) + digit, 1LL << 40);
  }
  if (negative) number = -number;
  std::uint32_t bits = 0;
  if (hex) {
    if (negative || number > 0xFFFFFFFFLL) return asText();
    bits = static_cast<std::uint32_t>(number);
  } else {
    bits = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX)));
  }
  return RegistryValue{
      value_type::Dword,
      {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
       static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
}

const std::string KeyPath(StoreKeyPath);

struct Page {
  BrowserText text;
  WebPlatform platform;
  MemoryRegistry registry;
  std::unique_ptr<PixelSurface> screen;
  std::unique_ptr<TiledRain> rain;
  TraceHash hash;
  bool tracing = false;
  std::unique_ptr<TraceLines> trace;
  std::string out;
  Rect changed;
};

Page& ThePage() {
  static Page page;
  return page;
}

const char* Out(std::string text) {
  ThePage().out = std::move(text);
  return ThePage().out.c_str();
}

// The panel's state as "Name=value" lines, the 23 and then the values beyond them.
std::string PanelText(PanelView& view) {
  std::string lines;
  for (const std::string_view name : StoreValueNames) {
    if (name == "FirstUse") continue;
    lines += std::string(name) + "=" + view.Values()[std::string(name)] + "\n";
  }
  return lines;
}

std::string ExtrasText(const EngineSettings& settings) {
  return "FontColour=" + std::to_string(settings.FontColour) +
         "\nTextA8=" + std::to_string(settings.Katakana ? 1 : 0) +
         "\nMonitors=" + std::to_string(static_cast<int>(settings.Monitors)) + "\n";
}

// The panel reads a store as the dialog does; the values beyond the 23 as the engine takes them.
const char* ReadPanel(MemoryRegistry& registry) {
  PanelView view;
  MemoryRegistryKey key(registry);
  ReadDialogSettings(key, view);
  return Out(PanelText(view) + ExtrasText(StoredEngineSettings(key)));
}

std::string RegLine(const std::string& name, const RegistryValue& value) {
  std::string line = "\"" + name + "\"=";
  if (value.type == value_type::Dword && value.data.size() == 4) {
    char hex[9];
    const std::uint32_t bits = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                               static_cast<std::uint32_t>(value.data[3]) << 24;
    std::snprintf(hex, sizeof hex, "%08x", bits);
    return line + "dword:" + hex + "\n";
  }
  line += "\"";
  for (const std::uint8_t byte : value.data) {
    if (byte == 0) break;
    if (byte == '"' || byte == '\\') line += '\\';
    line += static_cast<char>(byte);
  }
  return line + "\"\n";
}

}  // namespace

DRELLOW_EXPORT(alloc) void* Alloc(int size) {
  return std::malloc(static_cast<std::size_t>(size));
}
DRELLOW_EXPORT(release) void Release(void* pointer) {
  std::free(pointer);
}

// Settings: the page fills the store value by value, then starts the rain over it.
DRELLOW_EXPORT(store_clear) void StoreClear() {
  ThePage().registry = MemoryRegistry();
}

DRELLOW_EXPORT(store_set)
void StoreSet(const char* name, int nameLength, const char* text, int textLength) {
  const std::string_view valueName(name, static_cast<std::size_t>(nameLength));
  ThePage().registry.SetValue(
      KeyPath, std::string(valueName),
      ValueFromText(valueName, std::string_view(text, static_cast<std::size_t>(textLength))));
}

// The dialog's defaults as the panel shows them.
DRELLOW_EXPORT(panel_defaults) const char* PanelDefaults() {
  PanelView view;
  ApplyDialogDefaults(view);
  return Out(PanelText(view) + ExtrasText(EngineSettings{}));
}

// The panel as the dialog would show the store the page runs on.
DRELLOW_EXPORT(panel_read) const char* PanelRead() {
  return ReadPanel(ThePage().registry);
}

// A .reg file for the panel, or nothing (0) with the reason in `message`.
DRELLOW_EXPORT(panel_import) const char* PanelImport(const char* text, int length) {
  MemoryRegistry imported;
  if (!imported.LoadRegText(std::string(text, static_cast<std::size_t>(length)))) {
    Out(imported.LoadError());
    return nullptr;
  }
  return ReadPanel(imported);
}

// The .reg file that deploys the panel's settings, given as "Name=value" lines: written by the
// dialog's own writer, which puts the values beyond the 23 after them in their order.
DRELLOW_EXPORT(panel_export) const char* PanelExport(const char* lines, int length) {
  PanelView view;
  std::string_view rest(lines, static_cast<std::size_t>(length));
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto equals = line.find('=');
    if (equals != std::string_view::npos) {
      view.Values()[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
  }
  MemoryRegistry written;
  MemoryRegistryKey key(written);
  if (!key.OpenOrCreate(KeyPath)) return nullptr;
  WriteDialogSettings(key, view);
  // The header and layout of the README's deployment example.
  std::string reg =
      "Windows Registry Editor Version 5.00\n\n"
      "; Drellow's settings, as the web page's panel shows them.\n"
      "[HKEY_CURRENT_USER\\" +
      KeyPath + "]\n";
  for (const std::string& name : written.ValueNames(KeyPath)) {
    reg += RegLine(name, *written.Find(KeyPath, name));
  }
  return Out(reg);
}

// The rain: engines laid out over a screen of the size, seeded with `seed`. With `trace` the
// engines' trace is hashed as drellow-sim --tiled --hash hashes it.
DRELLOW_EXPORT(start)
int Start(int width, int height, int pixelsPerInch, int preview, std::uint32_t seed, int trace) {
  Page& page = ThePage();
  page.rain.reset();
  page.screen = std::make_unique<PixelSurface>(std::max(width, 1), std::max(height, 1), page.text);
  page.platform.Text = &page.text;
  page.platform.SeedTime = seed;
  page.hash = TraceHash{};
  page.tracing = trace != 0;
  page.trace =
      std::make_unique<TraceLines>([&page](std::string_view line) { page.hash.Add(line); });
  EngineObserver* observer = page.tracing ? page.trace.get() : nullptr;
  MemoryRegistryKey store(page.registry);
  const EngineDisplay display{page.screen->Width(), page.screen->Height(), pixelsPerInch,
                              preview != 0};
  page.rain = std::make_unique<TiledRain>(
      page.platform, *page.screen, display, store, observer,
      [&page](const Rect& tile, bool several) {
        if (page.tracing && several) page.trace->Tile(tile);
      },
      [&page](TSaverThread& engine) {
        if (page.tracing) page.trace->Setup(engine);
      });
  return static_cast<int>(page.rain->Tiles().size());
}

DRELLOW_EXPORT(frame_delay) int FrameDelay() {
  return ThePage().rain ? ThePage().rain->First().FrameDelay : 30;
}

DRELLOW_EXPORT(frame) void Frame(int number) {
  Page& page = ThePage();
  if (!page.rain) return;
  if (page.tracing) page.trace->Frame(number);
  page.rain->DoFrame();
}

DRELLOW_EXPORT(pixels) const std::uint32_t* Pixels() {
  return ThePage().screen->Pixels();
}

// The screen's rectangle changed since the last call, as left, top, right, bottom.
DRELLOW_EXPORT(take_changed) const int* TakeChanged() {
  Page& page = ThePage();
  page.changed = page.screen ? page.screen->TakeChanged() : Rect{};
  return &page.changed.Left;
}

DRELLOW_EXPORT(trace_hash) const char* TraceHashText() {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", ThePage().hash.Value());
  return Out(hex);
}

// What the first engine took from the store, as drellow-sim --settings prints it.
DRELLOW_EXPORT(settings_text) const char* SettingsText() {
  std::string text;
  TraceLines lines([&text](std::string_view line) { text += line; });
  if (ThePage().rain) lines.Settings(ThePage().rain->First());
  return Out(text);
}

DRELLOW_EXPORT(message) const char* Message() {
  return ThePage().out.c_str();
}

// The dialog's controls that show stored values, for the page's panel to mirror: one line each,
// "value|kind|range|caption|group caption", in the form's order.
DRELLOW_EXPORT(panel_controls) const char* PanelControls() {
  std::string lines;
  for (const ControlRow& row : ConfigFormControls()) {
    // The page's own Look box shows the values beyond the 23 with a colour input and a list.
    if (row.storeValue.empty() || std::find(ExtraValueNames.begin(), ExtraValueNames.end(),
                                            row.storeValue) != ExtraValueNames.end()) {
      continue;
    }
    const ControlRow* group = FindFormControl(row.parent);
    const char* kind = row.kind == ControlKind::TrackBar   ? "range"
                       : row.kind == ControlKind::CheckBox ? "check"
                                                           : "text";
    lines += std::string(row.storeValue) + "|" + kind + "|" + std::to_string(row.rangeMax) + "|" +
             std::string(row.caption) + "|" + std::string(group ? group->caption : "") + "\n";
  }
  return Out(lines);
}
