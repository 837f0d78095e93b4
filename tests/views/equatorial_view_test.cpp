// The equatorial view: chart positions and hidden bands, hour labels, the Sun at the
// equinox on the screen, the M key, F10 and F1, the way back to the first picture, and a
// reviewed picture with the Moon phase picture on.
#include "views/equatorial_view.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shell/state.h"
#include "sky_views_support.h"
#include "views/symbol_layer.h"

namespace {

constexpr int kSun = views::BodyNumber(views::ScreenBody::kSun);

using platform::keys::kLeft;
using views::ChartPoint;
using views::EquatorialPosition;
using views::Extended;
using views::Letter;
using viewtest::Page;
using viewtest::PageDifference;

struct PositionCase {
  double Ra, Dec;
  int X, Y;
};

TEST(EquatorialPosition, PlacesRightAscensionAndDeclination) {
  const PositionCase cases[] = {
      {0, 0, 320, 175},  // the Sun at the March equinox
      {6, 0, 480, 175},       {18, 0, 160, 175},
      {12, 0, 640, 175},  // the right edge
      {0, 45, 320, 0},        {0, -45, 320, 350},
      {11.75, 10, 633, 136},   // 11 h 45 min: still inside
      {11.8167, 0, 635, 175},  // 11 h 49 min: beyond the last drawn column
      {12.1667, 0, 4, 175},    // 12 h 10 min: at the left edge
      {12.1833, 0, 5, 175},    // 12 h 11 min: drawn again
      {-0.01, 0, 320, 175},    // slightly below 0 h (far from the ecliptic)
      {24.01, 0, 320, 175},    // at or above 24 h
      {0, -43.9, 320, 346},    // below the drawn rows
      {0, -43.8, 320, 345},
  };
  for (const PositionCase& c : cases) {
    EXPECT_EQ(EquatorialPosition(c.Ra, c.Dec),
              (ChartPoint{static_cast<int16_t>(c.X), static_cast<int16_t>(c.Y)}))
        << c.Ra << " h, " << c.Dec;
  }
}

TEST(EquatorialGrid, HourLabelsGiveTheRightAscensionOnTheLine) {
  EXPECT_EQ(views::EquatorialHourLabel(1), "13");
  EXPECT_EQ(views::EquatorialHourLabel(11), "23");
  EXPECT_EQ(views::EquatorialHourLabel(12), "00");
  EXPECT_EQ(views::EquatorialHourLabel(13), "01");
  EXPECT_EQ(views::EquatorialHourLabel(18), "06");
  EXPECT_EQ(views::EquatorialHourLabel(24), "12");
  // Line 18 lies at x = 480, where 6 h is drawn.
  EXPECT_EQ(EquatorialPosition(6, 0).X, static_cast<int>(18 * 26.66667 + 0.5));
}

class EquatorialTest : public viewtest::SkyViewTest {
 protected:
  views::ViewDefinition Definition() override { return views::EquatorialViewDefinition(); }
  views::ViewKind Kind() const override { return views::ViewKind::kEquatorial; }
};

// Symbol 3 (the Sun) covers x - 3 ... x + 4 around its position; area 3 starts at (1, 1).
TEST_F(EquatorialTest, TheSunAtTheMarchEquinoxIsDrawnAtTheChartCentre) {
  shell::Sky.Year = 2000;
  shell::Sky.Month = 3;
  shell::Sky.Day = 20;
  shell::Sky.Hour = 8;  // 07:35 UTC, zone 1
  shell::Sky.Minute = 35;
  view_.Build();
  EXPECT_NEAR(views::BodyScreenX[kSun], 320, 1);
  EXPECT_NEAR(views::BodyScreenY[kSun], 175, 1);
  // The Sun's ring (rows 3C 42 81 ...): its top row lies 3 rows above the centre.
  const int cx = 1 + views::BodyScreenX[kSun], cy = 1 + views::BodyScreenY[kSun];
  EXPECT_EQ(viewtest::Pixel(cx, cy - 3), shell::Sky.BodyColour[kSun]);
  EXPECT_EQ(viewtest::Pixel(cx - 3, cy), shell::Sky.BodyColour[kSun]);
}

TEST_F(EquatorialTest, MTwiceLeavesTheLowerBandAsBefore) {
  view_.Build();
  const auto before = Page();
  Press(Letter('m'));
  EXPECT_TRUE(shell::Sky.MoonShown);
  EXPECT_TRUE(shell::Sky.MoonPhaseDrawn);
  EXPECT_GT(
      viewtest::CountColour(531, 381, 605, 455, 14) + viewtest::CountColour(531, 381, 605, 455, 11),
      4000);
  Press(Letter('M'));
  EXPECT_FALSE(shell::Sky.MoonPhaseDrawn);
  EXPECT_EQ(PageDifference(before, Page()), "");
}

TEST_F(EquatorialTest, DataTableAndHelpPanelGiveThePictureBack) {
  shell::Sky.MoonShown = true;
  view_.Build();
  ExpectDataTableAndHelpPanelGiveThePictureBack();
}

TEST_F(EquatorialTest, ManyStepsForwardAndBackGiveTheFirstPictureAgain) {
  shell::Sky.MoonShown = true;
  ExpectStepsForwardAndBackGiveTheFirstPicture(40, "with the Moon phase picture");
}

TEST_F(EquatorialTest, PictureAfterAFewStepsWithTheMoonPhase) {
  shell::Sky.MoonShown = true;
  view_.Build();
  for (int i = 0; i < 12; ++i) Press(Extended(kLeft));  // 13 January 2000: a waxing Moon
  viewtest::ExpectSnapshot("equatorial_moon");
}

}  // namespace
