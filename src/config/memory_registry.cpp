#include "config/memory_registry.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace drellow {

namespace {

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Why a key path cannot be used, or null: components separated by single backslashes, none
// longer than Windows allows and no deeper than a registry tree can be. One trailing backslash is
// tolerated; the empty path is the root.
const char* PathProblem(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.empty()) return nullptr;
  std::size_t depth = 0;
  for (std::size_t start = 0;; ++depth) {
    const std::size_t end = path.find('\\', start);
    const std::size_t length = (end == std::string_view::npos ? path.size() : end) - start;
    if (length == 0) return "empty key name";
    if (length > MemoryRegistry::MaxKeyNameLength) return "key name longer than 255 characters";
    if (depth + 1 > MemoryRegistry::MaxKeyDepth) return "key path deeper than 512 levels";
    if (end == std::string_view::npos) return nullptr;
    start = end + 1;
  }
}

std::optional<std::string> CleanPath(std::string_view path) {
  if (PathProblem(path) != nullptr) return std::nullopt;
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::vector<std::uint8_t> DwordBytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// .reg parsing

// One change a file asks for; a file is parsed whole before any change is applied.
struct RegOperation {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
  std::string key;
  std::string name;
  RegistryValue value;
};

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Fold(text.substr(0, prefix.size())) == prefix;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
  std::uint32_t value = 0;
  const char* last = digits.data() + digits.size();
  const auto [end, error] = std::from_chars(digits.data(), last, value, 16);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

// A quoted string at the start of `text` (which starts with the opening quote), with the escapes
// \\ and \". Consumes it from `text`.
std::optional<std::string> TakeQuoted(std::string_view& text) {
  std::string result;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return result;
    }
    if (c == '\\') {
      if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return std::nullopt;
      result += text[++i];
    } else {
      result += c;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view list) {
  std::vector<std::uint8_t> bytes;
  list = Trim(list);
  if (list.empty()) return bytes;
  while (true) {
    const std::size_t comma = list.find(',');
    const auto byte = ParseHex(Trim(list.substr(0, comma)), 2);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(*byte));
    if (comma == std::string_view::npos) return bytes;
    list.remove_prefix(comma + 1);
  }
}

// Version 5 files give string types in UTF-16LE; the ANSI view holds one byte per character.
std::optional<std::vector<std::uint8_t>> NarrowUtf16(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> narrow;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const unsigned unit = bytes[i] | (unsigned{bytes[i + 1]} << 8);
    narrow.push_back(unit < 0x100 ? static_cast<std::uint8_t>(unit) : std::uint8_t{'?'});
  }
  return narrow;
}

// The file's text as single-byte characters: a UTF-16LE file (with its byte-order mark) is
// narrowed, a UTF-8 byte-order mark dropped.
std::string Decode(const std::string& raw) {
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
      static_cast<unsigned char>(raw[1]) == 0xFE) {
    std::vector<std::uint8_t> bytes(raw.begin() + 2, raw.end());
    if (bytes.size() % 2 != 0) bytes.pop_back();
    const auto narrow = NarrowUtf16(bytes);
    return std::string(narrow->begin(), narrow->end());
  }
  if (raw.rfind("\xEF\xBB\xBF", 0) == 0) return raw.substr(3);
  return raw;
}

class RegParser {
 public:
  explicit RegParser(const std::string& text) {
    std::istringstream stream(Decode(text));
    for (std::string line; std::getline(stream, line);) lines_.push_back(line);
  }

