// Data tables: the row texts (Earth and Sun from the Sun group, the Moon in
// kilometres, Saturn's decimal point), the precise series whatever the view's
// precision, the exact restore of the pixels, and the keys discarded.
#include "views/data_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/angles.h"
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

// Checks the data table in two ways: DataTableRow is fed a hand-filled Ephemeris and its text
// compared, and ShowDataTable is run over a patterned screen and judged by pixels and shared
// state. The fixture fixes place and time in Sky, which ShowDataTable reads and normalises,
// leaving its results in Eph. Coordinates given to ShowDataTable count from the selected area, so
// an area is selected before each call. With waiting on, a key must already be queued.
class DataTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
    shell::SetSkyDefaults();
    shell::SetStandardAreas();
    shell::ViewPalette();
    Sky.Longitude = -8.21;
    Sky.Latitude = 47.42;
    Sky.TimeZone = 1;
    Sky.Year = 2000;
    Sky.Month = 1;
    Sky.Day = 1;
    Sky.Hour = 13;
    Sky.Minute = 0;
    Sky.Second = 0;
    // A busy picture under the table, so that a wrong restore shows.
    shell::SelectArea(shell::ScreenArea::kWholeScreen);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) platform::PutPixel(x, y, (x / 3 + y / 5) % 16);
    // Fill and colour are set after the pattern is painted, so each test starts from a black solid
    // bar and colour 15.
    platform::SetFillStyle(platform::FillPattern::kSolid, 0);
    platform::SetColor(15);
  }
  void TearDown() override { platform::ResetPlatform(); }
  // Copies the page, one byte per pixel, so the result is a snapshot that later drawing cannot
  // change. Pixel (x, y) is at y * 640 + x.
  static std::vector<std::uint8_t> Page() {
    const std::uint8_t* p = TheDisplay().PageData(0);
    return {p, p + 640 * 480};
  }
};

// The column (0-based) of the decimal point of the last number in a row.
std::size_t LastPoint(const std::string& row) { return row.rfind('.'); }

// Saturn's distance passes 10 in both directions, and 10.1 has one digit more before the point
// than 9.9. The spacing has to make up for it so that the point stays put. Rows count from 0, so
// Saturn is row 5.
TEST(DataTableRows, SaturnKeepsItsDecimalPointInItsColumn) {
  astro::Ephemeris e;
  for (auto& p : e.Planets) {
    // The other planets are set to 20, so a row that took its numbers from the wrong planet would
    // not show the values given to Saturn.
    p.R = 20;
    p.Delta = 20;
  }
  for (const views::ViewKind kind :
       {views::ViewKind::kHeliocentric, views::ViewKind::kEquatorial, views::ViewKind::kHorizon}) {
    e.Planet(astro::Planet::kSaturn).R = 10.1;
    e.Planet(astro::Planet::kSaturn).Delta = 10.1;
    const std::string far = views::DataTableRow(kind, 5, e);
    e.Planet(astro::Planet::kSaturn).R = 9.9;
    e.Planet(astro::Planet::kSaturn).Delta = 9.9;
    const std::string near = views::DataTableRow(kind, 5, e);
    EXPECT_EQ(LastPoint(far), LastPoint(near)) << "kind " << static_cast<int>(kind) << "\n"
                                               << far << "\n"
                                               << near;
  }
  // Kind 1 prints the radius vector but decides on the distance from the Earth.
  e.Planet(astro::Planet::kSaturn).R = 9.9;
  // R and Delta now lie on opposite sides of 10, so the spacing before the printed 9.90000 tells
  // which of them was tested.
  e.Planet(astro::Planet::kSaturn).Delta = 10.5;
  const std::string row = views::DataTableRow(views::ViewKind::kHeliocentric, 5, e);
  EXPECT_EQ(row.substr(row.size() - 10), "\"  9.90000") << row;
}

