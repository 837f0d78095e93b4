// The heliocentric view: positions, zoom limits, which bodies are drawn, the
// Earth's colour, the data table and help panel taking nothing away, and the
// whole view under its loop.
#include "views/heliocentric_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/ephemeris.h"
#include "platform/keyboard.h"
#include "shell/state.h"
#include "view_test_support.h"
#include "views/symbol_layer.h"

namespace {

constexpr int kEarth = views::BodyNumber(views::ScreenBody::kEarth);
constexpr int kJupiter = views::BodyNumber(views::ScreenBody::kJupiter);
constexpr int kPluto = views::BodyNumber(views::ScreenBody::kPluto);

using platform::keys::kDown;
using platform::keys::kF1;
using platform::keys::kF10;
using platform::keys::kF4;
using platform::keys::kLeft;
using platform::keys::kUp;
using views::Extended;
using viewtest::CountColour;
using viewtest::Page;

class HelioTest : public viewtest::ViewTest {
 protected:
  views::ViewDefinition Definition() override { return views::HelioViewDefinition(); }
  views::ViewKind Kind() const override { return views::ViewKind::kHeliocentric; }
  // Pixels of a colour inside the drawing square, its frame left out.
  static int InSquare(int colour) { return CountColour(3, 3, 477, 477, colour); }
};

TEST_F(HelioTest, PositionsAroundTheSun) {
  struct Case {
    double Zoom, L, R;
    int Dx, Dy;
  };
  const Case cases[] = {
      {2.3, 0, 1, 0, -43},   // straight above: centre (240, 197)
      {2.3, 90, 1, -43, 0},  // to the left
      {2.3, 180, 1, 0, 43},       {2.3, 270, 1, 43, 0},       {1.0, 45, 2, -141, -141},
      {2.3, 359.9, 5.2, 0, -226}, {15, 30, 39.5, -132, -228},
  };
  for (const Case& c : cases) {
    views::HelioZoom = c.Zoom;
    EXPECT_EQ(views::HelioPosition(c.L, c.R),
              (views::HelioOffset{static_cast<int16_t>(c.Dx), static_cast<int16_t>(c.Dy)}))
        << "L " << c.L << " R " << c.R << " zoom " << c.Zoom;
  }
}

TEST_F(HelioTest, BodiesOnlyStrictlyInsideTheSquareAreDrawnAndLeftCellsAreWiped) {
  struct Case {
    int Dx, Dy;
    bool Drawn;
  };
  const Case cases[] = {{229, 0, true},    {230, 0, false},  {0, -229, true}, {0, -230, false},
                        {-229, 229, true}, {-230, 5, false}, {3, 230, false}};
  for (const Case& c : cases) {
    view_.Build();
    shell::SelectArea(shell::ScreenArea::kOrbitPicture);
    for (int b = 1; b <= kPluto; ++b) views::BodyScreenX[b] = views::BodyScreenY[b] = -1000;
    views::BodyScreenX[kJupiter] = 0;  // Jupiter first drawn next to the Sun
    views::BodyScreenY[kJupiter] = 30;
    views::DrawHelioPlanets(views::kSymbolBodies);
    ASSERT_GT(InSquare(5), 0);
    views::BodyScreenX[kJupiter] = static_cast<int16_t>(c.Dx);
    views::BodyScreenY[kJupiter] = static_cast<int16_t>(c.Dy);
    views::DrawHelioPlanets(views::kSymbolBodies);
    EXPECT_EQ(CountColour(1 + 236, 1 + 266, 1 + 244, 1 + 274, 5), 0) << "old symbol wiped";
    EXPECT_EQ(InSquare(5) > 0, c.Drawn) << c.Dx << ", " << c.Dy;
    if (c.Drawn) {
      EXPECT_EQ(views::SymbolCellX[kJupiter], 240 + c.Dx - 4);
      EXPECT_EQ(views::SymbolCellY[kJupiter], 240 + c.Dy - 4);
    } else {
      EXPECT_EQ(views::SymbolCellX[kJupiter], 236) << "a body not drawn keeps its old cell";
      EXPECT_EQ(views::SymbolCellY[kJupiter], 266);
    }
  }
}

TEST_F(HelioTest, LongitudeZeroAtOneAuIsCentredAbove) {
  view_.Build();
  const views::HelioOffset o = views::HelioPosition(0, 1);
  views::BodyScreenX[kEarth] = o.Dx;
  views::BodyScreenY[kEarth] = o.Dy;
  views::DrawHelioPlanets(views::kSymbolBodies);
  EXPECT_EQ(views::SymbolCellX[kEarth], 240 - 4);
  EXPECT_EQ(views::SymbolCellY[kEarth], 197 - 4);
  // Symbol 3's top row (3Ch) sets columns 3 to 6: x 239..242 at y 194 of area 2.
  for (int x = 239; x <= 242; ++x) EXPECT_EQ(viewtest::Pixel(1 + x, 1 + 194), 13) << x;
}

TEST_F(HelioTest, ZoomLimits) {
  views::HelioZoom = 14;
  views::ZoomHelioOut();
  EXPECT_DOUBLE_EQ(views::HelioZoom, 15);
  views::ZoomHelioOut();
  EXPECT_DOUBLE_EQ(views::HelioZoom, 15);
  views::HelioZoom = 0.27;
  views::ZoomHelioIn();
  EXPECT_DOUBLE_EQ(views::HelioZoom, 0.25);
}

TEST_F(HelioTest, BuildDrawsTheInnerPlanetsAndHidesTheOuterOnes) {
  view_.Build();
  EXPECT_DOUBLE_EQ(views::HelioZoom, 2.3);
  EXPECT_GT(InSquare(14), 0) << "the Sun";
  for (int colour : {1, 2, 4, 5}) EXPECT_GT(InSquare(colour), 0) << "body colour " << colour;
  // Saturn and beyond lie outside the square at the start scale.
  for (int colour : {6, 7, 8, 9}) EXPECT_EQ(InSquare(colour), 0) << "body colour " << colour;
  // The Earth is symbol 3 in BodyColour entry 13 (blue), not in the Sun's colour 3.
  EXPECT_GT(InSquare(13), 0);
  EXPECT_EQ(InSquare(3), 0);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kOrbitPicture);
  // Entering again starts at the start scale.
  views::HelioZoom = 7;
  view_.Build();
  EXPECT_DOUBLE_EQ(views::HelioZoom, 2.3);
}

