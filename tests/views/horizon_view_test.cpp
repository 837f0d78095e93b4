// The horizon view: chart positions in both modes, the horizon line, F7, the keys that open
// other screens (doing nothing until those screens are wired in), F10 and F1, the way back
// to the first picture, Escape during an animation, and reviewed pictures of both modes.
#include "views/horizon_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/state.h"
#include "sky_views_support.h"
#include "views/horizon_profile.h"
#include "views/symbol_layer.h"

namespace {

using platform::keys::kF2;
using platform::keys::kF7;
using platform::keys::kLeft;
using views::ChartPoint;
using views::Extended;
using views::HorizonPosition;
using views::Letter;
using viewtest::Page;
using viewtest::PageDifference;

struct PositionCase {
  double Azimuth, Altitude;  // from the south through the west
  int Mode;
  int X, Y;
};

TEST(HorizonPosition, PlacesAzimuthAndAltitudeInBothModes) {
  const PositionCase cases[] = {
      {0, 30, 1, 320, 233},                           // due south
      {0, 30, 2, 320, 233},   {270, 0, 1, 160, 350},  // due east on the horizon
      {270, 0, 2, 1280, 350},                         // ... beyond the chart in mode 2
      {90, 45, 1, 480, 175},                          // west
      {90, 45, 2, 640, 175},                          // the right edge in mode 2
      {315, 10, 1, 240, 311},                         // south-east
      {315, 10, 2, 160, 311}, {180, 0, 1, 640, 350},  // north: the right edge
      {180.1, 0, 1, 0, 350},                          // just east of north: the left edge
      {0, 90, 1, 320, 0},                             // the zenith
      {0, -0.2, 1, 320, 351},                         // just below the horizon
  };
  for (const PositionCase& c : cases) {
    const double offset = c.Mode == 1 ? 180 : 90, factor = c.Mode == 1 ? 1 : 2;
    EXPECT_EQ(HorizonPosition(c.Azimuth, c.Altitude, offset, factor),
              (ChartPoint{static_cast<int16_t>(c.X), static_cast<int16_t>(c.Y)}))
        << c.Azimuth << " / " << c.Altitude << " mode " << c.Mode;
  }
}

views::HorizonProfile FourPoints() {
  views::HorizonProfile p;
  p.HorizonPointCount = 5;
  const int az[] = {0, 9000, 18000, 27000, 36000}, alt[] = {500, 1000, 200, 800, 500};
  for (int i = 0; i < 5; ++i) {
    p.HorizonAzimuth[i] = static_cast<std::uint16_t>(az[i]);
    p.HorizonAltitude[i] = static_cast<std::uint16_t>(alt[i]);
  }
  return p;
}

class HorizonTest : public viewtest::SkyViewTest {
 protected:
  void Prepare() override {
    platform::TakeIoStatus();
    ASSERT_TRUE(views::LoadHorizonProfileFrom(std::string(ZEN_SOURCE_DIR) + "/data/HORIZONT.DAT",
                                              views::Horizon));
    views::HorizonHooks = {};
  }
  views::ViewDefinition Definition() override { return views::HorizonViewDefinition(); }
  views::ViewKind Kind() const override { return views::ViewKind::kHorizon; }
  void TearDown() override {
    views::HorizonHooks = {};
    SkyViewTest::TearDown();
  }
};

TEST_F(HorizonTest, ProfileOfFourLinesRunsAcrossTheWholeChart) {
  views::Horizon = FourPoints();
  shell::SelectArea(shell::ScreenArea::kSkyPicture);
  platform::SetColor(15);
  views::DrawHorizonProfile(shell::HorizonChart::kWholeHorizon);
  EXPECT_EQ(Chart(0, 331), 15);    // (0, 5): y = 350 - round(19.44)
  EXPECT_EQ(Chart(160, 311), 15);  // (90, 10)
  EXPECT_EQ(Chart(320, 342), 15);  // (180, 2)
  EXPECT_EQ(Chart(480, 319), 15);  // (270, 8)
  EXPECT_EQ(Chart(638, 331), 15);  // towards the closing point (360, 5) at x = 640
  platform::ClearDevice();
  // The southern half: east at 0, west at 640.
  views::DrawHorizonProfile(shell::HorizonChart::kSouthernHalf);
  EXPECT_EQ(Chart(0, 311), 15);
  EXPECT_EQ(Chart(320, 342), 15);
  EXPECT_EQ(Chart(638, 319), 15);
}

// The horizon line lights exactly the pixels of its polyline drawn by Line, segment by
// segment: steep, shallow and backward segments, repeated points, a profile changed between
// two drawings, both modes, in area 3 and in a viewport partly off the screen.
TEST_F(HorizonTest, ProfileLightsThePixelsOfItsLines) {
  views::HorizonProfile jagged;
  const int az[] = {0, 150, 150, 4000, 3800, 9000, 9050, 18000, 27000, 27000, 30100, 36000};
  const int alt[] = {500, 8800, 8800, 100, 4000, 4100, 0, 2500, 900, 7000, 7050, 500};
  jagged.HorizonPointCount = 12;
  for (int i = 0; i < 12; ++i) {
    jagged.HorizonAzimuth[i] = static_cast<std::uint16_t>(az[i]);
    jagged.HorizonAltitude[i] = static_cast<std::uint16_t>(alt[i]);
  }
  struct Place {
    int X1, Y1, X2, Y2;
  };
  for (const views::HorizonProfile& profile : {FourPoints(), jagged}) {
    for (const shell::HorizonChart mode :
         {shell::HorizonChart::kWholeHorizon, shell::HorizonChart::kSouthernHalf}) {
      for (const Place& v : {Place{1, 1, 638, 348}, Place{-100, -40, 300, 200}}) {
        views::Horizon = profile;
        platform::ClearDevice();
        platform::SetViewport(v.X1, v.Y1, v.X2, v.Y2, true);
        platform::SetColor(9);
        const bool south = mode == shell::HorizonChart::kSouthernHalf;
        const double scale = south ? 3.555555555 : 1.777777777;
        const double offset = south ? 90.0 : 0.0;
        int px = 0, py = 0;
        for (int i = 0; i < profile.HorizonPointCount; ++i) {
          const double ax = (profile.HorizonAzimuth[i] / 100.0 - offset) * scale;
          const double ay = profile.HorizonAltitude[i] / 100.0 * 3.888888889;
          const int x = static_cast<int>(std::lround(ax));
          const int y = 350 - static_cast<int>(std::lround(ay));
          if (i == 0) {
            px = x;
            py = y;
          }
          platform::Line(px, py, x, y);
          px = x;
          py = y;
        }
        const auto want = Page();
        platform::ClearDevice();
        views::DrawHorizonProfile(mode);
        EXPECT_EQ(PageDifference(want, Page()), "")
            << profile.HorizonPointCount << " points, mode " << static_cast<int>(mode)
            << ", viewport at " << v.X1;
      }
    }
  }
}

TEST_F(HorizonTest, AFlatHorizonLiesBelowTheChart) {
  views::Horizon = views::FlatHorizon();
  shell::SelectArea(shell::ScreenArea::kSkyPicture);
  platform::SetColor(15);
  views::DrawHorizonProfile(shell::HorizonChart::kWholeHorizon);
  EXPECT_EQ(viewtest::CountColour(0, 0, 639, 479, 15), 0);  // y = 350 is outside area 3
}

TEST_F(HorizonTest, BodiesBelowTheHorizonAreNotDrawn) {
  view_.Build();
  for (int body = 1; body <= views::kSymbolBodies; ++body) {
    if (views::BodyScreenY[body] <= 350 || views::BodyScreenX[body] <= 4 ||
        views::BodyScreenX[body] >= 635)
      continue;
    // Nothing of the body's colour around a position below the chart.
    const int x = 1 + views::BodyScreenX[body];
    EXPECT_EQ(viewtest::CountColour(x - 3, 345, x + 4, 349, shell::Sky.BodyColour[body]), 0)
        << body;
  }
}

TEST_F(HorizonTest, F7TwiceGivesTheSameFreshChart) {
  view_.Build();
  const auto first = Page();
  Press(Extended(kF7));
  EXPECT_EQ(shell::Sky.HorizonMode, shell::HorizonChart::kSouthernHalf);
  EXPECT_NE(PageDifference(first, Page()), "");
  Press(Letter('A'));  // the letter A is no F7 here, and does nothing
  EXPECT_EQ(shell::Sky.HorizonMode, shell::HorizonChart::kSouthernHalf);
  Press(Extended(kF7));
  EXPECT_EQ(shell::Sky.HorizonMode, shell::HorizonChart::kWholeHorizon);
  // The horizon line of mode 2 crossed the chart's frame columns (area 3 includes its frame,
  // and clearing the area keeps the frame); everything else is as first drawn.
  EXPECT_NE(PageDifference(first, Page()), "");
  const auto frameless = [](std::vector<std::uint8_t> page) {
    return viewtest::WithoutColumn(viewtest::WithoutColumn(std::move(page), 1, 1, 349), 639, 1,
                                   349);
  };
  EXPECT_EQ(PageDifference(frameless(first), frameless(Page())), "");
}

int Calls = 0;
void FakeDiary() {
  ++Calls;
  EXPECT_TRUE(platform::TheDisplay().IsText());
}
void FakeLocationScreen() {
  FakeDiary();
  shell::Sky.PlaceName = "Elsewhere";
}
void FakeWorldMap(int cx, int cy, double span, double aspect, int colour) {
  ++Calls;
  EXPECT_EQ(cx, 320);
  EXPECT_EQ(cy, 173);
  EXPECT_EQ(span, 580);
  EXPECT_EQ(aspect, 1.2);
  platform::SetColor(colour);
  platform::Line(10, 10, 600, 300);
}
void FakePlotPlace(shell::PlaceMark mode, double, double, int, int) {
  ++Calls;
  EXPECT_EQ(mode, shell::PlaceMark::kCircledDot);
}

TEST_F(HorizonTest, WiredScreensRunAndTheViewIsBuiltAgain) {
  views::HorizonHooks.LocationScreen = FakeLocationScreen;
  views::HorizonHooks.DiaryScreen = FakeDiary;
  views::HorizonHooks.DrawWorldMap = FakeWorldMap;
  views::HorizonHooks.PlotPlace = FakePlotPlace;
  view_.Build();
  const auto first = Page();
  Calls = 0;
  Press(Letter('W'));
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(platform::TheDisplay().IsText());
  EXPECT_EQ(PageDifference(first, Page()), "");
  viewtest::InstallScript("x");
  Press(Extended(kF2));
  EXPECT_EQ(Calls, 3);
  EXPECT_TRUE(platform::KeyWaiting());  // the key that closed the map is left for the loop
  EXPECT_EQ(PageDifference(first, Page()), "");
  Press(Letter('c'));
  EXPECT_EQ(Calls, 4);
  EXPECT_NE(PageDifference(first, Page()), "");  // the new place name is shown
}

TEST_F(HorizonTest, MissingHorizonScreenNamesTheFirstEmptyEntry) {
  const views::HorizonScreenHooks wired{FakeLocationScreen, FakeDiary, FakeWorldMap, FakePlotPlace};
  views::HorizonHooks = wired;
  EXPECT_EQ(views::MissingHorizonScreen(), nullptr);
  const struct {
    void (*Unwire)();
    std::string Named;
  } cases[] = {
      {[] { views::HorizonHooks.LocationScreen = nullptr; }, "HorizonHooks.LocationScreen"},
      {[] { views::HorizonHooks.DiaryScreen = nullptr; }, "HorizonHooks.DiaryScreen"},
      {[] { views::HorizonHooks.DrawWorldMap = nullptr; }, "HorizonHooks.DrawWorldMap"},
      {[] { views::HorizonHooks.PlotPlace = nullptr; }, "HorizonHooks.PlotPlace"},
  };
  for (const auto& c : cases) {
    views::HorizonHooks = wired;
    c.Unwire();
    const char* missing = views::MissingHorizonScreen();
    ASSERT_NE(missing, nullptr) << c.Named;
    EXPECT_EQ(missing, c.Named);
  }
}

TEST_F(HorizonTest, DataTableAndHelpPanelGiveThePictureBack) {
  view_.Build();
  ExpectDataTableAndHelpPanelGiveThePictureBack();
}

TEST_F(HorizonTest, ManyStepsForwardAndBackGiveTheFirstPictureAgain) {
  for (const shell::HorizonChart mode :
       {shell::HorizonChart::kWholeHorizon, shell::HorizonChart::kSouthernHalf}) {
    shell::Sky.HorizonMode = mode;
    const std::string name = "mode " + std::to_string(static_cast<int>(mode));
    ExpectStepsForwardAndBackGiveTheFirstPicture(72, name);  // a whole day
  }
}

TEST_F(HorizonTest, EscapeDuringAnAnimationLeavesTheViewAtOnce) {
  viewtest::InstallScript("F<Esc>");
  views::RunViewLoop(view_);
  EXPECT_FALSE(platform::QuitRequested());  // no further key was asked for
}

TEST_F(HorizonTest, PicturesOfBothModesAfterAFewSteps) {
  shell::Sky.Hour = 7;  // a winter morning: the Sun and the Moon above the hills
  view_.Build();
  for (int i = 0; i < 3; ++i) Press(Extended(kLeft));
  viewtest::ExpectSnapshot("horizon_mode1");
  Press(Extended(kF7));
  viewtest::ExpectSnapshot("horizon_mode2");
}

}  // namespace
