#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bounds_watch.h"
#include "common/engine_rig.h"
#include "common/trace_recorder.h"
#include "config/palette.h"
#include "engine/clock_face.h"
#include "engine/tiled_rain.h"
#include "platform/hour_form.h"

namespace drellow {
namespace {

using test::Store;

TEST(HourForm, FollowsTheHourFieldOfEachSystemsTimeFormat) {
  struct Windows {
    const wchar_t* pattern;
    bool twelve;
  };
  for (const Windows& c : std::initializer_list<Windows>{
           {L"h:mm:ss tt", true},    // en-US
           {L"HH:mm:ss", false},     // de-DE, en-GB
           {L"tt hh:mm:ss", true},   // ko-KR: the marker first
           {L"H.mm.ss", false},      // fi-FI
           {L"'h'HH:mm", false},     // a quoted h is only text
           {L"'It''s' h:mm", true},  // a doubled quote stays inside the literal
           {L"", false},
       }) {
    EXPECT_EQ(TwelveHourWindowsPattern(c.pattern), c.twelve)
        << std::string(c.pattern, c.pattern + std::wcslen(c.pattern));
  }
  struct Posix {
    const char* format;
    bool twelve;
  };
  for (const Posix& c : std::initializer_list<Posix>{
           {"%r", true},           // en_US.UTF-8
           {"%I:%M:%S %p", true},  // C.UTF-8 of some systems, en_AU
           {"%l:%M:%S %P", true},
           {"%H:%M:%S", false},  // C, de_DE, en_GB
           {"%T", false},
           {"%OH:%OM:%OS", false},       // alternative digits, still 24 hours
           {"%p %I시 %M분 %S초", true},  // ko_KR
           {"%%I %H", false},            // a literal percent before I
           {"%-I:%M", true},             // a GNU flag
           {"", false},
           {"%", false},
       }) {
    EXPECT_EQ(TwelveHourPosixFormat(c.format), c.twelve) << c.format;
  }
}

TEST(ClockFace, WritesTheTimeInTheUsersFormAndFitsItAcrossHalfTheMonitor) {
  struct Time {
    WallTime time;
    const char* shown;
  };
  for (const Time& c : std::initializer_list<Time>{
           {{0, 0, false}, "00:00"},
           {{0, 0, true}, "12:00"},
           {{9, 5, false}, "09:05"},
           {{9, 5, true}, "9:05"},
           {{12, 30, true}, "12:30"},
           {{13, 45, true}, "1:45"},
           {{23, 59, false}, "23:59"},
           {{24, 60, false}, "00:00"},  // a system's odd answer still shows a time
           {{-1, -1, true}, "12:00"},
       }) {
    EXPECT_EQ(ClockFace::Text(c.time).View(), c.shown);
  }

  // Monitors in whole cells: the face is centred, fits with its margin, and "00:00" is about half
  // the width, at least one cell a dot.
  struct Monitor {
    int columns, rows, dot;
  };
  for (const Monitor& m : std::initializer_list<Monitor>{
           {42, 32, 1},     // 1024 x 768 at 24-pixel cells
           {32, 24, 1},     // a preview
           {160, 90, 3},    // 3840 x 2160 at 24
           {213, 60, 4},    // 5120 x 1440 at 24: two bands
           {480, 270, 10},  // 3840 x 2160 at 8
           {480, 40, 4},    // a low, wide monitor: the height decides
           {27, 9, 1},      // just room for the face and its margin
       }) {
    SCOPED_TRACE(std::to_string(m.columns) + "x" + std::to_string(m.rows));
    const auto face = ClockFace::For(m.columns, m.rows);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Dot(), m.dot);
    EXPECT_GE(face->Left(), 0);
    EXPECT_LE(face->Right(), m.columns);
    EXPECT_GE(face->Top(), 0);
    EXPECT_LE(face->Bottom(), m.rows);
    EXPECT_LE(std::abs(face->Left() - (m.columns - face->Right())), 1);
    EXPECT_LE(std::abs(face->Top() - (m.rows - face->Bottom())), 1);
    if (m.rows >= 40 * m.columns / 100) {
      const double share = double(ClockFace::WidestTextDots * face->Dot()) / m.columns;
      EXPECT_GT(share, 0.3);
      EXPECT_LT(share, 0.8);
    }
  }
  EXPECT_FALSE(ClockFace::For(26, 40));
  EXPECT_FALSE(ClockFace::For(100, 8));
  EXPECT_FALSE(ClockFace::For(0, 0));
}

TEST(ClockFace, LightsTheDotsOfEachDigitAndKeepsOneDotAroundThemDark) {
  auto face = ClockFace::For(27, 9);
  ASSERT_TRUE(face);
  ASSERT_TRUE(face->Show({10, 47, false}));
  EXPECT_FALSE(face->Show({10, 47, false}));
  // "10:47" drawn by the face, one character per dot: # lit, . margin, blank the rain's.
  std::string drawn;
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 27; ++c) {
      const ClockCell cell = face->At(c, r);
      drawn += cell == ClockCell::Digit ? '#' : cell == ClockCell::Margin ? '.' : ' ';
    }
    drawn += '\n';
  }
  EXPECT_EQ(drawn,
            "  ...  .....     ..........\n"
            " ..#. ..###..   ..#..#####.\n"
            " .##. .#...#.....##......#.\n"
            " ..#. .#. .#.#..#.#.  ..#..\n"
            "  .#. .#. .#...#..#....#.. \n"
            "  .#. .#. .#.#.#####..#..  \n"
            " ..#...#...#......#...#.   \n"
            " .###...###..    .#. .#.   \n"
            " ..... .....     ... ...   \n");
}

