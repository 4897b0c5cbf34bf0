#include "config/memory_registry.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/pixel_surface.h"

namespace drellow {

namespace {

char FoldChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldChar(c);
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

// One change a file asks for; a file is parsed whole before any change is applied. A value
// belongs to the key of the section it follows, so only sections carry a path: a long path is
// held once, however many values follow it.
struct RegOperation {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
  std::string key;  // for CreateKey and DeleteKey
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

// A UTF-16 unit as the ANSI functions give it: its Windows-1252 byte, '?' when it has none.
std::uint8_t CodePageByte(unsigned unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) return static_cast<std::uint8_t>(unit);
  for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
    if (PixelSurface::FromCodePage(static_cast<unsigned char>(byte)) == unit) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return '?';
}

// Version 5 files give string types in UTF-16LE; the ANSI view holds one byte per character.
std::optional<std::vector<std::uint8_t>> NarrowUtf16(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> narrow;
  narrow.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    narrow.push_back(CodePageByte(bytes[i] | (unsigned{bytes[i + 1]} << 8)));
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
  explicit RegParser(const std::string& text) : text_(Decode(text)) {
    for (std::size_t start = 0; start < text_.size();) {
      const std::size_t end = std::min(text_.find('\n', start), text_.size());
      lines_.push_back(std::string_view(text_).substr(start, end - start));
      start = end + 1;
    }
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
    if (deletion) {
      operations_.push_back({RegOperation::DeleteKey, *path, {}, {}});
      inCurrentUser_ = false;  // values under a deleted key are dropped
    } else {
      operations_.push_back({RegOperation::CreateKey, *path, {}, {}});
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

    RegOperation operation{RegOperation::SetValue, {}, name, {}};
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

  std::string text_;
  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  bool version5_ = false;
  bool sectionOpen_ = false;
  bool inCurrentUser_ = false;
  std::vector<RegOperation> operations_;
  const char* problem_ = nullptr;
  std::string error_;
};

}  // namespace

// MemoryRegistry

bool MemoryRegistry::FoldedLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(FoldChar(x)) < static_cast<unsigned char>(FoldChar(y));
  });
}

MemoryRegistry::MemoryRegistry() = default;

std::string MemoryRegistry::TooLargeError() {
  return "larger than a settings file can be (" + std::to_string(MaxRegFileSize) +
         " bytes at most)";
}

MemoryRegistry::Key::Key(const Key& other) : values(other.values), nextOrder(other.nextOrder) {
  for (const auto& [name, sub] : other.subkeys) subkeys.emplace(name, std::make_unique<Key>(*sub));
}

MemoryRegistry::Key& MemoryRegistry::Key::operator=(const Key& other) {
  if (this != &other) *this = Key(other);
  return *this;
}

bool MemoryRegistry::LoadRegText(const std::string& text) {
  if (text.size() > MaxRegFileSize) {
    loadError_ = TooLargeError();
    return false;
  }
  RegParser parser(text);
  const auto operations = parser.Parse();
  loadError_ = parser.Error();
  if (!operations) return false;
  // Values go to the key of the section before them; a section that was deleted, or of another
  // hive, holds none.
  Key* current = nullptr;
  for (const RegOperation& operation : *operations) {
    switch (operation.kind) {
      case RegOperation::CreateKey:
        current = MakeKey(operation.key);
        break;
      case RegOperation::DeleteKey:
        DeleteKey(operation.key);
        current = nullptr;
        break;
      case RegOperation::SetValue:
        if (current) SetValueIn(*current, operation.name, operation.value);
        break;
      case RegOperation::DeleteValue:
        if (current) current->values.erase(operation.name);
        break;
    }
  }
  return true;
}

namespace {

// The path's key names, in order; the path must have no problem.
template <typename Visit>
bool ForEachName(std::string_view path, Visit visit) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.empty()) return true;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    if (!visit(path.substr(start, end == std::string_view::npos ? end : end - start))) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

