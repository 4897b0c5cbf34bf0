#pragma once

#include <optional>
#include <string_view>

#include "platform/registry_value.h"

namespace drellow {

// A setting's text, from the page's address or its panel, as the registry value the store holds:
// a number the store can hold becomes a DWORD (a decimal beyond the 32-bit range is held at its
// end; hexadecimal "0x" gives the bits as written), anything else a string, which the readers
// refuse exactly as they refuse one in the registry.
RegistryValue ValueFromText(std::string_view name, std::string_view text);

// An address is typed by people, so one value it gives that cannot be read costs only itself:
// nothing when a number setting's text is not a number (the setting then keeps its default),
// otherwise the value as ValueFromText gives it.
std::optional<RegistryValue> AddressValue(std::string_view name, std::string_view text);

}  // namespace drellow
