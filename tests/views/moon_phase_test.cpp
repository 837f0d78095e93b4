// Moon phase picture: the half-chord table, the picture at New and Full Moon and around the
// quarters, its extent, and the growth of the lit part, on a rasterised copy of its lines.
#include "views/moon_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "shell/state.h"
#include "view_test_support.h"

namespace views {
namespace {

constexpr int kR = 37;

// The pixels the lines leave, later lines over earlier ones, relative to (x0, y0) = (0, 0).
using Picture = std::map<std::pair<int, int>, int>;  // (x, y) -> colour

Picture Raster(const MoonPhaseShape& shape) {
  Picture p;
  for (const MoonPhaseLine& l : MoonPhaseLines(0, 0, kR, shape)) {
    for (int x = std::min(l.Xa, l.Xb); x <= std::max(l.Xa, l.Xb); ++x) p[{x, l.Y}] = l.Colour;
  }
  return p;
}

// The picture for a phase angle E as the first step computes it (180 New, 0/360 Full).
Picture AtPhase(double E) {
  const double earth = 40.0;
  double moon = earth + 360.0 - E;
  if (moon >= 360.0) moon -= 360.0;
  return Raster(MoonPhaseFor(earth, moon));
}

int Count(const Picture& p, int colour, int x_from = -1000, int x_to = 1000) {
  int n = 0;
  for (const auto& [xy, c] : p) {
    if (xy.first >= x_from && xy.first <= x_to && c == colour) ++n;
  }
  return n;
}

TEST(HalfChordTable, HoldsTheCircleToSixDecimals) {
  EXPECT_EQ(HalfChordTable[0], 1.0);
  EXPECT_DOUBLE_EQ(HalfChordTable[50], 0.866025);
  EXPECT_DOUBLE_EQ(HalfChordTable[99], 0.141067);
  EXPECT_EQ(HalfChordTable[100], 0.0);
}

TEST(MoonPhase, NewMoonIsWhollyDarkWithNoLitRimPixel) {
  const Picture p = Raster(MoonPhaseFor(100.0, 280.0));  // the Moon at the Sun's longitude
  EXPECT_EQ(Count(p, kMoonLitColour), 0);
  EXPECT_GT(Count(p, kMoonDarkColour), 4000);
}

TEST(MoonPhase, FullMoonIsWhollyLit) {
  for (double moon : {100.0, 99.99, 100.01}) {
    const Picture p = Raster(MoonPhaseFor(100.0, moon));
    EXPECT_EQ(Count(p, kMoonDarkColour), 0) << moon;
  }
}

TEST(MoonPhase, CoversTheBoundingBoxOfTheDisc) {
  const Picture p = AtPhase(123.0);
  int min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000;
  for (const auto& [xy, c] : p) {
    min_x = std::min(min_x, xy.first);
    max_x = std::max(max_x, xy.first);
    min_y = std::min(min_y, xy.second);
    max_y = std::max(max_y, xy.second);
  }
  EXPECT_EQ(min_x, 0);
  EXPECT_EQ(max_x, 2 * kR);
  EXPECT_EQ(min_y, 1);
  EXPECT_EQ(max_y, 2 * kR - 1);
  // The centre row spans the whole width; the picture is symmetric about it.
  for (int x = 0; x <= 2 * kR; ++x) EXPECT_TRUE(p.count({x, kR})) << x;
  for (int d = 1; d < kR; ++d) {
    for (int x = 0; x <= 2 * kR; ++x) {
      EXPECT_EQ(p.count({x, kR - d}), p.count({x, kR + d})) << x << "," << d;
    }
  }
}

// Around a quarter, one half is one colour and the other the opposite colour except a
// sliver of about 1.7 % of its width next to the centre column.
struct QuarterCase {
  double E;
  int LeftMain, RightMain;  // colour of most of the left / right half
  bool SliverOnLeft;        // which half holds the inner sliver of the other colour
};

class Quarter : public testing::TestWithParam<QuarterCase> {};

TEST_P(Quarter, SplitsTheDiscAtTheCentreColumn) {
  const QuarterCase& c = GetParam();
  const Picture p = AtPhase(c.E);
  const int left_other = Count(p, c.RightMain, 0, kR - 1);
  const int right_other = Count(p, c.LeftMain, kR + 1, 2 * kR);
  const int sliver = c.SliverOnLeft ? left_other : right_other;
  const int clean = c.SliverOnLeft ? right_other : left_other;
  EXPECT_EQ(clean, 0);
  EXPECT_GT(Count(p, c.LeftMain, 0, kR - 1), 1300);
  EXPECT_GT(Count(p, c.RightMain, kR + 1, 2 * kR), 1300);
  // At most one pixel a row next to the centre.
  EXPECT_LE(sliver, 2 * kR - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Quarters, Quarter,
    testing::Values(QuarterCase{89.8, kMoonDarkColour, kMoonLitColour, true},    // after 1st
                    QuarterCase{90.2, kMoonDarkColour, kMoonLitColour, false},   // before 1st
                    QuarterCase{269.8, kMoonLitColour, kMoonDarkColour, true},   // after last
                    QuarterCase{270.2, kMoonLitColour, kMoonDarkColour, false},  // before last
                    QuarterCase{90.0, kMoonDarkColour, kMoonLitColour, true}));

TEST(MoonPhase, WaxingCrescentIsLitAtTheRightHandEdge) {
  const Picture p = AtPhase(150.0);
  for (int y = 1; y < 2 * kR; ++y) {
    int right = -1;
    for (int x = 0; x <= 2 * kR; ++x) {
      if (p.count({x, y})) right = x;
    }
    EXPECT_EQ(p.at({right, y}), kMoonLitColour) << y;
  }
  EXPECT_EQ(Count(p, kMoonLitColour, 0, kR - 1), 0);
}

TEST(MoonPhase, WaningCrescentIsLitAtTheLeftHandEdge) {
  const Picture p = AtPhase(210.0);
  EXPECT_EQ(p.at({0, kR}), kMoonLitColour);
  EXPECT_EQ(Count(p, kMoonLitColour, kR + 1, 2 * kR), 0);
}

// The lit part grows from New to Full Moon and shrinks again, with no gap in any row.
TEST(MoonPhase, LitPartGrowsWhileWaxingAndShrinksWhileWaning) {
  int previous = -1;
  const int total = Count(AtPhase(180.0), kMoonDarkColour);
  for (double E = 180.0; E >= 0.0; E -= 2.5) {
    const Picture p = AtPhase(E);
    const int lit = Count(p, kMoonLitColour);
    EXPECT_GE(lit, previous - 40) << E;  // allow the rounding at the terminator
    EXPECT_EQ(static_cast<int>(p.size()), total) << E;
    previous = lit;
  }
  EXPECT_EQ(previous, total);
  for (double E = 360.0; E >= 180.0; E -= 2.5) {
    const int lit = Count(AtPhase(E), kMoonLitColour);
    EXPECT_LE(lit, previous + 40) << E;
    previous = lit;
  }
  EXPECT_EQ(previous, 0);
}

TEST(MoonPhase, LinesAreAbsoluteToTheBoxCorner) {
  const MoonPhaseShape s = MoonPhaseFor(10.0, 300.0);
  const auto a = MoonPhaseLines(0, 0, kR, s);
  const auto b = MoonPhaseLines(530, 30, kR, s);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i].Xa, a[i].Xa + 530);
    EXPECT_EQ(b[i].Y, a[i].Y + 30);
  }
}

