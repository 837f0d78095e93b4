// The Jupiter-moons view: phase angle, moon cells, shadow and eclipse tests, disc sizes and
// the orbit plan; moons in front of and behind the disc, dimmed moons, shadows; Up and Down,
// F10 and F1, the way back to the first picture, and reviewed pictures at two disc sizes.
#include "views/jupiter_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/state.h"
#include "sky_views_support.h"

namespace {

using platform::keys::kDown;
using platform::keys::kLeft;
using platform::keys::kUp;
using views::Extended;
using views::GalileanMoon;
using views::Jupiter;
using viewtest::Page;
using viewtest::PageDifference;

TEST(JupiterGeometry, PhaseAngleIsTheDifferenceOfTheLongitudesNearZero) {
  struct Case {
    double EarthL, L, Lambda, Angle;
  };
  const Case cases[] = {
      {100, 50, 55, 5},  {100, 50, 45, -5},   {10, 355, 5, 10},  // across 0 degrees
      {10, 5, 355, -10}, {200, 120, 140, 20}, {200, 120, 141, -339}, {359.5, 180, 180, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(views::JupiterPhaseAngle(c.EarthL, c.L, c.Lambda), c.Angle, 1e-9)
        << c.L << " " << c.Lambda;
  }
}

TEST(JupiterGeometry, DiscSizesRunFrom35To10InStepsOf5) {
  EXPECT_EQ(views::LargerJupiterDisc(35), 35);
  EXPECT_EQ(views::LargerJupiterDisc(30), 35);
  int R = 35;
  for (int expected : {30, 25, 20, 15, 10, 10}) {
    R = views::SmallerJupiterDisc(R);
    EXPECT_EQ(R, expected);
  }
}

GalileanMoon Moon(double u, double X, double Y) {
  GalileanMoon m;
  m.U = u;
  m.X = X;
  m.Y = Y;
  m.R = std::fabs(X);
  return m;
}

TEST(JupiterGeometry, MoonCellsAroundTheCentre) {
  struct Case {
    double X, Y;
    int R;
    int CellX, CellY;
    bool Visible;
  };
  const Case cases[] = {
      {0, 0, 35, 318, 68, true},    // block 319 ... 321: centred on (320, 70)
      {2, 0, 35, 248, 68, true},    // west: block centred 70 pixels to the left
      {-2, 0, 35, 388, 68, true},   // east: to the right
      {0, 0.2, 35, 318, 63, true},  // south is up
      {0, -0.2, 35, 318, 74, true},
      {8.9, 0, 35, 6, 68, true},
      {9, 0, 35, 2, 68, false},     // beyond the left edge (x < 3), kept at 2
      {-9, 0, 35, 630, 68, false},  // beyond the right edge (x > 630)
      {-9.2, 0, 35, 630, 68, false},
      {26.6, 0, 10, 52, 68, true},  // at the smallest disc every moon fits
      {-26.6, 0, 10, 584, 68, true},
  };
  for (const Case& c : cases) {
    const views::MoonCellPlace p = views::MoonCellFor(Moon(0, c.X, c.Y), c.R, 320, 70);
    EXPECT_EQ(p.X, c.CellX) << c.X << "," << c.Y;
    EXPECT_EQ(p.Y, c.CellY) << c.X << "," << c.Y;
    EXPECT_EQ(p.Visible, c.Visible) << c.X << "," << c.Y;
  }
}

TEST(JupiterGeometry, ShadowAndEclipseTests) {
  EXPECT_NEAR(views::MoonShadowOffset(10, 1), std::sin(10 * M_PI / 180) * 5.9061, 1e-12);
  EXPECT_EQ(views::MoonShadowOffset(0, 4), 0);
  // Behind Jupiter and within the band 0.5 + sqrt(1 - Y^2) / 2 around the shadow offset.
  EXPECT_TRUE(views::MoonInJupiterShadow(Moon(180, 0.9, 0), 0));
  EXPECT_FALSE(views::MoonInJupiterShadow(Moon(180, 1.05, 0), 0));
  EXPECT_TRUE(views::MoonInJupiterShadow(Moon(160, 1.9, 0), 1.0));   // offset shadow
  EXPECT_FALSE(views::MoonInJupiterShadow(Moon(145, 0.2, 0), 0));    // not behind
  EXPECT_FALSE(views::MoonInJupiterShadow(Moon(180, 0.6, 1.2), 0));  // |Y| >= 1: band 0.5
  EXPECT_TRUE(views::MoonInJupiterShadow(Moon(180, 0.4, 1.2), 0));
  // In front, and the shadow's x within 2R of the centre.
  EXPECT_TRUE(views::MoonShadowOnDisc(Moon(10, 0, 0), 318, 0.5, 35, 320));
  EXPECT_TRUE(views::MoonShadowOnDisc(Moon(330, 0, 0), 318, 0.5, 35, 320));
  EXPECT_FALSE(views::MoonShadowOnDisc(Moon(45, 0, 0), 318, 0.5, 35, 320));
  EXPECT_FALSE(views::MoonShadowOnDisc(Moon(10, 0, 0), 400, 0.0, 35, 320));  // 80 > 2R
  EXPECT_TRUE(views::MoonInFrontOfDisc(10));
  EXPECT_TRUE(views::MoonInFrontOfDisc(301));
  EXPECT_FALSE(views::MoonInFrontOfDisc(180));
  EXPECT_FALSE(views::MoonInFrontOfDisc(60));
}

TEST(JupiterGeometry, OrbitPlanRadii) {
  // Callisto about 105 pixels from the plan's centre; the Earth's direction is down.
  EXPECT_EQ(views::OrbitPlanDash(90, 4, 500, 230, 4), (views::ChartPoint{395, 230}));
  EXPECT_EQ(views::OrbitPlanDash(0, 4, 500, 230, 4), (views::ChartPoint{500, 335}));
  EXPECT_EQ(views::OrbitPlanDash(270, 1, 500, 230, 4), (views::ChartPoint{524, 230}));
  EXPECT_EQ(views::OrbitPlanDash(180, 2, 500, 230, 4), (views::ChartPoint{500, 192}));
}

class JupiterTest : public viewtest::SkyViewTest {
 protected:
  views::ViewDefinition Definition() override { return views::JupiterViewDefinition(320, 70); }
  views::ViewKind Kind() const override { return views::ViewKind::kJupiterMoons; }
  // A disc of radius 35 with the moons placed by hand, all four far to the left but one.
  void Scene(const GalileanMoon& io, bool eclipsed, bool shadow_on_disc, double shadow_offset) {
    shell::SelectArea(shell::ScreenArea::kSkyPicture);
    views::ForgetJupiterCells();
    platform::ClearDevice();
    platform::SetFillStyle(platform::FillPattern::kSolid, 14);
    platform::SetColor(14);
    platform::FillEllipse(320, 70, 35, 35);
    for (int k = 1; k < 4; ++k) Jupiter.Moons[k] = {};
    for (int k = 1; k < 4; ++k) Jupiter.Moons[k].Moon = Moon(90, 8.5 - k, 2.0);
    Jupiter.Moons[0] = {};
    Jupiter.Moons[0].Moon = io;
    Jupiter.Moons[0].MoonEclipsed = eclipsed;
    Jupiter.Moons[0].ShadowOnDisc = shadow_on_disc;
    Jupiter.Moons[0].ShadowOffset = shadow_offset;
    views::DrawJupiterMoons(320, 70);
  }
};

TEST_F(JupiterTest, AMoonInFrontIsDrawnOverTheDiscAndHiddenBehindIt) {
  Scene(Moon(10, 0, 0), false, false, 0);
  for (int y = 69; y <= 71; ++y)
    for (int x = 319; x <= 321; ++x) EXPECT_EQ(Chart(x, y), 5) << x << "," << y;
  Scene(Moon(180, 0, 0), false, false, 0);
  for (int y = 69; y <= 71; ++y)
    for (int x = 319; x <= 321; ++x) EXPECT_EQ(Chart(x, y), 14) << x << "," << y;
}

TEST_F(JupiterTest, AnEclipsedMoonBesideTheDiscIsDimmed) {
  Scene(Moon(185, 1.5, 0), true, false, 0);  // 52 pixels west of the centre, beside the disc
  const views::MoonCellPlace p = views::MoonCellFor(Moon(0, 1.5, 0), 35, 320, 70);
  EXPECT_EQ(Chart(p.X + 2, p.Y + 2), 5 - 4);
  Scene(Moon(185, 1.5, 0), false, false, 0);
  EXPECT_EQ(Chart(p.X + 2, p.Y + 2), 5);
}

TEST_F(JupiterTest, AShadowFallsBesideItsMoonAndVanishesAtOpposition) {
  // Phase angle 10 degrees: Io's shadow lies sin 10 x 5.9 = 1.03 radii (36 pixels) west.
  const double offset = views::MoonShadowOffset(10, 1);
  Scene(Moon(5, -0.5, 0), false, true, offset);
  const views::MoonCellPlace p = views::MoonCellFor(Moon(5, -0.5, 0), 35, 320, 70);
  const int sx = static_cast<int>(std::nearbyint(p.X - offset * 35));
  EXPECT_EQ(Chart(sx + 2, p.Y + 2), 0);
  EXPECT_EQ(Chart(p.X + 2, p.Y + 2), 5);
  // At opposition the shadow lies under the moon's own square and is hidden by it.
  Scene(Moon(5, -0.5, 0), false, true, 0.0);
  int black = 0;
  for (int y = 70 - 33; y <= 70 + 33; ++y)
    for (int x = 320 - 33; x <= 320 + 33; ++x)
      if ((x - 320) * (x - 320) + (y - 70) * (y - 70) <= 33 * 33) black += Chart(x, y) == 0;
  EXPECT_EQ(black, 0);
}

TEST_F(JupiterTest, MovedMoonsGiveTheDiscBackPixelForPixel) {
  Scene(Moon(90, 8.8, 0), false, false, 0);  // every moon off the disc
  const auto clean = Page();
  Scene(Moon(5, -0.5, 0), false, true, views::MoonShadowOffset(8, 1));
  for (int k = 1; k < 4; ++k) Jupiter.Moons[k].Moon = Moon(350, 0.2 * k, 0.1);  // in front
  Jupiter.Moons[2].ShadowOnDisc = true;
  Jupiter.Moons[2].ShadowOffset = 0.9;
  views::DrawJupiterMoons(320, 70);
  EXPECT_NE(PageDifference(clean, Page()), "");
  Jupiter.Moons[0].Moon = Moon(90, 8.8, 0);
  Jupiter.Moons[0].ShadowOnDisc = false;
  for (int k = 1; k < 4; ++k) {
    Jupiter.Moons[k].Moon = Moon(90, 8.5 - k, 2.0);
    Jupiter.Moons[k].ShadowOnDisc = false;
  }
  views::DrawJupiterMoons(320, 70);
  EXPECT_EQ(PageDifference(clean, Page()), "");
}

TEST_F(JupiterTest, DownThenUpGiveTheFirstPictureAgain) {
  view_.Build();
  const auto first = Page();
  Press(Extended(kUp));  // already at 35: the same picture
  EXPECT_EQ(PageDifference(first, Page()), "");
  Press(Extended(kDown));
  EXPECT_EQ(shell::Sky.JupiterDiscRadius, 30);
  EXPECT_NE(PageDifference(first, Page()), "");
  Press(Extended(kUp));
  EXPECT_EQ(shell::Sky.JupiterDiscRadius, 35);
  EXPECT_EQ(PageDifference(first, Page()), "");
}

TEST_F(JupiterTest, ManyStepsForwardAndBackGiveTheFirstPictureAgain) {
  for (int radius : {35, 15}) {
    shell::Sky.JupiterDiscRadius = static_cast<int16_t>(radius);
    // two days in 30-minute steps
    ExpectStepsForwardAndBackGiveTheFirstPicture(96, "radius " + std::to_string(radius));
  }
}

TEST_F(JupiterTest, DataTableAndHelpPanelGiveThePictureBack) {
  view_.Build();
  ExpectDataTableAndHelpPanelGiveThePictureBack();
}

TEST_F(JupiterTest, EscapeDuringAnAnimationLeavesTheViewAtOnce) {
  viewtest::InstallScript("B<Esc>");
  views::RunViewLoop(view_);
  EXPECT_FALSE(platform::QuitRequested());
}

TEST_F(JupiterTest, PicturesAtTwoDiscSizes) {
  shell::Sky.Hour = 10;  // 12:00 after four steps: Europa in front of the disc
  view_.Build();
  for (int i = 0; i < 4; ++i) Press(Extended(kLeft));
  viewtest::ExpectSnapshot("jupiter_r35");
  for (int i = 0; i < 4; ++i) Press(Extended(kDown));
  EXPECT_EQ(shell::Sky.JupiterDiscRadius, 15);
  viewtest::ExpectSnapshot("jupiter_r15");
}

}  // namespace
