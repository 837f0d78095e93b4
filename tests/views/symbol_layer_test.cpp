// The body symbol layer: symbols move over a chart and the chart comes back
// exactly; the bounds on x and y, unsigned comparisons, the two visibility rules.
#include "views/symbol_layer.h"

#include <gtest/gtest.h>

#include "shell/screen.h"
#include "shell/state.h"
#include "view_test_support.h"

namespace {

using views::BodyScreenX;
using views::BodyScreenY;
using views::SymbolDrawn;
using views::SymbolVisibility;
using viewtest::Page;

constexpr int kVenus = views::BodyNumber(views::ScreenBody::kVenus);
constexpr int kMars = views::BodyNumber(views::ScreenBody::kMars);
constexpr int kJupiter = views::BodyNumber(views::ScreenBody::kJupiter);
constexpr int kMoon = views::BodyNumber(views::ScreenBody::kMoon);

class SymbolLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewtest::ResetForView();
    shell::SelectArea(shell::ScreenArea::kSkyPicture);
    // A chart with a pattern in every pixel, so any wrong restore shows.
    for (int y = 0; y < 349; ++y)
      for (int x = 0; x < 639; ++x) platform::PutPixel(x, y, (x * 7 + y * 3) % 11 + 1);
    views::ClearSymbolsDrawn();
    chart = Page();
  }
  void TearDown() override { platform::ResetPlatform(); }

  static void Place(int body, int x, int y) {
    BodyScreenX[body] = static_cast<int16_t>(x);
    BodyScreenY[body] = static_cast<int16_t>(y);
  }
  static void AllAt(int x, int y) {
    for (int b = 1; b <= views::kSymbolBodies; ++b) Place(b, x, y);
  }
  std::vector<std::uint8_t> chart;
};

TEST_F(SymbolLayerTest, ChartComesBackExactlyAfterManyMoves) {
  for (SymbolVisibility rule : {SymbolVisibility::Equatorial, SymbolVisibility::Horizon}) {
    views::ClearSymbolsDrawn();
    for (int step = 0; step < 40; ++step) {
      for (int b = 1; b <= views::kSymbolBodies; ++b)
        // Bodies cross each other, the edges and the bands below the chart.
        Place(b, (step * 37 + b * 61) % 700 - 20, (step * 23 + b * 41) % 420 - 20);
      views::MoveBodySymbols(views::kSymbolBodies, rule);
    }
    EXPECT_NE(viewtest::PageDifference(Page(), chart), "") << "symbols are on the chart";
    AllAt(-100, 100);  // off to the left: nothing saved or drawn, all restored
    views::MoveBodySymbols(views::kSymbolBodies, rule);
    EXPECT_EQ(viewtest::PageDifference(Page(), chart), "");
  }
}

TEST_F(SymbolLayerTest, OverlappingSymbolsDoNotSaveEachOther) {
  AllAt(300, 200);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Equatorial);
  AllAt(302, 201);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Equatorial);
  AllAt(-1, 0);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Equatorial);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart), "");
}

TEST_F(SymbolLayerTest, BoundsOnX) {
  struct Case {
    int x;
    bool drawn;
  };
  // 4 < x < 635 draws; x = 640 or beyond and negative ones are neither saved nor drawn.
  const Case cases[] = {{4, false}, {5, true}, {634, true}, {635, false},
                        {640, false}, {700, false}, {-5, false}, {-32768, false}};
  for (const Case& c : cases) {
    views::ClearSymbolsDrawn();
    AllAt(-100, 0);
    Place(kJupiter, c.x, 100);
    views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Equatorial);
    EXPECT_EQ(Page() != chart, c.drawn) << "x " << c.x;
    AllAt(-100, 0);
    views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Equatorial);
    EXPECT_EQ(viewtest::PageDifference(Page(), chart), "") << "x " << c.x;
  }
}

TEST_F(SymbolLayerTest, OldSymbolRestoredWhenTheBodyLeavesAndNothingStaleLater) {
  Place(kMars, 300, 100);
  views::MoveBodySymbols(kMars, SymbolVisibility::Equatorial);
  Place(kMars, 640, 120);  // beyond the right edge: cell 636 is inside the screen
  views::MoveBodySymbols(kMars, SymbolVisibility::Equatorial);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart), "") << "the old symbol is restored";
  Place(kMars, 200, 100);
  views::MoveBodySymbols(kMars, SymbolVisibility::Equatorial);
  Place(kMars, -50, 100);
  views::MoveBodySymbols(kMars, SymbolVisibility::Equatorial);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart), "") << "no pixels of another place are put at the cell of x 640";
}

TEST_F(SymbolLayerTest, VisibilityRules) {
  struct Case {
    SymbolVisibility rule;
    int y;
    bool drawn;
  };
  const Case cases[] = {
      {SymbolVisibility::Equatorial, 345, true},  {SymbolVisibility::Equatorial, 346, false},
      {SymbolVisibility::Equatorial, -3, false},  {SymbolVisibility::Horizon, 350, true},
      {SymbolVisibility::Horizon, 351, false},    {SymbolVisibility::Horizon, -3, false},
  };
  for (const Case& c : cases) {
    views::ClearSymbolsDrawn();
    AllAt(-100, 0);
    Place(kVenus, 320, c.y);
    // Draw the symbol with a chart row under it visible (y up to 345 lies in the
    // chart; the view's area is the whole upper band here).
    views::MoveBodySymbols(views::kSymbolBodies, c.rule);
    const bool changed = Page() != chart;
    EXPECT_EQ(changed, c.drawn) << "y " << c.y;
    // The equatorial view remembers every saved cell; the horizon view only drawn ones.
    const bool expectDrawnFlag = c.rule == SymbolVisibility::Equatorial || c.drawn;
    EXPECT_EQ(SymbolDrawn[kVenus], expectDrawnFlag) << "y " << c.y;
    EXPECT_EQ(views::SymbolCellX[kVenus], 316);
    EXPECT_EQ(views::SymbolCellY[kVenus], c.y - 4);
    AllAt(-100, 0);
    views::MoveBodySymbols(views::kSymbolBodies, c.rule);
    EXPECT_EQ(viewtest::PageDifference(Page(), chart), "") << "y " << c.y;
  }
}

TEST_F(SymbolLayerTest, HorizonKeepsTheFlagOfAHiddenBody) {
  Place(kMoon, 300, 200);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Horizon);
  ASSERT_TRUE(SymbolDrawn[kMoon]);
  Place(kMoon, 310, 400);  // below the horizon: not drawn, flag left as it was
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Horizon);
  EXPECT_TRUE(SymbolDrawn[kMoon]);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart), "");
  // The symbol is drawn with the body's number and colour: the Moon's top row
  // (70h) sets columns 2 to 4, i.e. x - 2 .. x at y - 3 (area 3 starts at 1, 1).
  shell::Sky.BodyColour[kMoon] = 12;
  Place(kMoon, 300, 200);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::Horizon);
  for (int x = 298; x <= 300; ++x) EXPECT_EQ(viewtest::Pixel(1 + x, 1 + 197), 12) << x;
  EXPECT_NE(viewtest::Pixel(1 + 301, 1 + 197), 12);
}

}  // namespace