// Row 2 is filled from the Sun group: the Earth's heliocentric place in the first kind, the Sun's
// place in the sky in the others. Right ascension is in hours, so 18.75 prints as 18h 45m, while
// 7.2 degrees of azimuth print as 7 degrees 12 minutes.
TEST(DataTableRows, EarthSunAndMoonRows) {
  astro::Ephemeris e;
  e.Sun.EarthL = 100.5;
  // With -0.25 the whole degrees are 0, which cannot carry a sign. The expected text has the minus
  // in a column of its own, followed by 0 degrees 15 minutes.
  e.Sun.EarthB = -0.25;
  e.Sun.EarthR = 0.98333;
  e.Sun.RA = 18.75;
  e.Sun.Dec = -23.5;
  e.Sun.Azimuth = 7.2;
  e.Sun.Altitude = 19.25;
  e.Moon.RA = 14.5;
  e.Moon.Dec = -10.75;
  // The Moon's distance is printed in whole kilometres and rounded, so 402444.8 becomes 402445.
  e.Moon.Distance = 402444.8;
  const std::string deg = "\xF8";
  EXPECT_EQ(views::DataTableRow(views::ViewKind::kHeliocentric, 2, e),
            "           100" + deg + " 30'  0.00\"   -  0" + deg + " 15'  0.00\"   0.98333");
  EXPECT_EQ(views::DataTableRow(views::ViewKind::kEquatorial, 2, e),
            "          18h 45m  0.00s   - 23" + deg + " 30'  0.00\"   0.98333");
  EXPECT_EQ(views::DataTableRow(views::ViewKind::kHorizon, 2, e),
            "           7" + deg + " 12'  0.00\"     19" + deg + " 15'  0.00\"   0.98333");
  EXPECT_EQ(views::DataTableRow(views::ViewKind::kEquatorial, 9, e),
            "          14h 30m  0.00s   - 10" + deg + " 45'  0.00\"    402445");
  // The heliocentric table has no Moon, hence rows 0 to 8; the horizon table adds the Moon as row
  // 9.
  EXPECT_EQ(views::DataTableRowCount(views::ViewKind::kHeliocentric), 9);
  EXPECT_EQ(views::DataTableRowCount(views::ViewKind::kHorizon), 10);
  // Rows of this kind carry their own name, whereas the rows checked above begin with blanks.
  EXPECT_EQ(views::DataTableRow(views::ViewKind::kJupiterMoons, 1, e).substr(0, 9), "Sun     :");
}

TEST_F(DataTableTest, ClosingKeyRestoresTheExactPixelsForEveryKind) {
  struct Case {
    shell::ScreenArea Area;
    int X, Y;
    views::ViewKind Kind;
  };
  const Case cases[] = {{shell::ScreenArea::kOrbitPicture, 20, 350, views::ViewKind::kHeliocentric},
                        {shell::ScreenArea::kInfoBand, 215, 10, views::ViewKind::kEquatorial},
                        {shell::ScreenArea::kInfoBand, 215, 10, views::ViewKind::kHorizon},
                        {shell::ScreenArea::kInfoBand, 20, 80, views::ViewKind::kJupiterMoons}};
  for (const Case& c : cases) {
    shell::SelectArea(c.Area);
    // Taken afresh for each case, because kinds 2 and 3 leave a redrawn legend on the page that
    // the next case must accept as its background.
    const auto before = Page();
    platform::PushKey('x');
    // An extended key arrives as more than one code. If part of it stayed in the queue, the view
    // would take it for a command after the table closed.
    platform::PushExtendedKey(platform::keys::kF10);  // waiting with it: discarded as well
    views::ShowDataTable(c.X, c.Y, c.Kind, true);
    EXPECT_EQ(platform::QueuedKeyCount(), 0) << "kind " << static_cast<int>(c.Kind);
    if (c.Kind == views::ViewKind::kHeliocentric || c.Kind == views::ViewKind::kJupiterMoons) {
      EXPECT_TRUE(Page() == before) << "kind " << static_cast<int>(c.Kind);
    } else {
      // Kinds 2 and 3 end by drawing the view's legend again at (205, 25).
      shell::SelectArea(shell::ScreenArea::kWholeScreen);
      const auto after = Page();
      int differing = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          // Area 4 has its corner at (1, 350), so the legend at (205, 25) falls into columns 203
          // to 281 from row 355 down. Its symbols start three left of 205, at 202. Outside this
          // box the pixels must match exactly.
          const bool in_legend = x >= 1 + 202 && x <= 1 + 280 && y >= 350 + 5;
          if (!in_legend) differing += after[y * 640 + x] != before[y * 640 + x];
        }
      EXPECT_EQ(differing, 0) << "kind " << static_cast<int>(c.Kind);
    }
  }
}

