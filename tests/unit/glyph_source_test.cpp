#include <gtest/gtest.h>

#include <map>

#include "common/engine_rig.h"

namespace drellow {
namespace {

using test::EngineRig;

// The seed after `draws` more draws from `seed`.
std::uint32_t Advanced(std::uint32_t seed, int draws) {
  for (int i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
  return seed;
}

struct GlyphRig : EngineRig {
  GlyphRig() {
    test::StoreDefaults(registry);
    Build();
  }
  TSaverThread& e() { return *engine; }
};

TEST(Charset, ClassesAreAppendedInOrderWithDuplicatesKept) {
  GlyphRig rig;
  TSaverThread& e = rig.e();
  e.TextA1 = e.TextA2 = e.TextA3 = e.TextA4 = e.TextA5 = e.TextA6 = true;
  e.BuildCharset();
  ASSERT_EQ(e.Charset.size(), 10u + 26 + 26 + 31 + 63 + 128);
  EXPECT_EQ(e.Charset.substr(0, 10), "0123456789");
  EXPECT_EQ(e.Charset.substr(10, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(e.Charset.substr(36, 26), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(static_cast<unsigned char>(e.Charset[62]), 0x01);
  EXPECT_EQ(static_cast<unsigned char>(e.Charset[92]), 0x1F);
  EXPECT_EQ(static_cast<unsigned char>(e.Charset[93]), 0x21);
  EXPECT_EQ(static_cast<unsigned char>(e.Charset[155]), 0x5F);
  EXPECT_EQ(static_cast<unsigned char>(e.Charset[156]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(e.Charset.back()), 0xFF);
  std::map<unsigned char, int> count;
  for (char c : e.Charset) ++count[static_cast<unsigned char>(c)];
  EXPECT_EQ(count['7'], 2) << "digits are in both the first and the fifth class";
  EXPECT_EQ(count['Q'], 2);
  for (unsigned char never : {0x00, 0x20, 0x60, 0x7B, 0x7F}) EXPECT_EQ(count[never], 0);
}

TEST(PickGlyph, DrawsInTheGivenOrder) {
  struct Case {
    const char* name;
    bool textA7, active;
    std::string customText;
    int subtle;
    bool charset;
    int draws;  // when Random(3000) is not 0
  };
  const Case cases[] = {
      {"custom text not offered", false, false, "ZENTHA", 9, true, 1},
      {"offered, inactive", true, false, "ZENTHA", 9, true, 2},
      {"active, subtle 9", true, true, "ZENTHA", 9, true, 3},
      {"active, subtle 0 still draws 81", true, true, "ZENTHA", 0, true, 3},
      {"active, empty text", true, true, "", 9, true, 2},
      {"nothing offered", false, false, "ZENTHA", 9, false, 0},
  };
  for (const Case& c : cases) {
    GlyphRig rig;
    TSaverThread& e = rig.e();
    e.TextA7 = c.textA7;
    e.CustomOften = c.active ? 9 : 0;
    e.CustomActive = c.active;
    e.CustomText = c.customText;
    e.CustomSubtle = c.subtle;
    if (!c.charset) e.Charset.clear();
    RandSeed = 1;  // Random(3000) from here is not 0
    e.PickGlyph();
    EXPECT_EQ(RandSeed, Advanced(1, c.draws)) << c.name;
  }
}

TEST(PickGlyph, TakesFromTheCustomTextOnlyAsSubtletyAllows) {
  struct Case {
    int subtle;
    bool active;
    int minCustom, maxCustom;  // out of 2000 picks
  };
  const Case cases[] = {{9, true, 2000, 2000}, {0, true, 0, 0}, {9, false, 0, 0},
                        {5, true, 500, 750}};  // 25/81 of the picks
  for (const Case& c : cases) {
    GlyphRig rig;
    TSaverThread& e = rig.e();
    e.TextA7 = true;
    e.CustomOften = c.active ? 9 : 0;  // a re-decision keeps it as it is
    e.CustomActive = c.active;
    e.CustomText = "~";  // in no glyph class
    e.CustomSubtle = c.subtle;
    int custom = 0;
    for (int i = 0; i < 2000; ++i) custom += e.PickGlyph() == '~';
    EXPECT_GE(custom, c.minCustom) << "subtle " << c.subtle;
    EXPECT_LE(custom, c.maxCustom) << "subtle " << c.subtle;
  }
}

TEST(PickGlyph, ZeroWhenNothingIsOffered) {
  GlyphRig rig;
  TSaverThread& e = rig.e();
  e.TextA1 = e.TextA2 = false;
  e.BuildCharset();
  e.CustomActive = false;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(e.PickGlyph(), '0');
}

TEST(PickGlyph, TheCustomTextIsSwitchedAboutOnceInThreeThousandPicks) {
  GlyphRig rig;
  TSaverThread& e = rig.e();
  e.TextA7 = true;
  e.CustomOften = 9;
  e.CustomActive = false;
  e.CustomText = "~";
  e.CustomSubtle = 9;
  RandSeed = 12345;  // from seed 0 the very first draw is 0
  int picks = 0;
  while (!e.CustomActive && picks < 100000) {
    e.PickGlyph();
    ++picks;
  }
  EXPECT_TRUE(e.CustomActive);
  EXPECT_GT(picks, 10);
}

}  // namespace
}  // namespace drellow
