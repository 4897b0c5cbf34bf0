#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "windows/startup/command_line.h"

namespace drellow {
namespace {

WindowHandle Front() { return reinterpret_cast<WindowHandle>(0x1234); }

struct LineCase {
  std::string commandLine;  // after the program's path
  std::int32_t mode;
  std::int32_t parent;
  bool recordsForeground;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.commandLine << '"'; }

class CommandLineTable : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, DecidesModeParentAndForeground) {
  const LineCase& c = GetParam();
  const StartDecision d =
      ParseCommandLine(SplitCommandLine("C:\\Drellow.scr " + c.commandLine), Front);
  EXPECT_EQ(d.RunMode, c.mode);
  EXPECT_EQ(d.ParentWindow, c.parent);
  EXPECT_EQ(d.StartForeground, c.recordsForeground ? Front() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTable,
    testing::Values(LineCase{"", ModeConfigure, 0, false},
                    LineCase{"/c", ModeConfigureChild, 0, true},
                    LineCase{"/C", ModeConfigureChild, 0, true},
                    LineCase{"-C", ModeConfigureChild, 0, true},
                    LineCase{"/c:567", ModeConfigureChild, 0, true},
                    LineCase{"/c 123", ModeConfigureChild, 0, true},
                    LineCase{"/a 123", ModeChangePassword, 123, false},
                    LineCase{"/a 0", ModeChangePassword, 0, false},
                    LineCase{"/a xyz", ModeChangePassword, 0, false},
                    LineCase{"/a", ModeSaver, 0, true},
                    LineCase{"/p 123", ModePreview, 123, false},
                    LineCase{"/p 123 456", ModePreview, 123, false},
                    LineCase{"/P $1F", ModePreview, 31, false},
                    LineCase{"/p -5", ModePreview, -5, false},
                    LineCase{"/p abc", ModePreview, 0, false},
                    LineCase{"/p 0", ModePreview, 0, false},
                    LineCase{"/p", ModeSaver, 0, true},
                    LineCase{"/s", ModeSaver, 0, true},
                    LineCase{"/S", ModeSaver, 0, true},
                    LineCase{"-s 55", ModeSaver, 0, true},
                    LineCase{"xs", ModeSaver, 0, true},
                    LineCase{"/scr", ModeSaver, 0, true},
                    LineCase{"/x", ModeSaver, 0, true},
                    LineCase{"/", ModeSaver, 0, true},
                    LineCase{"\"/p\" \"  42\"", ModePreview, 42, false},
                    LineCase{"\t/p\x01" "99", ModePreview, 99, false}));

TEST(CommandLine, NoFrontWindowLeavesStartForegroundNull) {
  const StartDecision d = ParseCommandLine({"/s"}, [] { return WindowHandle{nullptr}; });
  EXPECT_EQ(d.RunMode, ModeSaver);
  EXPECT_EQ(d.StartForeground, nullptr);
}

TEST(CommandLine, SplitsLikeTheRuntime) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"prog", {}},
      {"\"C:\\Program Files\\Drellow.scr\" /p 12", {"/p", "12"}},
      {"prog   /c:1\t\t5  ", {"/c:1", "5"}},
      {"prog a\"b c\"d e", {"ab cd", "e"}},
      {"prog \"\" x", {"", "x"}},
      {"prog \"unterminated quote", {"unterminated quote"}},
      {"", {}},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
  }
}

TEST(CommandLine, IntegerConversionAcceptsOnlyTheListedForms) {
  const std::vector<std::pair<std::string, std::int32_t>> good = {
      {"0", 0},           {"  17", 17},         {"+8", 8},
      {"-5", -5},         {"2147483647", 2147483647}, {"-2147483647", -2147483647},
      {"$1F", 31},        {"$ff", 255},         {"$FFFFFFFF", -1},
      {"$0", 0},          {"007", 7}};
  for (const auto& [text, expected] : good) {
    std::int32_t value = 99;
    EXPECT_TRUE(StrToInt32(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  const std::vector<std::string> bad = {"",    "abc",   "12x",         "2147483648",
                                        "-2147483648", "$",   "$100000000", "$G",
                                        "0x1F", "+",    "-",          "1 2",
                                        "- 5",  "$-1",  "17 "};
  for (const auto& text : bad) {
    std::int32_t value = 99;
    EXPECT_FALSE(StrToInt32(text, value)) << text;
  }
}

TEST(Dispatch, RunsExactlyOneActivityAndRaisesTheFrontWindowOnlyAfterTheSaver) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", "config"},
      {"/c", "config"},
      {"/s", "saver,front"},
      {"/p 5", "preview"},
      {"/p 0", ""},
      {"/a 7", "password"},
      {"/a xyz", ""},
  };
  for (const Case& c : cases) {
    std::string log;
    auto note = [&log](const std::string& what) {
      if (!log.empty()) log += ",";
      log += what;
    };
    Activities a;
    a.FullScreen = [&] { note("saver"); };
    a.Config = [&](WindowHandle) { note("config"); };
    a.Preview = [&](std::int32_t) { note("preview"); };
    a.ChangePassword = [&](std::int32_t) { note("password"); };
    a.SetForeground = [&](WindowHandle w) {
      EXPECT_EQ(w, Front());
      note("front");
    };
    Dispatch(ParseCommandLine(SplitCommandLine("prog " + c.line), Front), a);
    EXPECT_EQ(log, c.expected) << c.line;
  }
}

TEST(Dispatch, HandsEachActivityItsPartOfTheDecision) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", "config owner 0"},
      {"/c:99", "config owner 4660"},
      {"/p $1F", "preview 31"},
      {"/a -5", "password -5"},
  };
  for (const Case& c : cases) {
    std::string log;
    Activities a;
    a.Config = [&](WindowHandle owner) {
      log = "config owner " + std::to_string(reinterpret_cast<std::uintptr_t>(owner));
    };
    a.Preview = [&](std::int32_t parent) { log = "preview " + std::to_string(parent); };
    a.ChangePassword = [&](std::int32_t parent) { log = "password " + std::to_string(parent); };
    Dispatch(ParseCommandLine(SplitCommandLine("prog " + c.line), Front), a);
    EXPECT_EQ(log, c.expected) << c.line;
  }
}

TEST(Dispatch, SaverWithoutFrontWindowRaisesNothing) {
  const StartDecision d = ParseCommandLine({"/s"}, [] { return WindowHandle{nullptr}; });
  bool raised = false;
  Activities a;
  a.FullScreen = [] {};
  a.SetForeground = [&](WindowHandle) { raised = true; };
  Dispatch(d, a);
  EXPECT_FALSE(raised);
}

}  // namespace
}  // namespace drellow