// The clock's cells as they stand on the monitor after a frame: each cell of a digit lit (only the
// bright shade on black, some of it), each cell of the margin black.
struct ClockPixels {
  int frames = 0;
  int badFrames = 0;
  std::string firstFault;

  void Check(const RasterSurface& surface, const ClockFace& face, int side, Color bright) {
    ++frames;
    bool bad = false;
    for (int row = face.Top(); row < face.Bottom() && !bad; ++row) {
      for (int column = face.Left(); column < face.Right() && !bad; ++column) {
        const ClockCell cell = face.At(column, row);
        if (cell == ClockCell::Rain) continue;
        bool ink = false, other = false;
        for (int y = row * side; y < (row + 1) * side; ++y) {
          for (int x = column * side; x < (column + 1) * side; ++x) {
            const Color p = surface.Pixel(x, y);
            ink |= p == bright;
            other |= p != bright && p != 0;
          }
        }
        const bool ok = cell == ClockCell::Digit ? ink && !other : !ink && !other;
        if (!ok) {
          bad = true;
          if (firstFault.empty()) {
            firstFault = "frame " + std::to_string(frames) + " cell " + std::to_string(column) +
                         "," + std::to_string(row) +
                         (cell == ClockCell::Digit ? " of a digit" : " of the margin");
          }
        }
      }
    }
    badFrames += bad;
  }
};

// One monitor, its engines laid out as the saver lays them out, on one raster surface.
struct Monitor {
  Monitor(int width, int height) : surface(width, height, 0x123456) {
    platform.BitmapFactory = [](int w, int h) { return std::make_unique<RasterSurface>(w, h); };
    test::StoreDefaults(registry);
  }
  TiledRain& Start(EngineObserver* observer = nullptr) {
    RandSeed = 0;
    rain = std::make_unique<TiledRain>(
        platform, surface, EngineDisplay{surface.Width(), surface.Height()}, key, observer,
        [](const Rect&, bool) {}, [&](TSaverThread& e) { engines.push_back(&e); });
    return *rain;
  }
  MemoryRegistry registry;
  MemoryRegistryKey key{registry};
  ManualPlatform platform;
  RasterSurface surface;
  std::unique_ptr<TiledRain> rain;
  std::vector<TSaverThread*> engines;
};

