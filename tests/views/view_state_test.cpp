// The views' part of the program: shell::ResetProgram renews it whole, the
// caches the drawing keeps included, behind the names the views use.
#include "views/view_state.h"

#include <gtest/gtest.h>

#include "shell/program.h"
#include "shell/state.h"
#include "view_test_support.h"
#include "views/horizon_view.h"
#include "views/moon_phase.h"

namespace {

// Fills the views' shared state with values unlike a fresh start, some by assignment and some by
// drawing, then calls shell::ResetProgram and expects the start values back. The last checks
// compare addresses, so a name that was a copy instead of a member of the ViewState would fail.
TEST(ViewStateTest, ResetProgramGivesFreshViews) {
  viewtest::ResetForView();
  views::HelioZoom = 9;
  // The whole profile is assigned first, since the other order would overwrite the 500 set in its
  // first entry.
  views::Horizon = views::FlatHorizon();
  views::Horizon.HorizonAltitude[0] = 500;
  views::Jupiter.Cx = 17;
  views::Jupiter.Moons[1].BackgroundSaved = true;
  views::BodyScreenX[3] = 200;
  views::SymbolCellY[4] = 100;
  views::SymbolDrawn[2] = true;
  views::SymbolBackground[5] = platform::GetImage(0, 0, 8, 8);
  shell::SelectArea(shell::ScreenArea::kInfoBand);
  views::DrawMoonPhase(530, 30, 40);
  shell::SelectArea(shell::ScreenArea::kSkyPicture);
  views::DrawHorizonProfile(shell::HorizonChart::kWholeHorizon);
  // Both asserts prove that the drawing filled the caches; without them the checks after the reset
  // could pass on caches that were never used.
  ASSERT_EQ(views::TheViewState().MoonPhase.Radius, 40);
  ASSERT_TRUE(views::TheViewState().HorizonLine.Made);

  shell::ResetProgram();

  const views::ViewState& v = views::TheViewState();
  EXPECT_EQ(views::HelioZoom, views::kHelioZoomStart);
  EXPECT_EQ(views::Horizon.HorizonPointCount, 0);
  EXPECT_EQ(views::Horizon.HorizonAltitude[0], 0);
  EXPECT_EQ(views::Jupiter.Cx, views::JupiterScene{}.Cx);
  EXPECT_FALSE(views::Jupiter.Moons[1].BackgroundSaved);
  EXPECT_EQ(views::BodyScreenX[3], 0);
  EXPECT_EQ(views::SymbolCellY[4], 0);
  EXPECT_FALSE(views::SymbolDrawn[2]);
  EXPECT_TRUE(views::SymbolBackground[5].Pixels.empty());
  EXPECT_EQ(v.MoonPhase.Radius, 0);
  EXPECT_TRUE(v.MoonPhase.Rows.empty());
  EXPECT_FALSE(v.HorizonLine.Made);
  EXPECT_TRUE(v.HorizonLine.Runs.empty());
  // The names are the members of the one ViewState.
  EXPECT_EQ(&views::HelioZoom, &v.HelioZoom);
  EXPECT_EQ(&views::Horizon, &v.Horizon);
  EXPECT_EQ(&views::Jupiter, &v.Jupiter);
  EXPECT_EQ(&views::SymbolDrawn, &v.SymbolDrawn);
  platform::ResetPlatform();
}

}  // namespace
