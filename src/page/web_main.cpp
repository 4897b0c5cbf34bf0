// The page's entry point: the engine, its settings store and the settings panel's reader and
// writer, driven from JavaScript. Every call runs on the browser's one thread.
#include <algorithm>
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
#include "config/katakana.h"
#include "config/memory_registry.h"
#include "config/palette.h"
#include "config/settings_store.h"
#include "engine/random.h"
#include "engine/tiled_rain.h"
#include "engine/trace_lines.h"
#include "page/address_value.h"
#include "page/panel_settings.h"
#include "platform/pixel_surface.h"
#include "platform/web/web_platform.h"

#define DRELLOW_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using namespace drellow;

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
  return Out(PanelLinesOfDefaults());
}

// The panel as the dialog would show the store the page runs on.
DRELLOW_EXPORT(panel_read) const char* PanelRead() {
  return Out(PanelLinesOfStore(ThePage().registry));
}

// A .reg file for the panel, or nothing (0) with the reason in `message`.
DRELLOW_EXPORT(panel_import) const char* PanelImport(const char* text, int length) {
  MemoryRegistry imported;
  if (!imported.LoadRegText(std::string(text, static_cast<std::size_t>(length)))) {
    Out(imported.LoadError());
    return nullptr;
  }
  return Out(PanelLinesOfStore(imported));
}

