#include "page/address_value.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "config/settings_store.h"

namespace drellow {

namespace {

bool IsTextSetting(std::string_view name) {
  return name == "CustomText" || name == "FontName";
}

}  // namespace

RegistryValue ValueFromText(std::string_view name, std::string_view text) {
  auto asText = [&] {
    RegistryValue value{value_type::Sz, std::vector<std::uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
  };
  if (IsTextSetting(name) || text.empty() || text.size() > 40) return asText();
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

std::optional<RegistryValue> AddressValue(std::string_view name, std::string_view text) {
  RegistryValue value = ValueFromText(name, text);
  if (value.type != value_type::Dword && !IsTextSetting(name)) return std::nullopt;
  return value;
}

}  // namespace drellow
