#include "config/palette.h"

#include <gtest/gtest.h>

#include "config/settings_store.h"

namespace drellow {
namespace {

TEST(Palette, EveryShadeFollowsTheChosenColourAsTheGreensFollowPureGreen) {
  struct Case {
    const char* name;
    std::uint32_t colour;
    Palette want;  // faded, trail, dim head, bright head (0x00BBGGRR)
  };
  const Case cases[] = {
      // The default is the original palette, bit for bit.
      {"green", 0x0000FF00, {0x004400, 0x008800, 0x55BB55, 0x88FF88}},
      {"amber", 0x0000BFFF, {0x003344, 0x006688, 0x55A1BB, 0x88E1FF}},
      {"white", 0x00FFFFFF, {0x444444, 0x888888, 0xBBBBBB, 0xFFFFFF}},
      {"pure blue", 0x00FF0000, {0x440000, 0x880000, 0xBB5555, 0xFF8888}},
      {"red", 0x000000FF, {0x000044, 0x000088, 0x5555BB, 0x8888FF}},
      // Black keeps only the heads' white: trails vanish, heads are grey.
      {"black", 0x00000000, {0x000000, 0x000000, 0x555555, 0x888888}},
      // A half channel is rounded, never truncated.
      {"half grey", 0x00808080, {0x222222, 0x444444, 0x888888, 0xC4C4C4}},
  };
  for (const Case& c : cases) {
    const Palette got = PaletteOf(c.colour);
    EXPECT_EQ(got.Faded, c.want.Faded) << c.name;
    EXPECT_EQ(got.Trail, c.want.Trail) << c.name;
    EXPECT_EQ(got.HeadDim, c.want.HeadDim) << c.name;
    EXPECT_EQ(got.HeadBright, c.want.HeadBright) << c.name;
  }
}

TEST(Palette, TheNamedColoursAreDistinctAndGreenIsTheDefault) {
  EXPECT_EQ(NamedColours[0].Colour, defaults::FontColour);
  for (std::size_t i = 0; i < NamedColours.size(); ++i) {
    EXPECT_EQ(NamedColours[i].Colour >> 24, 0u) << i;
    for (std::size_t j = i + 1; j < NamedColours.size(); ++j) {
      EXPECT_NE(NamedColours[i].Colour, NamedColours[j].Colour) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace drellow
