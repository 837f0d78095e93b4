// The equatorial, horizon and Jupiter-moons views in the real executable, headless, from
// "/2", "/3" and "/4" at a fixed clock and place: reviewed pictures after a few steps (the
// Moon phase picture on, both horizon modes, two disc sizes), the data table and a key
// giving back the exact picture, many steps forward and back giving the first picture
// again, and Escape during an animation leaving the view in one press.
//
// Every script starts with <wait:5> so that the self-ending title cannot take the view's
// keys. With ZEN_UPDATE_SNAPSHOTS set the reviewed pictures are written instead (look at
// them before committing them).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"

namespace {

using namespace e2e;

class SkyViewsE2eTest : public ScratchTest {
 protected:
  void SetUp() override {
    MakeScratch("/tmp/zenitharo_views_XXXXXX", "work", {"Location.cfg", "HORIZONT.DAT"});
  }

  // Runs zenitharo headless at 2000-01-01 13:00:00 with the key script and the menu choice
  // ("/2" ...); returns the exit code.
  int Run(const std::string& keys, const std::string& choice) {
    return e2e::Run(HeadlessCommand(work_, "2000-01-01T13:00:00", keys, choice), root_,
                    root_ / "out.txt");
  }

  platform::RgbImage Picture(const std::string& name) { return e2e::Picture(root_ / name); }

