#include "platform/registry_value.h"

#include <algorithm>

namespace drellow {

std::optional<std::int32_t> IntegerFromValue(std::uint32_t type, const std::uint8_t* data,
                                             std::size_t size) {
  if (type != value_type::Dword || size > 4) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{data[i]} << (8 * i);
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> TextFromValue(std::uint32_t type, const std::uint8_t* data,
                                         std::size_t size) {
  if (size == 0) return std::string();
  if (type != value_type::Sz && type != value_type::ExpandSz) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(data);
  return std::string(text, std::find(text, text + size, '\0'));
}

}  // namespace drellow