  std::optional<std::vector<RegOperation>> Parse() {
    if (!ParseHeader()) {
      // The first line that holds anything is where the header should have been.
      error_ = next_ < lines_.size() ? "line " + std::to_string(next_ + 1) + ": " : "blank file: ";
      error_ += "no REGEDIT4 or \"Windows Registry Editor Version 5.00\" header";
      return std::nullopt;
    }
    for (; next_ < lines_.size(); ++next_) {
      const std::string_view line = Trim(lines_[next_]);
      if (line.empty() || line.front() == ';') continue;
      const std::size_t number = next_ + 1;
      const bool ok = line.front() == '[' ? ParseSection(line) : ParseValue(line);
      if (!ok) {
        error_ = "line " + std::to_string(number) + ": " + (problem_ ? problem_ : "cannot be read");
        return std::nullopt;
      }
    }
    return std::move(operations_);
  }

  // Why Parse failed, naming the line.
  const std::string& Error() const { return error_; }

 private:
  bool ParseHeader() {
    for (; next_ < lines_.size(); ++next_) {
      const std::string_view line = Trim(lines_[next_]);
      if (line.empty()) continue;
      if (line == "REGEDIT4") {
        ++next_;
        return true;
      }
      if (line == "Windows Registry Editor Version 5.00") {
        version5_ = true;
        ++next_;
        return true;
      }
      return false;
    }
    return false;
  }

  bool ParseSection(std::string_view line) {
    if (line.back() != ']') return false;
    line = line.substr(1, line.size() - 2);
    const bool deletion = !line.empty() && line.front() == '-';
    if (deletion) line.remove_prefix(1);
    const std::size_t slash = line.find('\\');
    const std::string_view hive = line.substr(0, slash);
    inCurrentUser_ = Fold(hive) == "hkey_current_user";
    if (!inCurrentUser_) {
      sectionOpen_ = true;  // another hive: its values are read and dropped
      return true;
    }
    const std::string_view under =
        slash == std::string_view::npos ? std::string_view() : line.substr(slash + 1);
    problem_ = PathProblem(under);
    const auto path = CleanPath(under);
    if (!path) return false;
    sectionOpen_ = true;
    key_ = *path;
    if (deletion) {
      operations_.push_back({RegOperation::DeleteKey, key_, {}, {}});
      inCurrentUser_ = false;  // values under a deleted key are dropped
    } else {
      operations_.push_back({RegOperation::CreateKey, key_, {}, {}});
    }
    return true;
  }

  bool ParseValue(std::string_view line) {
    if (!sectionOpen_) return false;
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (line.front() == '"') {
      auto quoted = TakeQuoted(line);
      if (!quoted) return false;
      name = *quoted;
    } else {
      return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return false;
    line = Trim(line.substr(1));

    RegOperation operation{RegOperation::SetValue, key_, name, {}};
    if (line == "-") {
      operation.kind = RegOperation::DeleteValue;
    } else if (!line.empty() && line.front() == '"') {
      auto text = TakeQuoted(line);
      if (!text || !Trim(line).empty()) return false;
      operation.value.type = value_type::Sz;
      operation.value.data.assign(text->begin(), text->end());
      operation.value.data.push_back(0);
    } else if (StartsWithFolded(line, "dword:")) {
      const auto number = ParseHex(line.substr(6), 8);
      if (!number) return false;
      operation.value = {value_type::Dword, DwordBytes(*number)};
    } else if (StartsWithFolded(line, "hex")) {
      if (!ParseHexValue(line.substr(3), operation.value)) return false;
    } else {
      return false;
    }
    if (inCurrentUser_) operations_.push_back(std::move(operation));
    return true;
  }

  // After "hex": ":" or "(type):", then bytes, continued on following lines after a backslash.
  bool ParseHexValue(std::string_view rest, RegistryValue& value) {
    value.type = value_type::Binary;
    if (!rest.empty() && rest.front() == '(') {
      const std::size_t close = rest.find(')');
      if (close == std::string_view::npos) return false;
      const auto type = ParseHex(rest.substr(1, close - 1), 8);
      if (!type) return false;
      value.type = *type;
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') return false;
    std::string list(Trim(rest.substr(1)));
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      if (++next_ >= lines_.size()) return false;
      list += Trim(lines_[next_]);
    }
    auto bytes = ParseHexBytes(list);
    if (!bytes) return false;
    if (version5_ && (value.type == value_type::Sz || value.type == value_type::ExpandSz ||
                      value.type == value_type::MultiSz)) {
      bytes = NarrowUtf16(*bytes);
      if (!bytes) return false;
    }
    value.data = std::move(*bytes);
    return true;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  bool version5_ = false;
  bool sectionOpen_ = false;
  bool inCurrentUser_ = false;
  std::string key_;
  std::vector<RegOperation> operations_;
  const char* problem_ = nullptr;
  std::string error_;
};

}  // namespace

// MemoryRegistry

MemoryRegistry::MemoryRegistry() {
  keys_.emplace("", Key{});
}

bool MemoryRegistry::LoadRegFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    loadError_ = "cannot open " + path;
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return LoadRegText(text);
}