TEST_F(DataTableTest, ComputesWithThePreciseSeriesAndNormalises) {
  Sky.HighPrecision = false;
  // 1460 minutes are 24 hours and 20 minutes, so 13:00 on 1 January has to become 13:20 on 2
  // January, with the carry running through hour and day.
  Sky.Minute = 1460;  // 24 h 20 min after 13:00
  shell::SelectArea(shell::ScreenArea::kOrbitPicture);
  views::ShowDataTable(20, 350, views::ViewKind::kHeliocentric, false);
  // The table uses the precise series for itself; the view's own setting must not change, or later
  // frames would be computed differently.
  EXPECT_FALSE(Sky.HighPrecision);
  EXPECT_EQ(std::vector<int>({Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute}),
            std::vector<int>({2000, 1, 2, 13, 20}));
  astro::Ephemeris precise;
  int16_t y = 2000, mo = 1, d = 2, h = 13, mi = 20, s = 0;
  // The reference gets the normalised time and the precise series. Same input through the same
  // function gives the same bits, so exact equality is a fair test.
  astro::ComputeEphemeris(y, mo, d, h, mi, s, Sky.Longitude, Sky.Latitude, Sky.TimeZone, true,
                          precise);
  EXPECT_EQ(shell::Eph.Sun.EarthB, precise.Sun.EarthB);
  // Guards against both sides being 0: the Earth's latitude differs from 0 only with the precise
  // series.
  EXPECT_NE(shell::Eph.Sun.EarthB, 0.0) << "the short series give 0";
  EXPECT_EQ(shell::Eph.Planet(astro::Planet::kJupiter).Delta,
            precise.Planet(astro::Planet::kJupiter).Delta);
}

TEST_F(DataTableTest, JupiterTableComputesOnlyTheSunAndJupiter) {
  // The Moon and Mars get marker values that a full computation would overwrite; Jupiter's right
  // ascension is still 0 from the reset and has to change.
  shell::Eph.Moon.Distance = 12345;
  shell::Eph.Planet(astro::Planet::kMars).RA = 7;
  shell::SelectArea(shell::ScreenArea::kInfoBand);
  views::ShowDataTable(20, 80, views::ViewKind::kJupiterMoons, false);
  EXPECT_EQ(shell::Eph.Moon.Distance, 12345);
  EXPECT_EQ(shell::Eph.Planet(astro::Planet::kMars).RA, 7);
  EXPECT_NE(shell::Eph.Planet(astro::Planet::kJupiter).RA, 0);
}

TEST_F(DataTableTest, WithoutWaitingTheTableStaysAndTheLegendIsPlainAgain) {
  shell::SelectArea(shell::ScreenArea::kInfoBand);
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);
  // The background pattern contains colours 14 and 15, which would spoil the counts below, so the
  // band is cleared first.
  shell::ClearArea(shell::ScreenArea::kInfoBand, 0);
  const auto before = Page();
  views::ShowDataTable(215, 10, views::ViewKind::kEquatorial, false);
  // Nobody closes the table in this form, so the page must differ from the one before.
  EXPECT_FALSE(Page() == before);
  // The legend's names (x 215.. of area 4) are in the drawing colour 15 again,
  // none left in the striped colour 14.
  int striped = 0, plain = 0;
  // The names start ten right of the legend's x 205, at 215 in the area. The box takes seven cells
  // across and ten rows of ten pixels down from y 25.
  for (int y = 350 + 25; y < 350 + 25 + 100; ++y)
    for (int x = 1 + 215; x < 1 + 215 + 7 * 8; ++x) {
      striped += TheDisplay().PixelAt(0, x, y) == 14;
      plain += TheDisplay().PixelAt(0, x, y) == 15;
    }
  EXPECT_EQ(striped, 0);
  EXPECT_GT(plain, 0);
}

}  // namespace
