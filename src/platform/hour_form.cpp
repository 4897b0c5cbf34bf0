#include "platform/hour_form.h"

namespace drellow {

bool TwelveHourWindowsPattern(std::wstring_view pattern) {
  bool quoted = false;
  for (const wchar_t c : pattern) {
    if (c == L'\'') {
      quoted = !quoted;
    } else if (!quoted && c == L'h') {
      return true;
    } else if (!quoted && c == L'H') {
      return false;
    }
  }
  return false;
}

bool TwelveHourPosixFormat(std::string_view format) {
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::size_t at = i + 1;
    // GNU flags and the E and O modifiers stand between the percent and the conversion.
    while (at < format.size() &&
           std::string_view("_-0^#EO").find(format[at]) != std::string_view::npos)
      ++at;
    if (at >= format.size()) break;
    switch (format[at]) {
      case 'I':
      case 'l':
      case 'r':
      case 'p':
      case 'P':
        return true;
      case 'H':
      case 'k':
      case 'R':
      case 'T':
        return false;
      default:
        break;
    }
    i = at;
  }
  return false;
}

}  // namespace drellow