// The picture on the screen, drawn over another phase and over scattered pixels, shows
// exactly the pixels of its lines (nothing of the old picture or the pixels shows through).
TEST(MoonPhase, DrawingOverAnOldPictureLeavesExactlyTheNewOne) {
  viewtest::ResetForView();
  shell::SelectArea(shell::ScreenArea::kInfoBand);  // (1, 350) ... (639, 479)
  for (int i = 0; i < 3000; ++i)
    platform::PutPixel(530 + (i * 37) % 80, 25 + (i * 53) % 85, i % 16);
  for (double E : {150.0, 149.0, 30.0, 359.0, 210.0, 180.0}) {
    const double earth = 40.0;
    const double moon = std::fmod(earth + 360.0 - E, 360.0);
    shell::Eph.Sun.EarthL = earth;
    shell::Eph.Moon.Lambda = moon;
    views::DrawMoonPhase(530, 30, kR);
    EXPECT_EQ(platform::GetColor(), 15);
    Picture want;
    for (const MoonPhaseLine& l : MoonPhaseLines(530, 30, kR, MoonPhaseFor(earth, moon)))
      for (int x = std::min(l.Xa, l.Xb); x <= std::max(l.Xa, l.Xb); ++x) want[{x, l.Y}] = l.Colour;
    int wrong = 0;
    for (const auto& [xy, colour] : want)
      wrong += viewtest::Pixel(1 + xy.first, 350 + xy.second) != colour;
    EXPECT_EQ(wrong, 0) << E;
  }
  platform::ResetPlatform();
}

