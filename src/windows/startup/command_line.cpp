#include "windows/startup/command_line.h"

#include <charconv>

namespace drellow {

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  while (true) {
    while (i < n && IsSeparator(commandLine[i])) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || !IsSeparator(commandLine[i]))) {
      if (commandLine[i] == '"') {
        quoted = !quoted;
      } else {
        word += commandLine[i];
      }
      ++i;
    }
    words.push_back(word);
  }
  // The first word is the program's own path.
  if (!words.empty()) words.erase(words.begin());
  return words;
}

bool StrToInt32(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size()) return false;
  if (text[i] == '$') {
    const char* first = text.data() + i + 1;
    const char* last = text.data() + text.size();
    std::uint32_t v = 0;
    const auto [end, error] = std::from_chars(first, last, v, 16);
    if (first == last || error != std::errc() || end != last) return false;
    value = static_cast<std::int32_t>(v);
    return true;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483647) return false;
  }
  value = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}

std::int32_t ParseParentWindow(const std::vector<std::string>& args) {
  std::int32_t value = 0;
  return (args.size() >= 2 && StrToInt32(args[1], value)) ? value : 0;
}

StartDecision ParseCommandLine(const std::vector<std::string>& args,
                               const std::function<WindowHandle()>& foregroundWindow) {
  StartDecision decision;
  if (args.empty()) {
    decision.RunMode = ModeConfigure;
    return decision;
  }
  std::string first = args[0];
  for (char& c : first) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The letter is the second character; a one-character argument has none and runs the saver.
  const char letter = first.size() >= 2 ? first[1] : '\0';
  if (letter == 'C') {
    decision.RunMode = ModeConfigureChild;
    decision.StartForeground = foregroundWindow();
    return decision;
  }
  if (letter == 'A' && args.size() >= 2) {
    decision.RunMode = ModeChangePassword;
    decision.ParentWindow = ParseParentWindow(args);
    return decision;
  }
  if (letter == 'P' && args.size() >= 2) {
    decision.RunMode = ModePreview;
    decision.ParentWindow = ParseParentWindow(args);
    return decision;
  }
  decision.RunMode = ModeSaver;
  decision.StartForeground = foregroundWindow();
  return decision;
}

void Dispatch(const StartDecision& decision, const Activities& activities) {
  switch (decision.RunMode) {
    case ModeSaver:
      activities.FullScreen();
      if (decision.StartForeground != nullptr) {
        activities.SetForeground(decision.StartForeground);
      }
      break;
    case ModeConfigure:
    case ModeConfigureChild:
      activities.Config(decision.StartForeground);
      break;
    case ModePreview:
      if (decision.ParentWindow != 0) activities.Preview(decision.ParentWindow);
      break;
    case ModeChangePassword:
      if (decision.ParentWindow != 0) activities.ChangePassword(decision.ParentWindow);
      break;
    default:
      break;
  }
}

}  // namespace drellow