TEST(Clock, EveryCellOfTheDigitsIsLitAndTheMarginDarkInEveryFrame) {
  struct Case {
    const char* what;
    int width, height, cellIndex;
    bool busy;
    std::size_t bands;
  };
  const Case cases[] = {
      {"small", 1024, 768, 3, false, 1},
      {"small, busiest", 1024, 768, 3, true, 1},
      {"4K", 3840, 2160, 3, false, 1},
      {"4K, busiest", 3840, 2160, 3, true, 1},
      {"banded", 5120, 1440, 3, false, 2},
      {"banded, busiest, smallest cells", 3840, 2160, 0, true, 3},
  };
#ifdef DRELLOW_SANITIZE
  const int frames = 60;
#else
  const int frames = 300;
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Monitor monitor(c.width, c.height);
    if (c.busy) test::StoreBusy(monitor.registry);
    Store(monitor.registry, "CellSize", c.cellIndex);
    Store(monitor.registry, "Clock", 1);
    monitor.platform.Time = {21, 48, false};
    TiledRain& rain = monitor.Start();
    ASSERT_EQ(monitor.engines.size(), c.bands);
    // Every band lays out the one face of its monitor.
    const TSaverThread& first = *monitor.engines.front();
    ASSERT_TRUE(first.Face());
    for (const TSaverThread* e : monitor.engines) {
      ASSERT_TRUE(e->Face());
      EXPECT_EQ(e->Face()->Left(), first.Face()->Left());
      EXPECT_EQ(e->Face()->Dot(), first.Face()->Dot());
    }
    const int side = first.CellSize;
    const int columns = c.width / side;
    EXPECT_LE(std::abs(first.Face()->Left() - (columns - first.Face()->Right())), 1);
    const Color bright = PaletteOf(defaults::FontColour).HeadBright;
    ClockPixels pixels;
    for (int frame = 0; frame < frames; ++frame) {
      rain.DoFrame();
      // The bands' faces show the same time; any one of them says where the digits are.
      pixels.Check(monitor.surface, *monitor.engines.back()->Face(), side, bright);
    }
    EXPECT_EQ(pixels.badFrames, 0) << pixels.firstFault;
    EXPECT_EQ(first.Face()->Shown(), "21:48");
    // And it still rains around the clock.
    int lit = 0;
    for (int y = 0; y < first.Face()->Top() * side; ++y) {
      for (int x = 0; x < c.width; ++x) lit += monitor.surface.Pixel(x, y) != 0;
    }
    EXPECT_GT(lit, 0);
  }
}

TEST(Clock, TheMinutesChangeRedrawsTheDigitsInTheNextFrame) {
  struct Case {
    WallTime before, after;
    const char* shown;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{12, 34, false}, {12, 35, false}, "12:35"},
           {{23, 59, false}, {0, 0, false}, "00:00"},
           {{21, 59, true}, {22, 0, true}, "10:00"},  // "9:59" is narrower than "10:00"
           {{12, 59, true}, {13, 0, true}, "1:00"},
       }) {
    SCOPED_TRACE(c.shown);
    Monitor monitor(1024, 768);
    Store(monitor.registry, "Clock", 1);
    monitor.platform.Time = c.before;
    TiledRain& rain = monitor.Start();
    for (int frame = 0; frame < 40; ++frame) rain.DoFrame();
    monitor.platform.Time = c.after;
    rain.DoFrame();
    const TSaverThread& e = *monitor.engines.front();
    EXPECT_EQ(e.Face()->Shown(), c.shown);
    ClockPixels pixels;
    pixels.Check(monitor.surface, *e.Face(), e.CellSize,
                 PaletteOf(defaults::FontColour).HeadBright);
    EXPECT_EQ(pixels.badFrames, 0) << pixels.firstFault;
  }
}

