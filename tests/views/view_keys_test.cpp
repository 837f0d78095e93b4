// Every key of each sky view's own key table, pressed in the running view loop: the
// picture after the key is the reviewed one and differs from the picture before it,
// and a key that opens a panel or another screen leaves the picture as it was once that
// is closed. The steps run through a host that fails the test when one is not used, so
// a key whose action is gone fails its case.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/state.h"
#include "tests/golden_picture.h"
#include "view_test_support.h"
#include "views/equatorial_view.h"
#include "views/heliocentric_view.h"
#include "views/horizon_profile.h"
#include "views/horizon_view.h"
#include "views/jupiter_view.h"

namespace {

// The other screens the horizon view opens, as stand-ins: the text screens write
// their name and wait for a key, the world map draws a line.
void StandInScreen(const char* name) {
  EXPECT_TRUE(platform::TheDisplay().IsText()) << name;
  platform::WriteTextAt(1, 1, name, 0x1F);
  platform::ReadKey();
}
void StandInLocationScreen() { StandInScreen("location screen"); }
void StandInDiary() { StandInScreen("diary"); }
void StandInWorldMap(int, int, double, double, int colour) {
  platform::SetColor(colour);
  platform::Line(10, 10, 600, 300);
}
void StandInPlotPlace(shell::PlaceMark, double, double, int, int) {}

views::ViewDefinition HelioView() {
  views::HelioZoom = views::kHelioZoomStart;
  return views::HelioViewDefinition();
}
views::ViewDefinition EquatorialView() { return views::EquatorialViewDefinition(); }
views::ViewDefinition HorizonView() {
  platform::TakeIoStatus();
  EXPECT_TRUE(views::LoadHorizonProfileFrom(std::string(ZEN_SOURCE_DIR) + "/data/HORIZONT.DAT",
                                            views::Horizon));
  views::HorizonHooks = {StandInLocationScreen, StandInDiary, StandInWorldMap, StandInPlotPlace};
  return views::HorizonViewDefinition();
}
views::ViewDefinition JupiterView() { return views::JupiterViewDefinition(320, 70); }

struct KeyCase {
  const char* Picture;              // tests/views/data/keys/<Picture>.png
  views::ViewDefinition (*View)();  // prepares the view, gives its definition
  const char* Before;               // keys that bring the view where the key shows
  const char* Key;                  // the key, in key script syntax
  bool Waits;                       // it opens something that waits for a key
  const char* Close = "x";          // the key that closes it
};

// Every entry of the four key tables (views/*_view.cpp, ViewDefinition::Keys).
const KeyCase kCases[] = {
    {"heliocentric_up", HelioView, "", "<Up>", false},
    {"heliocentric_down", HelioView, "", "<Down>", false},
    {"heliocentric_f1", HelioView, "", "<F1>", true},
    {"heliocentric_f10", HelioView, "", "<F10>", true},
    {"heliocentric_e", HelioView, "", "E", true, "<Esc>"},
    {"equatorial_m", EquatorialView, "", "M", false},
    {"equatorial_f1", EquatorialView, "", "<F1>", true},
    {"equatorial_f10", EquatorialView, "", "<F10>", true},
    {"equatorial_e", EquatorialView, "", "E", true, "<Esc>"},
    {"horizon_f7", HorizonView, "", "<F7>", false},
    {"horizon_f2", HorizonView, "", "<F2>", true},
    {"horizon_c", HorizonView, "", "C", true},
    {"horizon_w", HorizonView, "", "W", true},
    {"horizon_f1", HorizonView, "", "<F1>", true},
    {"horizon_f10", HorizonView, "", "<F10>", true},
    {"horizon_e", HorizonView, "", "E", true, "<Esc>"},
    // The disc starts at its largest: one step smaller first, so that Up shows.
    {"jupiter_up", JupiterView, "<Down>", "<Up>", false},
    {"jupiter_down", JupiterView, "", "<Down>", false},
    {"jupiter_f1", JupiterView, "", "<F1>", true},
    {"jupiter_f10", JupiterView, "", "<F10>", true},
    {"jupiter_e", JupiterView, "", "E", true, "<Esc>"},
};

// A case by its picture's name, in test names and failures.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Picture; }

platform::RgbImage Screen() { return platform::TheDisplay().Render(true, false); }

class ViewKeyTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { viewtest::ResetForView(); }
  void TearDown() override {
    platform::ResetPlatform();  // removes the host, which checks its steps
    views::HorizonHooks = {};
  }
};

TEST_P(ViewKeyTest, KeyShowsTheReviewedPicture) {
  const KeyCase& c = GetParam();
  const views::ViewDefinition view = c.View();
  viewtest::StepHost* host = viewtest::InstallStepHost();
  platform::RgbImage before;
  host->Keys(c.Before);
  host->Then([&] { before = Screen(); });
  host->Keys(c.Key);
  host->Then([&] {
    viewtest::ExpectSnapshot(std::string("keys/") + c.Picture);
    EXPECT_GT(golden::DifferingPixels(Screen(), before), 0) << "the key changed nothing";
  });
  if (c.Waits) {
    host->Keys(c.Close);
    host->Then([&] { EXPECT_TRUE(golden::SamePicture(Screen(), before)) << "after closing"; });
  }
  views::RunViewLoop(view);
  EXPECT_TRUE(host->UsedUp());
}

INSTANTIATE_TEST_SUITE_P(EveryKeyOfEveryView, ViewKeyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.Picture);
                         });

}  // namespace
