#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_display.h"
#include "platform/output_scale.h"
#include "wayland/saver_input.h"
#include "wayland/wayland_options.h"

namespace drellow {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : line + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

struct WaylandFlagCase {
  std::string line;
  bool refused;
  WaylandMode mode;
  std::vector<std::string> outputs;
};

void PrintTo(const WaylandFlagCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class WaylandFlagTable : public testing::TestWithParam<WaylandFlagCase> {};

TEST_P(WaylandFlagTable, TakesOrRefuses) {
  const WaylandFlagCase& c = GetParam();
  const WaylandFlagResult result = ParseWaylandFlags(Words(c.line));
  EXPECT_EQ(!result.Error.empty(), c.refused) << result.Error;
  if (c.refused) return;
  EXPECT_EQ(result.Options.Mode, c.mode);
  EXPECT_EQ(result.Options.Outputs, c.outputs);
}

constexpr auto Window = WaylandMode::Window;
constexpr auto Wallpaper = WaylandMode::Wallpaper;
constexpr auto Saver = WaylandMode::Saver;

INSTANTIATE_TEST_SUITE_P(
    Table, WaylandFlagTable,
    testing::Values(
        WaylandFlagCase{"", false, Window, {}},
        WaylandFlagCase{"--wallpaper", false, Wallpaper, {}},
        WaylandFlagCase{"-saver", false, Saver, {}},
        WaylandFlagCase{"--saver -saver", false, Saver, {}},
        WaylandFlagCase{
            "--wallpaper --output DP-1 --output HDMI-A-1", false, Wallpaper, {"DP-1", "HDMI-A-1"}},
        // The hack's settings flags, with the same names and rules.
        WaylandFlagCase{"--saver -density 7 -font-colour #FFBF00 -text-a8 1", false, Saver, {}},
        WaylandFlagCase{"-settings a.reg -seed 42 -frames 10 -trace-hash", false, Window, {}},
        WaylandFlagCase{"-density huge", false, Window, {}},
        // Refused: what is not this program's, and flags without their values.
        WaylandFlagCase{"--wallpaper --saver", true, Window, {}},
        WaylandFlagCase{"--window --wallpaper", true, Window, {}},
        WaylandFlagCase{"--output", true, Window, {}}, WaylandFlagCase{"-root", true, Window, {}},
        WaylandFlagCase{"-window-id 0x10", true, Window, {}},
        WaylandFlagCase{"wallpaper", true, Window, {}},
        WaylandFlagCase{"-density", true, Window, {}},
        WaylandFlagCase{"-seed -1", true, Window, {}},
        WaylandFlagCase{"-settings", true, Window, {}}));

TEST(WaylandFlags, UsageNamesTheModesAndTheSettings) {
  EXPECT_TRUE(ParseWaylandFlags({"--help"}).Help);
  EXPECT_TRUE(ParseWaylandFlags({"--saver", "-version"}).Version);
  const std::string usage = WaylandUsage("drellow-wayland");
  for (const char* flag : {"--wallpaper", "--saver", "--window", "--output", "-settings",
                           "-font-colour", "-text-a8", "-trace-hash"}) {
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  }
}

TEST(WaylandFlags, TheSettingsFileOfTheUsersConfiguration) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string file;
  };
  for (const Case& c : {
           Case{"/home/a/.cfg", "/home/a", "/home/a/.cfg/drellow/settings.reg"},
           Case{nullptr, "/home/a", "/home/a/.config/drellow/settings.reg"},
           Case{"", "/home/a", "/home/a/.config/drellow/settings.reg"},
           // A relative XDG_CONFIG_HOME is to be ignored.
           Case{"cfg", "/home/a", "/home/a/.config/drellow/settings.reg"},
           Case{nullptr, nullptr, ""},
           Case{nullptr, "relative", ""},
       }) {
    EXPECT_EQ(DefaultSettingsFile(c.xdg, c.home), c.file)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(OutputScale, CellsFollowTheScaleAsTheSaverFollowsTheDensity) {
  struct Case {
    int scale120;
    int pixelsPerInch;
    int bufferOf1000;
    int cellOf24;  // the default cell size's side
  };
  for (const Case& c : {
           Case{120, 96, 1000, 24}, Case{240, 192, 2000, 48},
           Case{180, 144, 1500, 36},  // 150 %, as Windows' 144 pixels per inch
           Case{150, 120, 1250, 30},  // 125 %
           Case{126, 101, 1050, 25},  // 105 %, rounded to the nearest
           Case{360, 288, 3000, 72}, Case{0, 96, 1000, 24},  // no scale known: as scale 1
       }) {
    EXPECT_EQ(PixelsPerInchOfScale(c.scale120), c.pixelsPerInch) << c.scale120;
    EXPECT_EQ(BufferSide(1000, c.scale120), c.bufferOf1000) << c.scale120;
    EXPECT_EQ(CellSide(24, EngineDisplay{1000, 1000, PixelsPerInchOfScale(c.scale120), false}),
              c.cellOf24)
        << c.scale120;
  }
}

struct InputCase {
  const char* what;
  std::vector<long long> activity;  // milliseconds after the start
  int endsAt;                       // the index of the one that ends it, -1: none does
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << c.what;
}

class SaverInputTable : public testing::TestWithParam<InputCase> {};

TEST_P(SaverInputTable, MovementEndsItOnlyWhenItGoesOn) {
  const InputCase& c = GetParam();
  SaverInput input(5000);
  int ended = -1;
  for (std::size_t i = 0; i < c.activity.size() && ended < 0; ++i) {
    if (input.Activity(5000 + c.activity[i])) ended = static_cast<int>(i);
  }
  EXPECT_EQ(ended, c.endsAt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaverInputTable,
    testing::Values(
        InputCase{"a nudge", {10, 20, 30}, -1},
        InputCase{"six moves are tolerated", {10, 20, 30, 40, 50, 60}, -1},
        InputCase{"the seventh within a period ends it", {10, 20, 30, 40, 50, 60, 70}, 6},
        // The refill falls every two seconds from the start, whatever came before it.
        InputCase{"a refill between", {1900, 1910, 1920, 1930, 1940, 2000, 2010, 2020}, -1},
        InputCase{"seven after the refill", {2000, 2010, 2020, 2030, 2040, 2050, 2060}, 6},
        InputCase{"slow drift never ends it",
                  {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500,
                   7000, 7500},
                  -1},
        InputCase{"steady movement ends it", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, 6}));

}  // namespace
}  // namespace drellow