// The .reg file that deploys the panel's settings, given as "Name=value" lines: written by the
// dialog's own writer, which puts the values beyond the 23 after them in their order.
DRELLOW_EXPORT(panel_export) const char* PanelExport(const char* lines, int length) {
  return Out(ExportRegFile(std::string_view(lines, static_cast<std::size_t>(length))));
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

// The local time of day as the page's script reads it, and whether the browser's locale writes
// the hours 1..12.
DRELLOW_EXPORT(set_time) void SetTime(int hour, int minute, int twelveHour) {
  ThePage().platform.Time = WallTime{hour, minute, twelveHour != 0};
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

// An address value the store can read as its setting's kind: 1, or 0 when it is to be ignored.
DRELLOW_EXPORT(address_readable)
int AddressReadable(const char* name, int nameLength, const char* text, int textLength) {
  return AddressValue(std::string_view(name, static_cast<std::size_t>(nameLength)),
                      std::string_view(text, static_cast<std::size_t>(textLength)))
             ? 1
             : 0;
}

namespace {

// Settings that change nothing in a page: it has one surface and no thread of its own to lower,
// and no painting consults Flash Tracers (in the saver either).
constexpr std::string_view NotInPage[] = {"Monitors", "Idle", "FontFlash"};

int Bottom(const ControlRow& row) {
  return row.top + row.height;
}
int Right(const ControlRow& row) {
  return row.left + row.width;
}
int Middle(const ControlRow& row) {
  return row.top + row.height / 2;
}

bool Hidden(const ControlRow& row) {
  const auto inert = [](const ControlRow& r) {
    return std::find(std::begin(NotInPage), std::end(NotInPage), r.storeValue) !=
           std::end(NotInPage);
  };
  if (inert(row)) return true;
  const auto siblings = FormChildren(row.parent);
  // A radio button goes with its group, and a label with the control it stands above.
  if (row.kind == ControlKind::RadioButton) {
    // The radio buttons of a group run in the table from one that starts a group to the next.
    int group = 0;
    int rowGroup = -1;
    bool inertIn[16] = {};
    for (const ControlRow& other : ConfigFormControls()) {
      if (other.parent != row.parent || other.kind != ControlKind::RadioButton) continue;
      if (other.Has(control_flag::GroupStart)) group = std::min(group + 1, 15);
      if (&other == &row) rowGroup = group;
      if (inert(other)) inertIn[group] = true;
    }
    return rowGroup >= 0 && inertIn[rowGroup];
  }
  if (row.kind == ControlKind::Label) {
    for (const ControlRow* other : siblings) {
      if (other != &row && other->kind != ControlKind::Label && Hidden(*other) &&
          other->left == row.left && other->top >= Bottom(row) && other->top - Bottom(row) <= 6) {
        return true;
      }
    }
  }
  return false;
}

// What a label says of the controls beside it: the caption of the control on its row to its
// right, the value shown on its row to its right, or a word under a track bar's positions.
std::string LabelRole(const ControlRow& label) {
  if (label.name == "LabelKatakana") return "note";
  for (const ControlRow* other : FormChildren(label.parent)) {
    const bool captionless =
        other->kind == ControlKind::TrackBar || other->kind == ControlKind::ComboBox ||
        other->kind == ControlKind::ColourList || other->kind == ControlKind::Edit;
    if (!captionless) continue;
    const bool sameRow = std::abs(Middle(label) - Middle(*other)) <= 6;
    if (sameRow && Right(label) <= other->left + 2) return "caption:" + std::string(other->name);
    if (sameRow && label.left >= Right(*other) - 2) return "value:" + std::string(other->name);
    if (other->kind == ControlKind::TrackBar && label.top >= Bottom(*other) - 3 &&
        label.top <= Bottom(*other) + 2 && label.left >= other->left - 2 &&
        Right(label) <= Right(*other) + 4) {
      return "word:" + std::string(other->name);
    }
  }
  return "text";
}

// A control with no caption of its own that sits on a group box's corner takes that box's caption.
std::string_view OverlappedBox(const ControlRow& row) {
  for (const ControlRow* other : FormChildren(row.parent)) {
    if (other->kind == ControlKind::GroupBox && row.left < Right(*other) &&
        other->left < Right(row) && row.top < Bottom(*other) && other->top < Bottom(row)) {
      return other->name;
    }
  }
  return {};
}

// Whether the page shows a row at all: the colour picker shows the chosen colour itself, so the
// swatch goes too.
bool Shown(const ControlRow& row) {
  return !Hidden(row) && row.kind != ControlKind::Swatch;
}

// How far a row moves up in the page: a row the page leaves out, beside which nothing is shown,
// leaves no gap; the next shown row takes its place, and so does everything below.
int RaisedBy(const ControlRow& row) {
  const auto siblings = FormChildren(row.parent);
  // Where the next shown row begins -> where the first row left out above it began. Rows left out
  // side by side share the next shown row, so each band is counted once.
  std::map<int, int> bands;
  for (const ControlRow* gone : siblings) {
    if (Shown(*gone)) continue;
    int next = -1;
    bool beside = false;
    for (const ControlRow* other : siblings) {
      if (!Shown(*other)) continue;
      if (other->top < Bottom(*gone) && Bottom(*other) > gone->top) beside = true;
      if (other->top >= gone->top && (next < 0 || other->top < next)) next = other->top;
    }
    if (beside || next < 0) continue;
    const auto [band, added] = bands.try_emplace(next, gone->top);
    if (!added) band->second = std::min(band->second, gone->top);
  }
  int raised = 0;
  for (const auto& [to, from] : bands) {
    if (to <= row.top) raised += to - from;
  }
  return raised;
}

// The height a group box needs for the controls the page shows in it, where they are shown.
int ShownHeight(const ControlRow& box) {
  int bottom = 0;
  for (const ControlRow* child : FormChildren(box.name)) {
    if (Shown(*child)) bottom = std::max(bottom, Bottom(*child) - RaisedBy(*child));
  }
  return std::min(box.height, bottom + 8);
}

void FormLines(std::string_view parent, std::string& lines) {
  for (const ControlRow* row : FormChildren(parent)) {
    // The page applies every change at once and has no OK, Cancel or links.
    if (!Shown(*row)) continue;
    if (parent.empty() && row->kind != ControlKind::GroupBox) continue;
    std::string kind;
    std::string about;
    std::string caption(row->caption);
    int height = row->height;
    switch (row->kind) {
      case ControlKind::GroupBox:
        kind = "box";
        height = ShownHeight(*row);
        break;
      case ControlKind::TrackBar:
        kind = "range";
        if (row->storeValue == "CellSize") {
          for (int index = 0; index <= row->rangeMax; ++index) {
            about += (index ? ";" : "") + std::to_string(CellSizePixels(index));
          }
        }
        break;
      case ControlKind::CheckBox:
        kind = "check";
        if (caption.empty()) about = OverlappedBox(*row);
        break;
      case ControlKind::Edit:
        kind = "text";
        caption.clear();
        break;
      case ControlKind::ComboBox:
        kind = "font";
        break;
      case ControlKind::ColourList:
        kind = "colour";
        for (const NamedColour& named : NamedColours) {
          std::string name;
          for (const wchar_t* c = named.Name; *c; ++c) name += static_cast<char>(*c);
          about += (about.empty() ? "" : ";") + name + "=" + std::to_string(named.Colour);
        }
        break;
      case ControlKind::Button:
        kind = "picker";
        break;
      case ControlKind::Label:
        kind = "label";
        about = LabelRole(*row);
        if (about == "note") caption = NoKatakanaNote;
        break;
      default:
        continue;
    }
    lines += kind + "|" + std::string(row->name) + "|" + std::string(row->parent) + "|" +
             std::to_string(row->left) + "|" + std::to_string(row->top - RaisedBy(*row)) + "|" +
             std::to_string(row->width) + "|" + std::to_string(height) + "|" + caption + "|" +
             std::string(row->storeValue) + "|" + std::to_string(row->rangeMax) + "|" + about +
             "|" + std::to_string(row->flags) + "\n";
    if (row->kind == ControlKind::GroupBox) FormLines(row->name, lines);
  }
}

}  // namespace

// The dialog's form as the page's panel shows it: its caption, then its group boxes and what they
// hold in the dialog's tab order, one line each:
// "kind|name|parent|left|top|width|height|caption|store value|range|about|flags".
DRELLOW_EXPORT(panel_form) const char* PanelForm() {
  std::string lines = std::string(ConfigForm.caption) + "\n";
  FormLines("", lines);
  return Out(lines);
}
