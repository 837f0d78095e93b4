// Help panels: the closing key and any other waiting key are discarded, the
// heliocentric panel leaves its area cleared, and the example tables are
// computed with the precise series for the current instant.
#include "views/help_panel.h"

#include <gtest/gtest.h>

#include "astro/ephemeris.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/program.h"
#include "shell/screen.h"
#include "shell/state.h"

namespace {

using platform::TheDisplay;
using shell::Sky;

class HelpPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
    shell::SetSkyDefaults();
    shell::SetStandardAreas();
    shell::ViewPalette();
    Sky.Year = 1996;
    Sky.Month = 3;
    Sky.Day = 5;
    Sky.Hour = 0;
    Sky.Minute = 30;
    Sky.Second = 0;
    Sky.TimeZone = 1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) platform::PutPixel(x, y, 7);
  }
  void TearDown() override { platform::ResetPlatform(); }
  static int NonZero(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += TheDisplay().PixelAt(0, x, y) != 0;
    return n;
  }
};

TEST_F(HelpPanelTest, HeliocentricPanelGoesWithItsKeyAndLeavesTheAreaCleared) {
  platform::PushKey('F');  // would start an animation if it reached the view
  platform::PushKey('x');
  views::ShowHelpPanel(views::ViewKind::kHeliocentric, shell::ScreenArea::kOrbitPicture);
  EXPECT_EQ(platform::QueuedKeyCount(), 0);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kOrbitPicture);
  EXPECT_EQ(NonZero(2, 2, 478, 478), 0) << "inside of area 2 cleared";
  EXPECT_GT(NonZero(480, 0, 639, 479), 0) << "the right panel is left alone";
}

TEST_F(HelpPanelTest, BandPanelsShowTheirTablesForTheCurrentInstant) {
  for (const views::ViewKind kind :
       {views::ViewKind::kEquatorial, views::ViewKind::kHorizon, views::ViewKind::kJupiterMoons}) {
    Sky.HighPrecision = false;
    shell::Eph = astro::Ephemeris{};
    platform::PushExtendedKey(platform::keys::kF10);
    views::ShowHelpPanel(kind, shell::ScreenArea::kSkyPicture);
    EXPECT_EQ(platform::QueuedKeyCount(), 0) << "kind " << static_cast<int>(kind);
    EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kSkyPicture)
        << "kind " << static_cast<int>(kind);
    EXPECT_EQ(shell::Eph.UtcDate, " 4.  3 1996") << "kind " << static_cast<int>(kind);
    EXPECT_EQ(shell::Eph.UtcTime, "23:30:00") << "kind " << static_cast<int>(kind);
    EXPECT_NE(shell::Eph.Sun.EarthB, 0.0) << "precise series, kind " << static_cast<int>(kind);
    EXPECT_FALSE(Sky.HighPrecision);
    // The panel covers the band; the table lies in the lower band.
    EXPECT_GT(NonZero(1, 351, 638, 478), 0) << "kind " << static_cast<int>(kind);
  }
}

}  // namespace
