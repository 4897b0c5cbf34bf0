#pragma once

// What an engine ends with for each settings fixture on a 1024 x 768 screen: shared by the native
// tests (in-memory store) and the Windows tests (the same files in the real registry).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/saver_thread.h"

namespace drellow::test {

struct EngineExpectation {
  std::string fixture;
  int FrameDelay, CellSize, FontSize, MaxCol, MaxRow, ShockChance;
  bool CustomActive;
  std::string Charset;
  bool Mirror, Idle, FontBold;
  std::string CustomText, FontName;
  int Tracers, Erasers, Density, Scrolling, Shocks, CustomSubtle, CustomOften;
};

inline void PrintTo(const EngineExpectation& e, std::ostream* os) { *os << e.fixture; }

inline const std::string Digits = "0123456789";
inline const std::string Upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline const std::string Lower = "abcdefghijklmnopqrstuvwxyz";

inline std::vector<EngineExpectation> EngineFixtureCases() {
  const EngineExpectation defaults{
      "", 30, 24, 23, 42, 32, 40, false, Digits + Upper, true, true, true, "ZENTHA",
      "Courier New", 2, 2, 4, 2, 2, 9, 3};
  const EngineExpectation configured{
      "configured.reg", 10, 16, 15, 64, 48, 320, true, Digits + Lower, false, false, false,
      "MATRIX", "Arial", 3, 1, 7, 3, 4, 5, 6};
  // A read that fails leaves that value and every later one as before the reading.
  const EngineExpectation stopped{"", 0, 0, 0, 0, 0, 0, false, "", false, false, false, "", "",
                                  0, 0, 0, 0, 0, 0, 0};
  auto with = [](EngineExpectation e, const std::string& fixture, auto change) {
    e.fixture = fixture;
    change(e);
    return e;
  };
  auto none = [](EngineExpectation&) {};
  return {
      with(defaults, "no-key.reg", none),
      with(defaults, "empty-key.reg", none),
      with(defaults, "first-use.reg", none),
      configured,
      with(configured, "out-of-range.reg",
           [](EngineExpectation& e) {
             e.FrameDelay = 0, e.CellSize = 90, e.FontSize = 89, e.MaxCol = 11, e.MaxRow = 8;
             e.ShockChance = 3645, e.CustomActive = false;
             e.Tracers = 0, e.Erasers = 5, e.Density = 9, e.Scrolling = 9, e.Shocks = 9;
             e.CustomSubtle = 9, e.CustomOften = 3;
           }),
      with(configured, "custom-text-dword.reg",
           [&](EngineExpectation& e) {
             e.CustomActive = false, e.Charset = "", e.CustomText = "", e.FontName = "";
           }),
      with(stopped, "speed-string.reg",
           [](EngineExpectation& e) {
             e.FrameDelay = 100, e.CellSize = 24, e.FontSize = 23, e.MaxCol = 42, e.MaxRow = 32;
           }),
      with(stopped, "qword-value.reg",
           [](EngineExpectation& e) {
             e.FrameDelay = 10, e.CellSize = 24, e.FontSize = 23, e.MaxCol = 42, e.MaxRow = 32;
           }),
      with(configured, "expand-text.reg", [](EngineExpectation& e) { e.CustomText = "%PATH%"; }),
      with(configured, "embedded-zero.reg", [](EngineExpectation& e) { e.CustomText = "AB"; }),
      with(configured, "empty-texts.reg",
           [](EngineExpectation& e) { e.CustomText = "ZENTHA", e.FontName = "Courier New"; }),
      with(configured, "ends-before-cellsize.reg",
           [](EngineExpectation& e) {
             e.CellSize = 24, e.FontSize = 23, e.MaxCol = 42, e.MaxRow = 32;
             e.CustomActive = false, e.Charset = "", e.CustomText = "", e.FontName = "";
           }),
      // The example an administrator deploys, as docs/deploying.md shows it.
      {"deploy-example.reg", 30, 36, 35, 28, 21, 5, true, Digits + Upper, false, true, true,
       "CONTOSO", "Lucida Console", 3, 2, 6, 2, 1, 3, 6},
  };
}

// Checks an engine against an expectation; the grid follows the screen the engine saw.
inline void ExpectEngine(const TSaverThread& e, const EngineExpectation& x, int screenWidth,
                         int screenHeight) {
  EXPECT_EQ(e.FrameDelay, x.FrameDelay);
  EXPECT_EQ(e.CellSize, x.CellSize);
  EXPECT_EQ(e.FontSize, x.FontSize);
  EXPECT_EQ(e.MaxCol, std::min(160, screenWidth / x.CellSize));
  EXPECT_EQ(e.MaxRow, std::min(128, screenHeight / x.CellSize));
  EXPECT_EQ(e.ShockChance, x.ShockChance);
  EXPECT_EQ(e.CustomActive, x.CustomActive);
  EXPECT_EQ(e.Charset, x.Charset);
  EXPECT_EQ(e.Mirror, x.Mirror);
  EXPECT_EQ(e.Idle, x.Idle);
  EXPECT_EQ(e.Priority(), x.Idle ? ThreadPriority::Idle : ThreadPriority::Normal);
  EXPECT_EQ(e.FontBold, x.FontBold);
  EXPECT_EQ(e.CustomText, x.CustomText);
  EXPECT_EQ(e.FontName, x.FontName);
  EXPECT_EQ(e.Tracers, x.Tracers);
  EXPECT_EQ(e.Erasers, x.Erasers);
  EXPECT_EQ(e.Density, x.Density);
  EXPECT_EQ(e.Scrolling, x.Scrolling);
  EXPECT_EQ(e.Shocks, x.Shocks);
  EXPECT_EQ(e.CustomSubtle, x.CustomSubtle);
  EXPECT_EQ(e.CustomOften, x.CustomOften);
}

}  // namespace drellow::test