// Displays where the face barely fits or does not: the rain goes on within its grid, and a face
// that fits is lit as anywhere.
TEST(Clock, OnSmallAndOddDisplaysTheRainGoesOnAndTheFaceFitsOrIsLeftOut) {
  struct Case {
    const char* what;
    int width, height, cellIndex;
    bool preview, face;
  };
  const Case cases[] = {
      {"the preview", 152, 112, 3, true, true},
      {"too narrow", 600, 400, 3, false, false},       // 25 columns
      {"too low", 1024, 200, 3, false, false},         // 8 rows
      {"just wide enough", 648, 216, 3, false, true},  // 27 x 9 cells
      {"largest cells on 4K", 3840, 2160, 7, false, true},
      {"tall and narrow", 700, 8000, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::EngineRig rig(c.width, c.height, c.preview);
    test::StoreBusy(rig.registry);
    Store(rig.registry, "CellSize", c.cellIndex);
    Store(rig.registry, "Clock", 1);
    test::BoundsWatch watch;
    TSaverThread& e = rig.Build(&watch);
    watch.maxCol = e.MaxCol;
    watch.maxRow = e.MaxRow;
    watch.rows = e.Rows;
    ASSERT_EQ(e.Face().has_value(), c.face);
    ClockPixels pixels;
    for (watch.frame = 1; watch.frame <= 120; ++watch.frame) {
      e.DoFrame();
      if (e.Face()) {
        pixels.Check(rig.surface, *e.Face(), e.CellSize,
                     PaletteOf(defaults::FontColour).HeadBright);
      }
    }
    EXPECT_EQ(watch.misses, 0) << watch.first;
    EXPECT_EQ(pixels.badFrames, 0) << pixels.firstFault;
    EXPECT_GT(watch.paints, 0);
  }
}

// The time's changes reach the trace; the clock draws nothing from the rain's generator, so the
// rain under it scrolls as it does without it.
class TimeLines : public test::TraceRecorder {
 public:
  void OnTime(std::string_view shown) override { lines.push_back("time " + std::string(shown)); }
};

TEST(Clock, TracesEachNewTimeAndLeavesTheRainsDrawsAlone) {
  auto run = [](std::optional<int> clock, int frames) {
    test::EngineRig rig;
    test::StoreDefaults(rig.registry);
    if (clock) Store(rig.registry, "Clock", *clock);
    TimeLines trace;
    TSaverThread& e = rig.Build(&trace);
    for (int frame = 0; frame < frames; ++frame) {
      if (frame == 30) rig.platform.Time = {12, 35, false};
      e.DoFrame();
    }
    std::vector<std::string> scrollsAndTimes;
    for (const std::string& line : trace.lines) {
      if (line.starts_with("scroll") || line.starts_with("time")) scrollsAndTimes.push_back(line);
    }
    return std::make_pair(trace.lines, scrollsAndTimes);
  };
  const auto [without, withoutScrolls] = run(std::nullopt, 60);
  // Only 1 turns the clock on: every other value traces exactly what no value traces.
  for (const int off : {0, 2, -1, 0x7FFFFFFF}) EXPECT_EQ(run(off, 60).first, without) << off;
  auto [with, withScrolls] = run(1, 60);
  std::vector<std::string> times;
  for (const std::string& line : withScrolls) {
    if (line.starts_with("time")) times.push_back(line);
  }
  EXPECT_EQ(times, (std::vector<std::string>{"time 12:34", "time 12:35"}));
  std::erase_if(withScrolls, [](const std::string& line) { return line.starts_with("time"); });
  EXPECT_EQ(withScrolls, withoutScrolls);
}

TEST(Clock, StoredValueIsReadOnItsOwnAndOnlyOneTurnsItOn) {
  struct Case {
    std::optional<RegistryValue> value;
    bool firstUse;
    bool on;
  };
  using test::Dword;
  using test::Text;
  for (const Case& c : std::initializer_list<Case>{
           {{}, false, false},
           {Dword(1), false, true},
           {Dword(1), true, true},  // read whatever FirstUse says
           {Dword(0), false, false},
           {Dword(2), false, false},
           {Dword(-1), false, false},
           {Text("1"), false, false},
       }) {
    MemoryRegistry registry;
    test::StoreDefaults(registry);
    if (c.firstUse) Store(registry, "FirstUse", 1);
    if (c.value) registry.SetValue(std::string(StoreKeyPath), "Clock", *c.value);
    MemoryRegistryKey store(registry);
    const EngineSettings s = StoredEngineSettings(store);
    EXPECT_EQ(s.Clock, c.on);
    EXPECT_EQ(s.Erasers, c.firstUse ? 0 : defaults::Erasers);
  }
}

}  // namespace
}  // namespace drellow
