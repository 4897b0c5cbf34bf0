// The command line: any text splits the same way every time, into words that split again as they
// are, and gives exactly one decision, whose activity, parent window and front window follow the
// command-line rules. Input: one byte (bit 0: a window is in front at start), then the command
// line as the process gets it, the program's path first.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "windows/startup/command_line.h"

namespace drellow {
namespace {

const WindowHandle kFront = reinterpret_cast<WindowHandle>(0x1234);

std::string Describe(const std::string& line) {
  return "command line \"" + line + "\"";
}

// The second argument as the rules spell a parent window, worked out apart from StrToInt32:
// leading blanks, then a signed decimal of magnitude at most 2147483647, or '$' and hexadecimal
// digits worth at most FFFFFFFF. 0 for anything else.
std::int32_t ExpectedParent(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const bool hex = text[i] == '$';
  bool negative = false;
  if (hex) {
    ++i;
  } else if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return 0;
  const std::string allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (text.find_first_not_of(allowed, i) != std::string::npos) return 0;
  const std::size_t first = std::min(text.find_first_not_of('0', i), text.size());
  const std::string digits = text.substr(first);
  // Longer than the largest number allowed, whatever the digits: no number.
  if (digits.size() > (hex ? 8u : 10u)) return 0;
  const unsigned long long value = digits.empty() ? 0 : std::stoull(digits, nullptr, hex ? 16 : 10);
  if (hex) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (value > 2147483647ull) return 0;
  return static_cast<std::int32_t>(negative ? -static_cast<long long>(value)
                                            : static_cast<long long>(value));
}

std::int32_t ExpectedMode(const std::vector<std::string>& args) {
  if (args.empty()) return ModeConfigure;
  char letter = args[0].size() >= 2 ? args[0][1] : '\0';
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter == 'C') return ModeConfigureChild;
  if (letter == 'A' && args.size() >= 2) return ModeChangePassword;
  if (letter == 'P' && args.size() >= 2) return ModePreview;
  return ModeSaver;
}

void CheckSplitting(const std::string& line, const std::vector<std::string>& args) {
  DRELLOW_FUZZ_CHECK(SplitCommandLine(line) == args, Describe(line) + " splits differently");
  // Quotes only group; every word, quoted again, comes back as it was.
  std::string again = "prog";
  for (const std::string& arg : args) {
    DRELLOW_FUZZ_CHECK(arg.find('"') == std::string::npos, Describe(line) + ": a quote is kept");
    again += " \"" + arg + "\"";
  }
  DRELLOW_FUZZ_CHECK(SplitCommandLine(again) == args,
                     Describe(line) + ": its words do not split again as they are");
}

void CheckDecision(const std::string& line, const std::vector<std::string>& args, bool front) {
  int asked = 0;
  const auto foreground = [&] {
    ++asked;
    return front ? kFront : WindowHandle{nullptr};
  };
  const StartDecision d = ParseCommandLine(args, foreground);
  const int askedOnce = asked;
  const StartDecision again = ParseCommandLine(args, foreground);
  DRELLOW_FUZZ_CHECK(again.RunMode == d.RunMode && again.ParentWindow == d.ParentWindow &&
                         again.StartForeground == d.StartForeground,
                     Describe(line) + ": a second decision differs");
  // Arguments after the second are never looked at.
  const std::vector<std::string> firstTwo(args.begin(),
                                          args.begin() + std::min<std::size_t>(args.size(), 2));
  const StartDecision cut = ParseCommandLine(firstTwo, foreground);
  DRELLOW_FUZZ_CHECK(cut.RunMode == d.RunMode && cut.ParentWindow == d.ParentWindow,
                     Describe(line) + ": a third argument changes the decision");

  DRELLOW_FUZZ_CHECK(d.RunMode == ExpectedMode(args),
                     Describe(line) + ": mode " + std::to_string(d.RunMode));
  const bool hasParent = d.RunMode == ModePreview || d.RunMode == ModeChangePassword;
  const std::int32_t parent = hasParent ? ExpectedParent(args[1]) : 0;
  DRELLOW_FUZZ_CHECK(d.ParentWindow == parent, Describe(line) + ": parent window " +
                                                   std::to_string(d.ParentWindow) +
                                                   ", the rules give " + std::to_string(parent));
  const bool recordsFront = d.RunMode == ModeConfigureChild || d.RunMode == ModeSaver;
  DRELLOW_FUZZ_CHECK(
      askedOnce == (recordsFront ? 1 : 0),
      Describe(line) + ": the front window was asked for " + std::to_string(askedOnce) + " times");
  DRELLOW_FUZZ_CHECK(d.StartForeground == (recordsFront && front ? kFront : nullptr),
                     Describe(line) + ": wrong front window recorded");

  // Exactly one activity, given its part of the decision; none for a preview or password change
  // without a parent window. The front window comes back only after the saver.
  std::vector<std::string> ran;
  Activities a;
  a.FullScreen = [&] { ran.push_back("saver"); };
  a.Config = [&](WindowHandle owner) {
    ran.push_back(owner == d.StartForeground ? "config" : "config with another owner");
  };
  a.Preview = [&](std::int32_t p) { ran.push_back(p == parent ? "preview" : "preview elsewhere"); };
  a.ChangePassword = [&](std::int32_t p) {
    ran.push_back(p == parent ? "password" : "password elsewhere");
  };
  a.SetForeground = [&](WindowHandle w) { ran.push_back(w == kFront ? "front" : "other front"); };
  Dispatch(d, a);
  std::vector<std::string> expected;
  switch (d.RunMode) {
    case ModeConfigure:
    case ModeConfigureChild:
      expected = {"config"};
      break;
    case ModeSaver:
      expected = {"saver"};
      if (front) expected.push_back("front");
      break;
    case ModePreview:
      if (parent != 0) expected = {"preview"};
      break;
    case ModeChangePassword:
      if (parent != 0) expected = {"password"};
      break;
  }
  DRELLOW_FUZZ_CHECK(ran == expected, Describe(line) + ": the wrong activities ran");
}

}  // namespace
}  // namespace drellow

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  drellow::fuzz::Input input(data, size);
  const bool front = (input.Byte() & 1) != 0;
  const std::string line = input.Rest();
  const std::vector<std::string> args = drellow::SplitCommandLine(line);
  drellow::CheckSplitting(line, args);
  drellow::CheckDecision(line, args, front);
  return 0;
}
