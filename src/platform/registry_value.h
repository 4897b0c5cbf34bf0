#pragma once

// Registry values as raw bytes and the read rules every RegistryKey applies to them. Kept apart
// from MemoryRegistry so the screen saver links these rules without the .reg file reader and the
// stream library it brings.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drellow {

// Registry value types, numbered as Windows numbers them. A value may carry any other number too.
namespace value_type {
inline constexpr std::uint32_t Sz = 1;
inline constexpr std::uint32_t ExpandSz = 2;
inline constexpr std::uint32_t Binary = 3;
inline constexpr std::uint32_t Dword = 4;
inline constexpr std::uint32_t DwordBigEndian = 5;
inline constexpr std::uint32_t MultiSz = 7;
inline constexpr std::uint32_t Qword = 11;
}  // namespace value_type

struct RegistryValue {
  std::uint32_t type = value_type::Binary;
  std::vector<std::uint8_t> data;

  bool operator==(const RegistryValue&) const = default;
};

// The read rules on raw data, shared by every RegistryKey implementation.
std::optional<std::int32_t> IntegerFromValue(std::uint32_t type, const std::uint8_t* data,
                                             std::size_t size);
std::optional<std::string> TextFromValue(std::uint32_t type, const std::uint8_t* data,
                                         std::size_t size);

}  // namespace drellow
