/*
 * Checks which rectangles a DamageList holds after a run of Add calls, and which ones a
 * PixelSurface passes to it while drawing. The table test feeds each case into a fresh 100 by 80
 * list and compares Rects() with the expected vector. Two further tests cover the collapse into
 * one box past MaxRects and the reports of a surface that fills, draws and copies. The Rect
 * helpers supply the equality and the readable failure text.
 */
#include "platform/damage_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/pixel_surface.h"

namespace drellow {

// Found by argument-dependent lookup, so beside Rect rather than in the unnamed namespace.
inline bool operator==(const Rect& a, const Rect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
}

namespace {

struct DamageCase {
  const char* what;
  std::vector<Rect> added;
  // Vector equality is ordered, so this lists the rectangles in the order Rects() must give them.
  std::vector<Rect> kept;
};

// googletest calls this for the parameter, so a failing case is shown by its text instead of raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.what;
}

class DamageTable : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageTable, KeepsEachChangedRectangle) {
  const DamageCase& c = GetParam();
  DamageList list(100, 80);
  for (const Rect& rect : c.added) list.Add(rect);
  std::vector<Rect> kept = list.Rects();
  EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamageTable,
    testing::Values(
        // Two cells at opposite corners stay two cells, not the screen between them.
        DamageCase{
            "far apart", {{0, 0, 8, 8}, {92, 72, 100, 80}}, {{0, 0, 8, 8}, {92, 72, 100, 80}}},
        DamageCase{"the same cell twice", {{8, 8, 16, 16}, {8, 8, 16, 16}}, {{8, 8, 16, 16}}},
        DamageCase{
            "inside a column scrolled before", {{8, 0, 16, 80}, {8, 40, 16, 48}}, {{8, 0, 16, 80}}},
        DamageCase{"a clear after cells",
                   {{0, 0, 8, 8}, {16, 16, 24, 24}, {0, 0, 100, 80}},
                   {{0, 0, 100, 80}}},
        DamageCase{"overlapping, neither inside",
                   {{0, 0, 10, 10}, {5, 5, 15, 15}},
                   {{0, 0, 10, 10}, {5, 5, 15, 15}}},
        // The engine clears beyond the screen; cells of a band's edge reach past it.
        DamageCase{"clipped to the surface", {{-5, -5, 2100, 2100}}, {{0, 0, 100, 80}}},
        DamageCase{"partly outside", {{96, 76, 104, 84}}, {{96, 76, 100, 80}}},
        DamageCase{"empty and outside", {{10, 10, 10, 20}, {120, 0, 130, 8}, {0, 90, 8, 98}}, {}}));

TEST(DamageList, PastItsBoundBecomesOneBox) {
  DamageList list(4096, 8192);
  // Adds MaxRects + 1 separate rectangles, 64 to a row. The last column starts at 63 * 64 = 4032
  // and the last row at 64 * 64 = 4096, so the box ends at 4033 and 4097. Row 64 is the last only
  // while MaxRects is between 4096 and 4159.
  for (std::size_t i = 0; i <= DamageList::MaxRects; ++i) {
    const int x = static_cast<int>(i % 64) * 64, y = static_cast<int>(i / 64) * 64;
    list.Add(Rect{x, y, x + 1, y + 1});
  }
  ASSERT_EQ(list.Rects().size(), 1u);
  EXPECT_EQ(list.Rects()[0], (Rect{0, 0, 63 * 64 + 1, 64 * 64 + 1}));
}

class NoText : public TextRasterizer {
 public:
  int Coverage(const std::string&, int, bool, std::u16string_view, int, int, int, int,
               std::uint8_t*) override {
    return 0;
  }
  bool HasGlyphsFor(const std::string&, std::u16string_view) override { return false; }
};

TEST(DamageList, APixelSurfaceReportsWhatItsDrawingChanged) {
  NoText text;
  PixelSurface screen(64, 48, text), glyph(8, 8, text);
  DamageList changes(64, 48);
  screen.ReportChanges(&changes);
  screen.SetBrushColor(0x00FF00);
  screen.FillRect(Rect{0, 0, 8, 8});
  screen.DrawBitmap(40, 16, glyph);
  // A column scrolled down by a cell, within the surface itself.
  screen.CopyRect(Rect{16, 8, 24, 48}, screen, Rect{16, 0, 24, 40});
  screen.SetBrushStyle(BrushStyle::Clear);
  // A clear brush must report nothing: a reported {0, 0, 64, 48} would swallow the three earlier
  // rectangles, as a covering one does in the table.
  screen.FillRect(Rect{0, 0, 64, 48});
  EXPECT_EQ(changes.Rects(), (std::vector<Rect>{{0, 0, 8, 8}, {40, 16, 48, 24}, {16, 8, 24, 48}}));
}

}  // namespace
}  // namespace drellow