TEST_F(HelioTest, MercuryDisappearsAtThreePointZeroSix) {
  view_.Build();
  ASSERT_GT(InSquare(1), 0);
  Press(Extended(kDown));
  Press(Extended(kDown));
  EXPECT_GT(InSquare(1), 0);
  Press(Extended(kDown));
  EXPECT_NEAR(views::HelioZoom, 2.3 * 1.1 * 1.1 * 1.1, 1e-12);
  EXPECT_EQ(InSquare(1), 0) << "hidden and its old symbol wiped";
  Press(Extended(kUp));
  EXPECT_GT(InSquare(1), 0) << "back after one Up";
}

TEST_F(HelioTest, StepsMoveThePlanetsWithoutTrails) {
  view_.Build();
  for (int i = 0; i < 30; ++i) Press(Extended(kLeft));
  // One symbol per planet: Mercury's 8x8 symbol has 30 set pixels.
  EXPECT_EQ(InSquare(1), 30);
  EXPECT_EQ(shell::Sky.Day, 30) << "30 x 120 h = 150 days later";
  EXPECT_EQ(shell::Sky.Month, 5);
}

TEST_F(HelioTest, DataTableAndKeyRestoreTheExactPixels) {
  view_.Build();
  Press(Extended(kLeft));
  const auto before = Page();
  shell::Sky.HighPrecision = false;
  platform::PushKey('x');
  platform::PushKey('y');  // a second key, waiting with the first: discarded too
  Press(Extended(kF10));
  EXPECT_EQ(viewtest::PageDifference(Page(), before), "");
  EXPECT_EQ(platform::QueuedKeyCount(), 0);
  // The table computed with the precise series: the Earth's latitude is not 0.
  EXPECT_NE(shell::Eph.Sun.EarthB, 0.0);
  EXPECT_FALSE(shell::Sky.HighPrecision);
}

TEST_F(HelioTest, HelpPanelAndKeyBringTheSamePictureBack) {
  view_.Build();
  const auto before = Page();
  platform::PushKey(' ');
  Press(Extended(kF1));
  EXPECT_EQ(platform::QueuedKeyCount(), 0) << "the closing key is discarded";
  EXPECT_EQ(viewtest::PageDifference(Page(), before), "");
}

TEST_F(HelioTest, StepDialogThenTableStaysInTheSquare) {
  view_.Build();
  platform::PushTypedText("24\r");
  Press(Extended(kF4));
  EXPECT_EQ(shell::Sky.HelioStepHours, 24);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kOrbitPicture);
  const auto before = Page();
  platform::PushKey('x');
  Press(Extended(kF10));
  EXPECT_EQ(viewtest::PageDifference(Page(), before), "");
}

TEST_F(HelioTest, TheLoopLeavesOnEscapeWithAreaThree) {
  viewtest::InstallScript("<Left> <Left> <Down> <Esc>");
  const double jd0 = astro::CalendarToJulian(2000, 1, 1, 13, 0, 0);
  views::HeliocentricView();
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kSkyPicture);
  const double jd = astro::CalendarToJulian(shell::Sky.Year, shell::Sky.Month, shell::Sky.Day,
                                            shell::Sky.Hour, shell::Sky.Minute, shell::Sky.Second);
  EXPECT_NEAR(jd - jd0, 10.0, 1e-6);
  EXPECT_FALSE(platform::QuitRequested());
}

// Animating forwards from late in year 9998 stops by itself on the last step
// that stays in that year; the panel shows its date and Escape leaves.
TEST_F(HelioTest, AnimationStopsAtTheLastYearAndTheViewWaitsForAKey) {
  viewtest::InstallScript("F <wait:5> <Esc>");
  shell::Sky.Year = 9998;
  shell::Sky.Month = 12;
  shell::Sky.Day = 20;
  views::HeliocentricView();
  EXPECT_EQ(shell::Sky.Year, 9998);
  EXPECT_EQ(shell::Sky.Month, 12);
  EXPECT_EQ(shell::Sky.Day, 30);
  EXPECT_EQ(shell::Sky.Hour, 13);
  EXPECT_EQ(shell::Eph.LocalDate, "30. 12 9998");
  EXPECT_EQ(shell::ChangedTextCache[3].substr(0, 11), "30. 12 9998") << "the panel's local date";
  EXPECT_FALSE(platform::QuitRequested());
}

}  // namespace
