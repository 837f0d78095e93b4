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
    chart_ = Page();
  }
  void TearDown() override { platform::ResetPlatform(); }

  static void Place(int body, int x, int y) {
    BodyScreenX[body] = static_cast<int16_t>(x);
    BodyScreenY[body] = static_cast<int16_t>(y);
  }
  static void AllAt(int x, int y) {
    for (int b = 1; b <= views::kSymbolBodies; ++b) Place(b, x, y);
  }
  std::vector<std::uint8_t> chart_;
};

TEST_F(SymbolLayerTest, ChartComesBackExactlyAfterManyMoves) {
  for (SymbolVisibility rule : {SymbolVisibility::kEquatorial, SymbolVisibility::kHorizon}) {
    views::ClearSymbolsDrawn();
    for (int step = 0; step < 40; ++step) {
      for (int b = 1; b <= views::kSymbolBodies; ++b)
        // Bodies cross each other, the edges and the bands below the chart.
        Place(b, (step * 37 + b * 61) % 700 - 20, (step * 23 + b * 41) % 420 - 20);
      views::MoveBodySymbols(views::kSymbolBodies, rule);
    }
    EXPECT_NE(viewtest::PageDifference(Page(), chart_), "") << "symbols are on the chart";
    AllAt(-100, 100);  // off to the left: nothing saved or drawn, all restored
    views::MoveBodySymbols(views::kSymbolBodies, rule);
    EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "");
  }
}

TEST_F(SymbolLayerTest, OverlappingSymbolsDoNotSaveEachOther) {
  AllAt(300, 200);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kEquatorial);
  AllAt(302, 201);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kEquatorial);
  AllAt(-1, 0);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kEquatorial);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "");
}

TEST_F(SymbolLayerTest, BoundsOnX) {
  struct Case {
    int X;
    bool Drawn;
  };
  // 4 < x < 635 draws; x = 640 or beyond and negative ones are neither saved nor drawn.
  const Case cases[] = {{4, false},   {5, true},    {634, true}, {635, false},
                        {640, false}, {700, false}, {-5, false}, {-32768, false}};
  for (const Case& c : cases) {
    views::ClearSymbolsDrawn();
    AllAt(-100, 0);
    Place(kJupiter, c.X, 100);
    views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kEquatorial);
    EXPECT_EQ(Page() != chart_, c.Drawn) << "x " << c.X;
    AllAt(-100, 0);
    views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kEquatorial);
    EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "") << "x " << c.X;
  }
}

TEST_F(SymbolLayerTest, OldSymbolRestoredWhenTheBodyLeavesAndNothingStaleLater) {
  Place(kMars, 300, 100);
  views::MoveBodySymbols(kMars, SymbolVisibility::kEquatorial);
  Place(kMars, 640, 120);  // beyond the right edge: cell 636 is inside the screen
  views::MoveBodySymbols(kMars, SymbolVisibility::kEquatorial);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "") << "the old symbol is restored";
  Place(kMars, 200, 100);
  views::MoveBodySymbols(kMars, SymbolVisibility::kEquatorial);
  Place(kMars, -50, 100);
  views::MoveBodySymbols(kMars, SymbolVisibility::kEquatorial);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "")
      << "no pixels of another place are put at the cell of x 640";
}

TEST_F(SymbolLayerTest, VisibilityRules) {
  struct Case {
    SymbolVisibility Rule;
    int Y;
    bool Drawn;
  };
  const Case cases[] = {
      {SymbolVisibility::kEquatorial, 345, true}, {SymbolVisibility::kEquatorial, 346, false},
      {SymbolVisibility::kEquatorial, -3, false}, {SymbolVisibility::kHorizon, 350, true},
      {SymbolVisibility::kHorizon, 351, false},   {SymbolVisibility::kHorizon, -3, false},
  };
  for (const Case& c : cases) {
    views::ClearSymbolsDrawn();
    AllAt(-100, 0);
    Place(kVenus, 320, c.Y);
    // Draw the symbol with a chart row under it visible (y up to 345 lies in the
    // chart; the view's area is the whole upper band here).
    views::MoveBodySymbols(views::kSymbolBodies, c.Rule);
    const bool changed = Page() != chart_;
    EXPECT_EQ(changed, c.Drawn) << "y " << c.Y;
    // The equatorial view remembers every saved cell; the horizon view only drawn ones.
    const bool expect_drawn_flag = c.Rule == SymbolVisibility::kEquatorial || c.Drawn;
    EXPECT_EQ(SymbolDrawn[kVenus], expect_drawn_flag) << "y " << c.Y;
    EXPECT_EQ(views::SymbolCellX[kVenus], 316);
    EXPECT_EQ(views::SymbolCellY[kVenus], c.Y - 4);
    AllAt(-100, 0);
    views::MoveBodySymbols(views::kSymbolBodies, c.Rule);
    EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "") << "y " << c.Y;
  }
}

TEST_F(SymbolLayerTest, HorizonKeepsTheFlagOfAHiddenBody) {
  Place(kMoon, 300, 200);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kHorizon);
  ASSERT_TRUE(SymbolDrawn[kMoon]);
  Place(kMoon, 310, 400);  // below the horizon: not drawn, flag left as it was
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kHorizon);
  EXPECT_TRUE(SymbolDrawn[kMoon]);
  EXPECT_EQ(viewtest::PageDifference(Page(), chart_), "");
  // The symbol is drawn with the body's number and colour: the Moon's top row
  // (70h) sets columns 2 to 4, i.e. x - 2 .. x at y - 3 (area 3 starts at 1, 1).
  shell::Sky.BodyColour[kMoon] = 12;
  Place(kMoon, 300, 200);
  views::MoveBodySymbols(views::kSymbolBodies, SymbolVisibility::kHorizon);
  for (int x = 298; x <= 300; ++x) EXPECT_EQ(viewtest::Pixel(1 + x, 1 + 197), 12) << x;
  EXPECT_NE(viewtest::Pixel(1 + 301, 1 + 197), 12);
}

}  // namespace
