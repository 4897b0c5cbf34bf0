#pragma once

#include <string_view>

namespace drellow {

// Whether a system's time format writes the hours 1..12. Each system layer reads its user's
// format and asks here, so the rules are tested natively.

// A Windows time pattern (LOCALE_STIMEFORMAT, such as "h:mm:ss tt" or "HH:mm:ss"): 'h' is the
// 12-hour hour, 'H' the 24-hour one; text in single quotes is literal.
bool TwelveHourWindowsPattern(std::wstring_view pattern);

// A POSIX strftime format (nl_langinfo(T_FMT), such as "%I:%M:%S %p" or "%H:%M:%S"): %I, %l, %r
// and %p belong to the 12-hour form; %% is a literal percent.
bool TwelveHourPosixFormat(std::string_view format);

}  // namespace drellow
