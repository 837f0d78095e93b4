// The heliocentric view in the real executable, headless, from "/1": the data
// table and its key give back the exact picture, the instant survives a return
// to the menu, the zoom limits and Mercury's disappearance, and Escape during
// an animation leaves the view in one press.
//
// Every script starts with <wait:5> so that a title screen that reads keys
// while it runs by itself cannot take the view's keys.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

using namespace e2e;

class HeliocentricE2eTest : public ScratchTest {
 protected:
  void SetUp() override { MakeScratch("/tmp/zenitharo_helio_XXXXXX", "work", {"Location.cfg"}); }

  // Runs zenitharo headless at a fixed clock with the key script and "/1";
  // returns the exit code.
  int Run(const std::string& keys) {
    return e2e::Run(HeadlessCommand(work_, "2000-01-01T13:00:00", keys, "/1"), root_,
                    root_ / "out.txt");
  }

  platform::RgbImage Picture(const std::string& name) { return e2e::Picture(root_ / name); }

  // Pixels of Mercury's colour (palette entry 1: pure red) inside the drawing square.
  static int MercuryPixels(const platform::RgbImage& p) {
    int n = 0;
    for (int y = 2; y < 478; ++y)
      for (int x = 2; x < 478; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * p.Width + x) * 3;
        n += p.Rgb[i] == 255 && p.Rgb[i + 1] == 0 && p.Rgb[i + 2] == 0;
      }
    return n;
  }
};

TEST_F(HeliocentricE2eTest, DataTableAndAKeyGiveBackTheExactPicture) {
  ASSERT_EQ(Run("<wait:5> <Left> <Left> <Left> <snap:before.png> <F10> <snap:table.png> x "
                "<snap:after.png> <Esc> <Esc>"),
            0);
  EXPECT_EQ(Differing(Picture("before.png"), Picture("after.png")), 0);
  EXPECT_GT(Differing(Picture("before.png"), Picture("table.png")), 1000) << "the table was shown";
}

TEST_F(HeliocentricE2eTest, TheInstantSurvivesAReturnToTheMenu) {
  ASSERT_EQ(Run("<wait:5> <snap:start.png> <Left> <Left> <snap:first.png> <Esc> <snap:menu.png> 1 "
                "<snap:second.png> <Esc> <Esc>"),
            0);
  EXPECT_GT(Differing(Picture("start.png"), Picture("first.png")), 0) << "the steps moved time";
  EXPECT_GT(Differing(Picture("first.png"), Picture("menu.png")), 10000) << "the menu was shown";
  EXPECT_EQ(Differing(Picture("first.png"), Picture("second.png")), 0)
      << "the second visit starts at the instant and scale where the first ended";
}

TEST_F(HeliocentricE2eTest, MercuryGoesAtThreePointZeroSixAndTheZoomStopsAtItsLimits) {
  const std::string keys =
      "<wait:5> <Down> <Down> <snap:d2.png> <Down> <snap:d3.png> <Up> <snap:u.png>" +
      Repeat("<Down>", 40) + "<snap:far.png> <Down> <snap:farther.png>" + Repeat("<Up>", 60) +
      "<snap:near.png> <Up> <snap:nearer.png> <Esc> <Esc>";
  ASSERT_EQ(Run(keys), 0);
  EXPECT_GT(MercuryPixels(Picture("d2.png")), 0) << "zoom 2.78";
  EXPECT_EQ(MercuryPixels(Picture("d3.png")), 0) << "zoom 3.06";
  EXPECT_GT(MercuryPixels(Picture("u.png")), 0) << "zoom 2.75";
  EXPECT_EQ(Differing(Picture("far.png"), Picture("farther.png")), 0) << "held at 15";
  EXPECT_EQ(Differing(Picture("near.png"), Picture("nearer.png")), 0) << "held at 0.25";
  EXPECT_GT(Differing(Picture("far.png"), Picture("near.png")), 0);
}

TEST_F(HeliocentricE2eTest, EscapeDuringAnAnimationLeavesTheViewInOnePress) {
  ASSERT_EQ(Run("<wait:5> <snap:start.png> F <wait:1> <Esc> <snap:menu.png>"), 0);
  const platform::RgbImage menu = Picture("menu.png");
  EXPECT_EQ(Differing(menu, Reviewed("main_menu.png")), 0)
      << "one Escape stopped the animation and left the view";
}

}  // namespace
