// The world map: transform, coastline table and drawing.
#include "place/world_map.h"

#include <gtest/gtest.h>

#include "place/screen_state.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "shell/coastline.h"

namespace place {
namespace {

// The third and fourth arguments alone set the divisors checked here, which turn hundredths of a
// degree into pixels: 180 degrees is 18000, and 18000 / 60 puts the map's edge 300 pixels from its
// centre.
TEST(MapTransform, DivisorsOfTheTwoCallers) {
  MapTransform location = MapTransformFor(320, 230, 680, 1.0);
  EXPECT_EQ(location.Xdiv, 60);
  EXPECT_EQ(location.Ydiv, 43);
  MapTransform horizon = MapTransformFor(320, 173, 580, 1.2);
  EXPECT_EQ(horizon.Xdiv, 58);
  EXPECT_EQ(horizon.Ydiv, 51);
}

// Both divisors are divided by when a point is placed, so neither may reach 0, whatever the span:
// none, a negative one or one far wider than the screen.
TEST(MapTransform, DegenerateSpanGivesUsableDivisors) {
  for (double span : {0.0, -10.0, 1e9}) {
    MapTransform map = MapTransformFor(0, 0, span, 1.0);
    EXPECT_GE(map.Xdiv, 1) << span;
    EXPECT_GE(map.Ydiv, 1) << span;
  }
}

// Longitude counts positive to the west here, so x is the centre minus the quotient, and y is the
// centre minus the latitude's quotient because rows grow downwards.
TEST(PlacePixel, CentreEdgesAndTruncation) {
  MapTransform map = MapTransformFor(320, 230, 680, 1.0);
  struct Case {
    double Longitude, Latitude;
    MapPixel Expected;
  } cases[] = {
      {0, 0, {320, 230}},
      {180, 0, {20, 230}},    // 180 deg west: cx - 300
      {-180, 0, {620, 230}},  // 180 deg east
      {0, 90, {320, 21}},     // 9000 / 43 = 209.3 -> 209
      {0, -90, {320, 439}},
      {-8.21, 47.42, {333, 120}},  // 821 / 60 = 13.7 -> 13; 4742 / 43 = 110.3 -> 110
      {0.5, -0.5, {320, 231}},     // -50 / 60 truncates to 0; 50 / 43 -> 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePixel(map, c.Longitude, c.Latitude), c.Expected)
        << c.Longitude << " " << c.Latitude;
  }
}

// CoastPixel takes the latitude first, in whole hundredths, and its longitude counts positive to
// the east, both the reverse of PlacePixel. Thus -17999 / 60 gives -299 and x = 21, while 59 / 60
// and -42 / 43 both give 0 and stay on the centre.
TEST(CoastPixel, TruncatesTowardsZero) {
  MapTransform map = MapTransformFor(320, 230, 680, 1.0);
  EXPECT_EQ(CoastPixel(map, 0, -17999), (MapPixel{320 - 299, 230}));
  EXPECT_EQ(CoastPixel(map, -42, 59), (MapPixel{320, 230}));
  EXPECT_EQ(CoastPixel(map, 43, -60), (MapPixel{319, 229}));
}

TEST(CoastlineTable, ShapeOfTheData) {
  ASSERT_EQ(shell::kCoastlinePointCount, 2128);
  // The table opens with the line of the Mekong delta.
  const shell::CoastlinePoint first[4] = {
      {1037, 10445, 1}, {857, 10485, 0}, {1000, 10582, 0}, {958, 10655, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shell::CoastlineTable[i].Latitude, first[i].Latitude) << i;
    EXPECT_EQ(shell::CoastlineTable[i].Longitude, first[i].Longitude) << i;
    EXPECT_EQ(shell::CoastlineTable[i].Start != 0, first[i].Start != 0) << i;
  }
  int starts = 0;
  for (int i = 0; i < shell::kCoastlinePointCount; ++i) {
    const shell::CoastlinePoint& p = shell::CoastlineTable[i];
    EXPECT_GE(p.Latitude, -9000);
    EXPECT_LE(p.Latitude, 9000);
    EXPECT_GE(p.Longitude, -18000);
    EXPECT_LE(p.Longitude, 18000);
    // A nonzero Start opens a new line and 0 continues the current one. The ASSERT must come
    // before the read of entry i + 1, since a start at the last entry would send that read past
    // the table.
    if (p.Start) {
      ++starts;
      // Every line has at least two points.
      ASSERT_LT(i + 1, shell::kCoastlinePointCount);
      EXPECT_EQ(shell::CoastlineTable[i + 1].Start, 0) << i;
    }
  }
  EXPECT_EQ(starts, 551);
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    ResetScreenState();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  }
  void TearDown() override {
    platform::ResetPlatform();
    ResetScreenState();
  }
  static int CountColour(int colour) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += platform::GetPixel(x, y) == colour;
    return n;
  }
};

// DrawWorldMap leaves its transform in the screen state, and the loop places each table point
// again with it. Several points may share a pixel, so the colour count is only a lower bound.
TEST_F(DrawingTest, MapDrawsEveryPointInItsColourInsideTheScreen) {
  DrawWorldMap(320, 230, 680, 1.0, 15);
  EXPECT_GT(CountColour(15), 2000);
  // Every point of the table is drawn.
  for (const shell::CoastlinePoint& p : shell::Coastline()) {
    MapPixel at = CoastPixel(TheScreenState().WorldMap, p.Latitude, p.Longitude);
    ASSERT_EQ(platform::GetPixel(at.X, at.Y), 15) << p.Latitude << " " << p.Longitude;
  }
  EXPECT_EQ(platform::GetColor(), 15);
}

// The transform outlives ClearDevice, so the second dot lands at x = 320 - 310 = 10, y = 173; the
// first map's divisors and centre would give 20, 230.
TEST_F(DrawingTest, PlotPlaceUsesTheLastMapsDivisors) {
  DrawWorldMap(320, 230, 680, 1.0, 15);
  platform::ClearDevice();
  PlotPlace(shell::PlaceMark::kDot, 180, 0, 12, 14);
  EXPECT_EQ(platform::GetPixel(20, 230), 14);
  DrawWorldMap(320, 173, 580, 1.2, 15);
  platform::ClearDevice();
  PlotPlace(shell::PlaceMark::kDot, 180, 0, 12, 14);
  EXPECT_EQ(platform::GetPixel(320 - 18000 / 58, 173), 14);
  EXPECT_EQ(CountColour(14), 1);
  EXPECT_EQ(CountColour(12), 0);  // mode 1: no circle
}

// The fourth argument colours the circle and the fifth the dot. Pixel 324, four from the centre,
// stays 0, and the circle's colour remains the current one afterwards.
TEST_F(DrawingTest, ModeTwoAddsACircleOfRadiusThree) {
  DrawWorldMap(320, 230, 680, 1.0, 15);
  platform::ClearDevice();
  PlotPlace(shell::PlaceMark::kCircledDot, 0, 0, 12, 14);
  EXPECT_EQ(platform::GetPixel(320, 230), 14);
  EXPECT_EQ(platform::GetPixel(323, 230), 12);
  EXPECT_EQ(platform::GetPixel(317, 230), 12);
  EXPECT_EQ(platform::GetPixel(320, 227), 12);
  EXPECT_EQ(platform::GetPixel(320, 233), 12);
  EXPECT_EQ(platform::GetPixel(324, 230), 0);
  EXPECT_EQ(platform::GetColor(), 12);
}

}  // namespace
}  // namespace place
