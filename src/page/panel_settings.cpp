#include "page/panel_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "config/config_form.h"
#include "config/dialog_store.h"
#include "config/engine_reader.h"
#include "config/palette.h"
#include "config/settings_store.h"
#include "platform/pixel_surface.h"

namespace drellow {

namespace {

const std::string KeyPath(StoreKeyPath);

bool ControlByte(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}

std::string PanelText(PanelView& view) {
  std::string lines;
  for (const std::string_view name : StoreValueNames) {
    if (name == "FirstUse") continue;
    lines += std::string(name) + "=" + EscapeLineValue(view.Values()[std::string(name)]) + "\n";
  }
  return lines;
}

std::string ExtrasText(const EngineSettings& settings) {
  return "FontColour=" + std::to_string(settings.FontColour) +
         "\nTextA8=" + std::to_string(settings.Katakana ? 1 : 0) +
         "\nMonitors=" + std::to_string(static_cast<int>(settings.Monitors)) +
         "\nGlow=" + std::to_string(static_cast<int>(settings.Glow)) +
         "\nClock=" + std::to_string(settings.Clock ? 1 : 0) + "\n";
}

std::string HexByte(unsigned byte) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", byte & 0xFFu);
  return hex;
}

// "hex(T):" and the bytes, continued as regedit continues them, two spaces in.
std::string HexLine(std::string line, std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
  char kind[16];
  std::snprintf(kind, sizeof kind, "hex(%x):", static_cast<unsigned>(type));
  line += type == value_type::Binary ? "hex:" : kind;
  std::size_t column = line.size();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    line += HexByte(bytes[i]);
    column += 2;
    if (i + 1 == bytes.size()) break;
    line += ',';
    if (++column > 76) {
      line += "\\\n  ";
      column = 2;
    }
  }
  return line + "\n";
}

std::string RegLine(const std::string& name, const RegistryValue& value) {
  std::string line = "\"" + name + "\"=";
  if (value.type == value_type::Dword && value.data.size() == 4) {
    const std::uint32_t bits = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                               static_cast<std::uint32_t>(value.data[3]) << 24;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", bits);
    return line + "dword:" + hex + "\n";
  }
  const bool text = value.type == value_type::Sz || value.type == value_type::ExpandSz;
  const auto end = std::find(value.data.begin(), value.data.end(), std::uint8_t{0});
  if (text && std::none_of(value.data.begin(), end, ControlByte)) {
    line += "\"";
    for (auto byte = value.data.begin(); byte != end; ++byte) {
      if (*byte == '"' || *byte == '\\') line += '\\';
      line += static_cast<char>(*byte);
    }
    return line + "\"\n";
  }
  if (!text) return HexLine(line, value.type, value.data);
  // The file says version 5: its hex texts are UTF-16LE, the code page's characters, ended by a
  // zero.
  std::vector<std::uint8_t> wide;
  for (auto byte = value.data.begin(); byte != end; ++byte) {
    const char16_t unit = PixelSurface::FromCodePage(*byte);
    wide.push_back(static_cast<std::uint8_t>(unit));
    wide.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  wide.insert(wide.end(), {0, 0});
  return HexLine(line, value.type, wide);
}

}  // namespace

void PanelView::SetPosition(std::string_view trackBar, int position) {
  const ControlRow* row = FindFormControl(trackBar);
  if (!row) return;
  values_[std::string(row->storeValue)] = std::to_string(std::clamp(position, 0, row->rangeMax));
}

int PanelView::Position(std::string_view trackBar) {
  const ControlRow* row = FindFormControl(trackBar);
  return row ? std::clamp(Number(row->storeValue), 0, row->rangeMax) : 0;
}

bool PanelView::Checked(std::string_view checkBox) {
  const ControlRow* row = FindFormControl(checkBox);
  return row && Number(row->storeValue) != 0;
}

std::string PanelView::Text(std::string_view edit) {
  const ControlRow* row = FindFormControl(edit);
  return row ? values_[std::string(row->storeValue)] : std::string();
}

void PanelView::SetColour(std::uint32_t colour) {
  values_[std::string(FontColourName)] = std::to_string(colour);
}

// The panel's colour as the saver would take it: anything but a 24-bit colour is the default.
std::uint32_t PanelView::Colour() {
  const std::string& text = values_[std::string(FontColourName)];
  char* end = nullptr;
  const unsigned long long colour = std::strtoull(text.c_str(), &end, 10);
  const bool valid = !text.empty() && *end == '\0' && colour <= 0x00FFFFFF;
  return valid ? static_cast<std::uint32_t>(colour) : defaults::FontColour;
}

void PanelView::Set(std::string_view control, std::string value) {
  if (const ControlRow* row = FindFormControl(control)) {
    values_[std::string(row->storeValue)] = std::move(value);
  }
}

int PanelView::Number(std::string_view name) {
  return std::atoi(values_[std::string(name)].c_str());
}

std::string EscapeLineValue(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '\\') {
      escaped += "\\\\";
    } else if (ControlByte(byte)) {
      escaped += "\\x" + HexByte(byte);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string UnescapeLineValue(std::string_view escaped) {
  std::string value;
  value.reserve(escaped.size());
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\\' && i + 1 < escaped.size() && escaped[i + 1] == '\\') {
      value += '\\';
      ++i;
    } else if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x' &&
               digit(escaped[i + 2]) >= 0 && digit(escaped[i + 3]) >= 0) {
      value += static_cast<char>(digit(escaped[i + 2]) * 16 + digit(escaped[i + 3]));
      i += 3;
    } else {
      value += escaped[i];  // a backslash before anything else is itself
    }
  }
  return value;
}

void ReadSettingsLines(std::string_view lines, PanelView& view) {
  while (!lines.empty()) {
    const auto end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    const auto equals = line.find('=');
    if (equals != std::string_view::npos) {
      view.Values()[std::string(line.substr(0, equals))] =
          UnescapeLineValue(line.substr(equals + 1));
    }
  }
}

// The panel reads a store as the dialog does; the values beyond the 23 as the engine takes them.
std::string PanelLinesOfStore(MemoryRegistry& registry) {
  PanelView view;
  MemoryRegistryKey key(registry);
  ReadDialogSettings(key, view);
  return PanelText(view) + ExtrasText(StoredEngineSettings(key));
}

std::string PanelLinesOfDefaults() {
  PanelView view;
  ApplyDialogDefaults(view);
  return PanelText(view) + ExtrasText(EngineSettings{});
}

std::string ExportRegFile(std::string_view lines) {
  PanelView view;
  ReadSettingsLines(lines, view);
  MemoryRegistry written;
  MemoryRegistryKey key(written);
  if (!key.OpenOrCreate(KeyPath)) return {};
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
  return reg;
}

}  // namespace drellow