  // Compares a snapshot of this run with the reviewed picture of the same name, or writes
  // the reviewed picture when ZEN_UPDATE_SNAPSHOTS is set.
  void ExpectReviewed(const std::string& name) { e2e::ExpectReviewed(root_, name); }
};

TEST_F(SkyViewsE2eTest, EquatorialViewWithTheMoonPicture) {
  ASSERT_EQ(
      Run("<wait:5> M" + Repeat("<Left>", 12) +
              "<snap:equatorial_view.png> <F10> <snap:table.png> x <snap:after.png> <Esc> <Esc>",
          "/2"),
      0);
  ExpectReviewed("equatorial_view.png");
  EXPECT_GT(Differing(Picture("equatorial_view.png"), Picture("table.png")), 1000)
      << "the table was shown";
  EXPECT_EQ(Differing(Picture("equatorial_view.png"), Picture("after.png")), 0);
}

// --clock takes a local time of the place (zone 1 here) or the same instant in
// UTC or with an offset: the three give the same sky; an hour later does not.
TEST_F(SkyViewsE2eTest, ClockGivenAsAnInstantEqualsTheLocalTimeOfThePlace) {
  std::ofstream(work_ / "Location.cfg", std::ios::binary)
      << "PLACE=BERN\r\nLONGITUDE=7.44EL\r\nLATITUDE=46.95NB\r\nZONE=1\r\n";
  const auto table = [this](const std::string& clock, const std::string& snap) {
    return e2e::Run(
        HeadlessCommand(work_, clock, "<wait:5> <F10> <snap:" + snap + "> x <Esc> <Esc>", "/3"),
        root_, root_ / "out.txt");
  };
  ASSERT_EQ(table("2026-07-01T13:00:00", "local.png"), 0);
  ASSERT_EQ(table("2026-07-01T12:00:00Z", "utc.png"), 0);
  ASSERT_EQ(table("2026-07-01T17:30:00+05:30", "offset.png"), 0);
  ASSERT_EQ(table("2026-07-01T13:00:00Z", "later.png"), 0);
  EXPECT_EQ(Differing(Picture("local.png"), Picture("utc.png")), 0);
  EXPECT_EQ(Differing(Picture("local.png"), Picture("offset.png")), 0);
  EXPECT_GT(Differing(Picture("local.png"), Picture("later.png")), 0);
}

TEST_F(SkyViewsE2eTest, HorizonViewInBothModes) {
  ASSERT_EQ(Run("<wait:5>" + Repeat("<Left>", 3) +
                    "<snap:horizon_view_1.png> <F10> x <snap:after1.png>"
                    "<F7> <snap:horizon_view_2.png> <F10> x <snap:after2.png> <Esc> <Esc>",
                "/3"),
            0);
  ExpectReviewed("horizon_view_1.png");
  ExpectReviewed("horizon_view_2.png");
  EXPECT_EQ(Differing(Picture("horizon_view_1.png"), Picture("after1.png")), 0);
  EXPECT_EQ(Differing(Picture("horizon_view_2.png"), Picture("after2.png")), 0);
}

TEST_F(SkyViewsE2eTest, JupiterViewAtTwoDiscSizes) {
  ASSERT_EQ(Run("<wait:5>" + Repeat("<Left>", 4) +
                    "<snap:jupiter_view_35.png> <F10> <snap:table.png> x <snap:after.png>" +
                    Repeat("<Down>", 5) +
                    "<snap:jupiter_view_10.png> <F10> x <snap:after10.png> <Esc> <Esc>",
                "/4"),
            0);
  ExpectReviewed("jupiter_view_35.png");
  ExpectReviewed("jupiter_view_10.png");
  EXPECT_GT(Differing(Picture("jupiter_view_35.png"), Picture("table.png")), 1000);
  EXPECT_EQ(Differing(Picture("jupiter_view_35.png"), Picture("after.png")), 0);
  EXPECT_EQ(Differing(Picture("jupiter_view_10.png"), Picture("after10.png")), 0);
}

TEST_F(SkyViewsE2eTest, ManyStepsForwardAndBackGiveTheFirstPictureAgain) {
  struct Case {
    const char* Choice;
    const char* Keys;  // before the first picture
  };
  for (const Case& c : {Case{"/2", "M"}, Case{"/3", ""}, Case{"/3", "<F7>"}, Case{"/4", ""},
                        Case{"/4", "<Down><Down>"}}) {
    const std::string keys = std::string("<wait:5>") + c.Keys + "<snap:first.png>" +
                             Repeat("<Left>", 50) + "<snap:moved.png>" + Repeat("<Right>", 50) +
                             "<snap:back.png> <Esc> <Esc>";
    ASSERT_EQ(Run(keys, c.Choice), 0);
    EXPECT_GT(Differing(Picture("first.png"), Picture("moved.png")), 0) << c.Choice << c.Keys;
    EXPECT_EQ(Differing(Picture("first.png"), Picture("back.png")), 0) << c.Choice << c.Keys;
  }
}

TEST_F(SkyViewsE2eTest, EscapeDuringAnAnimationLeavesTheViewInOnePress) {
  const platform::RgbImage menu = Reviewed("main_menu.png");
  for (const char* choice : {"/2", "/3", "/4"}) {
    for (const char* animation : {"F", "B", "R"}) {
      ASSERT_EQ(Run(std::string("<wait:5>") + animation + "<wait:1> <Esc> <snap:menu.png>", choice),
                0);
      EXPECT_EQ(Differing(Picture("menu.png"), menu), 0) << choice << " " << animation;
    }
  }
}

// A view that only waits for a key takes a wait of any length in one step: three
// years of waiting in each view, its help panel and its data table end the run
// at once with the picture unchanged. (Polled frame by frame they took hours;
// the bound below only keeps such a run from hanging the tests.)
TEST_F(SkyViewsE2eTest, ALongWaitInAViewEndsAtOnce) {
  const std::string wait = "<wait:99999999>";
  for (const char* choice : {"/2", "/3", "/4"}) {
    for (const char* panel : {"", "<F1>", "<F10>"}) {
      const std::string keys = std::string("<wait:5>") + panel + "<snap:before.png>" + wait +
                               "<snap:after.png> <Esc> <Esc> <Esc>";
      const pid_t pid = Spawn(HeadlessCommand(work_, "2000-01-01T13:00:00", keys, choice), root_,
                              root_ / "out.txt");
      int status = 0;
      bool ended = false;
      for (int tenth = 0; tenth < 1200 && !ended; ++tenth) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (!ended) {
        kill(pid, SIGKILL);
        WaitStatus(pid);
      }
      ASSERT_TRUE(ended) << choice << panel << ": still waiting after two minutes";
      ASSERT_EQ(ExitCode(status), 0) << choice << panel;
      EXPECT_EQ(Differing(Picture("before.png"), Picture("after.png")), 0) << choice << panel;
    }
  }
}

}  // namespace