// A viewport whose origin lies left of or above the screen (clipping on or off): the picture
// is the one its lines draw as plain clipped lines, and nothing outside the page is touched
// (rows there once made the drawing read before the page).
TEST(MoonPhase, ViewportOffTheScreenGivesThePlainLinesPicture) {
  struct Case {
    int X1, Y1, X2, Y2;
    bool Clip;
    int X0, Y0;
  };
  const Case cases[] = {
      {-60, 10, 300, 200, true, 0, 0},      // left of the screen
      {20, -50, 300, 200, true, 10, 0},     // above it
      {-70, -60, 300, 200, true, 0, 0},     // both
      {-70, -60, 300, 200, false, 5, 5},    // both, drawing clipped to the screen only
      {-500, -500, 100, 100, false, 0, 0},  // the whole picture off the screen
  };
  platform::DisplayDevice& display = platform::TheDisplay();
  for (const Case& c : cases) {
    for (double E : {150.0, 30.0, 210.0}) {
      const double earth = 40.0;
      const double moon = std::fmod(earth + 360.0 - E, 360.0);
      auto scatter = [] {
        for (int i = 0; i < 3000; ++i) platform::PutPixel((i * 37) % 160, (i * 53) % 120, i % 16);
      };
      viewtest::ResetForView();
      platform::SetViewport(c.X1, c.Y1, c.X2, c.Y2, c.Clip);
      scatter();
      for (const MoonPhaseLine& l : MoonPhaseLines(c.X0, c.Y0, kR, MoonPhaseFor(earth, moon))) {
        platform::SetColor(l.Colour);
        platform::Line(l.Xa, l.Y, l.Xb, l.Y);
      }
      const std::vector<std::uint8_t> want(display.PageData(0), display.PageData(0) + 640 * 480);
      viewtest::ResetForView();
      platform::SetViewport(c.X1, c.Y1, c.X2, c.Y2, c.Clip);
      scatter();
      shell::Eph.Sun.EarthL = earth;  // after the reset, which renews Eph
      shell::Eph.Moon.Lambda = moon;
      views::DrawMoonPhase(c.X0, c.Y0, kR);
      EXPECT_EQ(platform::GetColor(), 15);
      const std::vector<std::uint8_t> got(display.PageData(0), display.PageData(0) + 640 * 480);
      EXPECT_TRUE(got == want) << c.X1 << "," << c.Y1 << " clip " << c.Clip << " E " << E;
    }
  }
  platform::ResetPlatform();
}

}  // namespace
}  // namespace views