bool MemoryRegistry::LoadRegText(const std::string& text) {
  RegParser parser(text);
  const auto operations = parser.Parse();
  loadError_ = parser.Error();
  if (!operations) return false;
  for (const RegOperation& operation : *operations) {
    switch (operation.kind) {
      case RegOperation::CreateKey:
        CreateKey(operation.key);
        break;
      case RegOperation::DeleteKey:
        DeleteKey(operation.key);
        break;
      case RegOperation::SetValue:
        SetValue(operation.key, operation.name, operation.value);
        break;
      case RegOperation::DeleteValue:
        DeleteValue(operation.key, operation.name);
        break;
    }
  }
  return true;
}

const MemoryRegistry::Key* MemoryRegistry::FindKey(const std::string& path) const {
  const auto clean = CleanPath(path);
  if (!clean) return nullptr;
  const auto found = keys_.find(Fold(*clean));
  return found == keys_.end() ? nullptr : &found->second;
}

MemoryRegistry::Key* MemoryRegistry::FindKey(const std::string& path) {
  return const_cast<Key*>(std::as_const(*this).FindKey(path));
}

bool MemoryRegistry::KeyExists(const std::string& path) const {
  return FindKey(path) != nullptr;
}

MemoryRegistry::Key* MemoryRegistry::MakeKey(const std::string& path) {
  const auto clean = CleanPath(path);
  if (!clean) return nullptr;
  // Folded once; each parent is a prefix of it, looked up without a copy.
  const std::string folded = Fold(*clean);
  Key* key = nullptr;
  for (std::size_t end = 0; end != std::string::npos;) {
    end = folded.find('\\', end + 1);
    const std::string_view prefix = std::string_view(folded).substr(0, end);
    auto found = keys_.find(prefix);
    if (found == keys_.end()) {
      found = keys_.emplace(std::string(prefix), Key{clean->substr(0, prefix.size()), {}, 0}).first;
    }
    key = &found->second;
  }
  return key;
}

void MemoryRegistry::CreateKey(const std::string& path) {
  MakeKey(path);
}

void MemoryRegistry::DeleteKey(const std::string& path) {
  const auto clean = CleanPath(path);
  if (!clean || clean->empty()) return;
  const std::string folded = Fold(*clean);
  keys_.erase(folded);
  // The subkeys are exactly the paths that start with "folded\\": one range in the sorted map.
  keys_.erase(keys_.lower_bound(folded + '\\'), keys_.lower_bound(folded + char('\\' + 1)));
}

std::optional<RegistryValue> MemoryRegistry::Find(const std::string& key,
                                                  const std::string& name) const {
  const Key* found = FindKey(key);
  if (!found) return std::nullopt;
  const auto value = found->values.find(Fold(name));
  if (value == found->values.end()) return std::nullopt;
  return value->second.value;
}

void MemoryRegistry::SetValue(const std::string& key, const std::string& name,
                              RegistryValue value) {
  Key* found = FindKey(key);
  if (!found) found = MakeKey(key);
  if (!found) return;
  const auto [entry, added] = found->values.try_emplace(Fold(name));
  if (added) entry->second = NamedValue{found->nextOrder++, name, {}};
  entry->second.value = std::move(value);
}

