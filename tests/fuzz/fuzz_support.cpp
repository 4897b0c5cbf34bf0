#include "fuzz_support.h"

#include <optional>
#include <string_view>
#include <vector>

#include "config/settings_store.h"

namespace drellow::fuzz {

namespace {

RegistryValue Dword(std::uint32_t value) {
  return {value_type::Dword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

RegistryValue Raw(std::uint32_t type, const std::string& bytes) {
  return {type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

void ReadStore(Input& input, MemoryRegistry& registry) {
  const std::string key(StoreKeyPath);
  if ((input.Byte() & 1) == 0) return;
  registry.CreateKey(key);
  std::vector<std::string_view> names(StoreValueNames.begin(), StoreValueNames.end());
  names.insert(names.end(), ExtraValueNames.begin(), ExtraValueNames.end());
  for (std::string_view name : names) {
    if (input.AtEnd()) return;
    std::optional<RegistryValue> value;
    switch (input.Byte() % 8) {
      case 0:  // missing
        break;
      case 1:
        value = Dword(input.Number(4));
        break;
      case 2:  // a small signed number: the values near and inside the ranges
        value = Dword(static_cast<std::uint32_t>(static_cast<std::int8_t>(input.Byte())));
        break;
      case 3:
        value = Raw(value_type::Sz, input.ShortText());
        break;
      case 4:
        value = Raw(value_type::ExpandSz, input.ShortText());
        break;
      case 5:
        value = Raw(value_type::Binary, input.ShortText());
        break;
      case 6:
        value = Raw(value_type::Qword, input.Bytes(8));
        break;
      default:  // any type with any data: short DWORDs, big-endian ones, unknown types
        const std::uint32_t type = input.Byte();
        value = Raw(type, input.ShortText());
        break;
    }
    if (value) registry.SetValue(key, std::string(name), *value);
  }
}

}  // namespace drellow::fuzz