const MemoryRegistry::Key* MemoryRegistry::FindKey(std::string_view path) const {
  if (PathProblem(path) != nullptr) return nullptr;
  const Key* key = &root_;
  const bool found = ForEachName(path, [&key](std::string_view name) {
    const auto sub = key->subkeys.find(name);
    if (sub == key->subkeys.end()) return false;
    key = sub->second.get();
    return true;
  });
  return found ? key : nullptr;
}

MemoryRegistry::Key* MemoryRegistry::FindKey(std::string_view path) {
  return const_cast<Key*>(std::as_const(*this).FindKey(path));
}

bool MemoryRegistry::KeyExists(const std::string& path) const {
  return FindKey(path) != nullptr;
}

MemoryRegistry::Key* MemoryRegistry::MakeKey(std::string_view path) {
  if (PathProblem(path) != nullptr) return nullptr;
  Key* key = &root_;
  ForEachName(path, [&key](std::string_view name) {
    auto sub = key->subkeys.find(name);
    if (sub == key->subkeys.end()) {
      sub = key->subkeys.emplace(std::string(name), std::make_unique<Key>()).first;
    }
    key = sub->second.get();
    return true;
  });
  return key;
}

void MemoryRegistry::CreateKey(const std::string& path) {
  MakeKey(path);
}

void MemoryRegistry::DeleteKey(const std::string& path) {
  const auto clean = CleanPath(path);
  if (!clean || clean->empty()) return;
  const std::size_t slash = clean->rfind('\\');
  Key* parent = slash == std::string::npos ? &root_ : FindKey(clean->substr(0, slash));
  if (parent) parent->subkeys.erase(clean->substr(slash + 1));
}

std::optional<RegistryValue> MemoryRegistry::Find(const std::string& key,
                                                  const std::string& name) const {
  const Key* found = FindKey(key);
  if (!found) return std::nullopt;
  const auto value = found->values.find(name);
  if (value == found->values.end()) return std::nullopt;
  return value->second.value;
}

void MemoryRegistry::SetValueIn(Key& key, const std::string& name, RegistryValue value) {
  const auto [entry, added] = key.values.try_emplace(name);
  if (added) entry->second.order = key.nextOrder++;
  entry->second.value = std::move(value);
}

void MemoryRegistry::SetValue(const std::string& key, const std::string& name,
                              RegistryValue value) {
  if (Key* found = MakeKey(key)) SetValueIn(*found, name, std::move(value));
}

void MemoryRegistry::DeleteValue(const std::string& key, const std::string& name) {
  if (Key* found = FindKey(key)) found->values.erase(name);
}

namespace {

template <typename Values>
std::vector<const typename Values::value_type*> InOrder(const Values& values) {
  std::vector<const typename Values::value_type*> entries;
  entries.reserve(values.size());
  for (const auto& entry : values) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
  return entries;
}

}  // namespace

std::vector<std::string> MemoryRegistry::ValueNames(const std::string& key) const {
  std::vector<std::string> names;
  if (const Key* found = FindKey(key)) {
    for (const auto* entry : InOrder(found->values)) names.push_back(entry->first);
  }
  return names;
}

bool MemoryRegistry::SameContents(const MemoryRegistry& other) const {
  // Walked with a list of pairs rather than recursion: a tree may be 512 levels deep.
  std::vector<std::pair<const Key*, const Key*>> pending{{&root_, &other.root_}};
  while (!pending.empty()) {
    const auto [mine, theirs] = pending.back();
    pending.pop_back();
    if (mine->subkeys.size() != theirs->subkeys.size() ||
        mine->values.size() != theirs->values.size()) {
      return false;
    }
    for (auto a = mine->subkeys.begin(), b = theirs->subkeys.begin(); a != mine->subkeys.end();
         ++a, ++b) {
      if (a->first != b->first) return false;
      pending.emplace_back(a->second.get(), b->second.get());
    }
    const auto myValues = InOrder(mine->values), theirValues = InOrder(theirs->values);
    for (std::size_t i = 0; i < myValues.size(); ++i) {
      if (myValues[i]->first != theirValues[i]->first ||
          myValues[i]->second.value != theirValues[i]->second.value) {
        return false;
      }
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