void MemoryRegistry::DeleteValue(const std::string& key, const std::string& name) {
  if (Key* found = FindKey(key)) found->values.erase(Fold(name));
}

std::vector<std::string> MemoryRegistry::ValueNames(const std::string& key) const {
  std::vector<const NamedValue*> values;
  if (const Key* found = FindKey(key)) {
    for (const auto& entry : found->values) values.push_back(&entry.second);
  }
  std::sort(values.begin(), values.end(),
            [](const NamedValue* a, const NamedValue* b) { return a->order < b->order; });
  std::vector<std::string> names;
  names.reserve(values.size());
  for (const NamedValue* value : values) names.push_back(value->name);
  return names;
}

bool MemoryRegistry::SameContents(const MemoryRegistry& other) const {
  if (keys_.size() != other.keys_.size()) return false;
  for (auto mine = keys_.begin(), theirs = other.keys_.begin(); mine != keys_.end();
       ++mine, ++theirs) {
    if (mine->first != theirs->first || mine->second.path != theirs->second.path) return false;
    const std::string& path = mine->second.path;
    const std::vector<std::string> names = ValueNames(path);
    if (names != other.ValueNames(path)) return false;
    for (const std::string& name : names) {
      if (Find(path, name) != other.Find(path, name)) return false;
    }
  }
  return true;
}

void MemoryRegistry::FailWriteOf(const std::string& name) {
  failingWrites_.insert(Fold(name));
}

bool MemoryRegistry::WriteFails(const std::string& name) const {
  return failingWrites_.contains(Fold(name));
}

// MemoryRegistryKey

bool MemoryRegistryKey::OpenExisting(const std::string& path) {
  Close();
  if (registry_.FailOpen || !registry_.KeyExists(path)) return false;
  open_ = true;
  path_ = path;
  ++registry_.openKeys_;
  return true;
}

bool MemoryRegistryKey::OpenOrCreate(const std::string& path) {
  Close();
  if (registry_.FailCreate || !CleanPath(path)) return false;
  registry_.CreateKey(path);
  open_ = true;
  path_ = path;
  ++registry_.openKeys_;
  return true;
}

void MemoryRegistryKey::Close() {
  if (!open_) return;
  open_ = false;
  --registry_.openKeys_;
}

std::optional<std::int32_t> MemoryRegistryKey::ReadInteger(const std::string& name) {
  if (!open_) return std::nullopt;
  const auto value = registry_.Find(path_, name);
  if (!value) return std::nullopt;
  return IntegerFromValue(value->type, value->data.data(), value->data.size());
}

std::optional<std::string> MemoryRegistryKey::ReadText(const std::string& name) {
  // A key deleted while open fails like a closed one, rather than reading as empty.
  if (!open_ || !registry_.KeyExists(path_)) return std::nullopt;
  const auto value = registry_.Find(path_, name);
  if (!value) return std::string();
  return TextFromValue(value->type, value->data.data(), value->data.size());
}

bool MemoryRegistryKey::WriteInteger(const std::string& name, std::int32_t value) {
  return Write(name, {value_type::Dword, DwordBytes(static_cast<std::uint32_t>(value))});
}

bool MemoryRegistryKey::WriteText(const std::string& name, const std::string& text) {
  RegistryValue value{value_type::Sz, {text.begin(), text.end()}};
  value.data.push_back(0);
  return Write(name, std::move(value));
}

bool MemoryRegistryKey::Write(const std::string& name, RegistryValue value) {
  if (!open_ || !registry_.KeyExists(path_) || registry_.WriteFails(name)) return false;
  registry_.SetValue(path_, name, std::move(value));
  registry_.writeLog_.push_back(name);
  return true;
}

}  // namespace drellow
