// The .reg reader behind the headless runner, the hack and the page's import: any bytes either
// load, the same way every time, or are refused with an error that names a line of the file that
// holds something (a blank file says so), and a refused file changes nothing. What a loaded file
// keeps is in proportion to its size, whatever its key paths. Input: the file's bytes (scripts/fuzz
// gives up to 256 KB).
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/memory_registry.h"
#include "config/settings_store.h"
#include "fuzz_support.h"

namespace drellow {
namespace {

// The file's lines as the reader numbers them, worked out apart from it: a UTF-16LE file (by its
// byte-order mark) holds one character per unit, '?' for those beyond one byte; a UTF-8 mark is
// no character.
std::vector<std::string> Lines(const std::string& raw) {
  std::string text = raw;
  if (raw.size() >= 2 && raw[0] == '\xFF' && raw[1] == '\xFE') {
    text.clear();
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
      text += raw[i + 1] == '\0' ? raw[i] : '?';
    }
  } else if (raw.rfind("\xEF\xBB\xBF", 0) == 0) {
    text = raw.substr(3);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool Blank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

// A registry that already holds something, the store among it.
MemoryRegistry Holding() {
  MemoryRegistry registry;
  registry.SetValue(std::string(StoreKeyPath), "FirstUse", {value_type::Dword, {0, 0, 0, 0}});
  registry.SetValue(std::string(StoreKeyPath), "CustomText", {value_type::Sz, {'M', 'X', 0}});
  registry.SetValue("Software\\Other\\Deeper", "", {value_type::Binary, {1, 2, 3}});
  return registry;
}

void CheckRefusal(const std::string& raw, const MemoryRegistry& registry) {
  const std::string& error = registry.LoadError();
  const std::vector<std::string> lines = Lines(raw);
  if (error.rfind("blank file: ", 0) == 0) {
    for (const std::string& line : lines) {
      DRELLOW_FUZZ_CHECK(Blank(line), "\"" + error + "\" for a file with something in it");
    }
    return;
  }
  std::size_t digits = 0;
  const bool named = error.rfind("line ", 0) == 0 &&
                     (digits = error.find_first_not_of("0123456789", 5)) != std::string::npos &&
                     digits > 5 && digits <= 12 && error.compare(digits, 2, ": ") == 0 &&
                     error.size() > digits + 2;
  DRELLOW_FUZZ_CHECK(named, "the error \"" + error + "\" names no line and no reason");
  const std::size_t number = std::stoull(error.substr(5, digits - 5));
  DRELLOW_FUZZ_CHECK(number >= 1 && number <= lines.size(),
                     "\"" + error + "\" in a file of " + std::to_string(lines.size()) + " lines");
  DRELLOW_FUZZ_CHECK(!Blank(lines[number - 1]), "\"" + error + "\" names a blank line");
  DRELLOW_FUZZ_CHECK(registry.SameContents(Holding()), "a refused file changed the registry");
}

void CheckLoaded(const std::string& raw, const MemoryRegistry& registry) {
  DRELLOW_FUZZ_CHECK(registry.LoadError().empty(),
                     "an error after loading: " + registry.LoadError());
  MemoryRegistry again = Holding();
  DRELLOW_FUZZ_CHECK(again.LoadRegText(raw) && again.SameContents(registry),
                     "the same file loads differently");
  // Whatever the file stored, the store reads by the registry's rules: an integer only from a
  // DWORD of at most 4 bytes, text refused only from a value with data of another type.
  MemoryRegistryKey key(again);
  if (!key.OpenExisting(std::string(StoreKeyPath))) return;
  for (std::string_view name : StoreValueNames) {
    const std::string n(name);
    const auto stored = again.Find(std::string(StoreKeyPath), n);
    const bool dword = stored && stored->type == value_type::Dword && stored->data.size() <= 4;
    DRELLOW_FUZZ_CHECK(key.ReadInteger(n).has_value() == dword, n + " read as an integer wrongly");
    const bool text = !stored || stored->data.empty() || stored->type == value_type::Sz ||
                      stored->type == value_type::ExpandSz;
    DRELLOW_FUZZ_CHECK(key.ReadText(n).has_value() == text, n + " read as text wrongly");
  }
}

}  // namespace
}  // namespace drellow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  drellow::MemoryRegistry registry = drellow::Holding();
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  const bool loaded = registry.LoadRegText(raw);
  // A key costs under 200 bytes however short its name; a long path must not cost its length
  // at every level, nor a value the length of its key's path.
  const std::size_t held = __sanitizer_get_current_allocated_bytes() - before;
  DRELLOW_FUZZ_CHECK(held <= 128 * size + (64 << 10),
                     std::to_string(held) + " bytes kept from a file of " + std::to_string(size));
  if (loaded) {
    drellow::CheckLoaded(raw, registry);
  } else {
    drellow::CheckRefusal(raw, registry);
  }
  return 0;
}
