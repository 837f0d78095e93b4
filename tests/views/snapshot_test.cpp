// Reviewed pictures, pixel for pixel, at a fixed instant and place: the
// heliocentric view after a few steps, its data table and help panel, and the
// equatorial, horizon and Jupiter help panels with their example tables.
// Regenerate with ZEN_UPDATE_SNAPSHOTS=1 and look at every picture before
// committing it.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "view_test_support.h"
#include "views/data_table.h"
#include "views/heliocentric_view.h"
#include "views/help_panel.h"

namespace {

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::ResetForView(); }
  void TearDown() override { platform::ResetPlatform(); }

  // The heliocentric view entered and stepped three times forwards.
  static void SteppedHelioView() {
    views::ViewDefinition view = views::HelioViewDefinition();
    const views::TimeKeySettings keys = views::TimeKeySettingsFor(views::ViewKind::kHeliocentric);
    view.Build();
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(views::DispatchViewKey(view, keys, views::Extended(platform::keys::kLeft)));
  }
};

TEST_F(SnapshotTest, HeliocentricView) {
  SteppedHelioView();
  viewtest::ExpectSnapshot("heliocentric_view");
}

TEST_F(SnapshotTest, HeliocentricDataTable) {
  SteppedHelioView();
  // As F10 shows it while it waits.
  views::ShowDataTable(20, 350, views::ViewKind::kHeliocentric, false);
  viewtest::ExpectSnapshot("heliocentric_data_table");
}

TEST_F(SnapshotTest, HeliocentricHelpPanel) {
  SteppedHelioView();
  views::DrawHelpPanel(views::ViewKind::kHeliocentric, shell::ScreenArea::kOrbitPicture);
  viewtest::ExpectSnapshot("heliocentric_help");
}

// The band panels over a plain screen with the standard areas; the Jupiter
// panel in the Jupiter view's palette.
TEST_F(SnapshotTest, BandHelpPanels) {
  const char* names[] = {"", "", "equatorial_help", "horizon_help", "jupiter_help"};
  for (const views::ViewKind kind :
       {views::ViewKind::kEquatorial, views::ViewKind::kHorizon, views::ViewKind::kJupiterMoons}) {
    viewtest::ResetForView();
    if (kind == views::ViewKind::kJupiterMoons) shell::JupiterPalette();
    platform::SetFillStyle(platform::FillPattern::kSolid, 0);
    shell::SelectArea(shell::ScreenArea::kSkyPicture);
    views::DrawHelpPanel(kind, shell::ScreenArea::kSkyPicture);
    viewtest::ExpectSnapshot(names[static_cast<int>(kind)]);
  }
}

}  // namespace
