// The common view loop: upper-casing, extended keys told apart from letters,
// the view's table before the time keys, Escape (also during an animation).
#include "views/view_loop.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shell/state.h"
#include "view_test_support.h"

namespace {

using views::Extended;
using views::Letter;

// Tallies that the handlers below raise, so a test can tell which handler ran and how often.
struct Counts {
  int Builds = 0, Updates = 0, LetterA = 0, F7 = 0, M = 0;
};

// The handlers capture c by reference, so the Counts object must outlive the returned definition.
views::ViewDefinition CountingView(Counts& c, views::ViewKind kind) {
  views::ViewDefinition v;
  v.Kind = kind;
  v.Build = [&c] { ++c.Builds; };
  v.Update = [&c] { ++c.Updates; };
  v.Keys = {{Letter('A'), [&c] { ++c.LetterA; }},
            {Extended(platform::keys::kF7), [&c] { ++c.F7; }},
            {Letter('m'), [&c] { ++c.M; }}};
  v.AreaOnExit = shell::ScreenArea::kSkyPicture;
  return v;
}

class ViewLoopTest : public ::testing::Test {
 protected:
  // Fixes the instant at 13:00 with Minute 0, the start value behind the minute check in the time
  // key test.
  void SetUp() override { viewtest::ResetForView(); }
  void TearDown() override { platform::ResetPlatform(); }
};

TEST_F(ViewLoopTest, ReadsLettersInUpperCaseAndExtendedKeysApart) {
  platform::PushKey('m');
  platform::PushKey('A');
  platform::PushExtendedKey(platform::keys::kF7);  // 0, 65: F7, not the letter A
  platform::PushKey('q');                          // not listed: nothing
  platform::PushExtendedKey(platform::keys::kF9);  // not listed: nothing
  // 27 is Escape and has to come last, because the loop ends on it.
  platform::PushKey(27);
  Counts c;
  views::RunViewLoop(CountingView(c, views::ViewKind::kEquatorial));
  EXPECT_EQ(c.Builds, 1);
  EXPECT_EQ(c.M, 1) << "lower-case m works like M";
  EXPECT_EQ(c.LetterA, 1);
  EXPECT_EQ(c.F7, 1);
  // The counting Build does not call Update, and neither do the table's handlers, so a count here
  // would mean a key had also reached the time keys.
  EXPECT_EQ(c.Updates, 0);
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kSkyPicture) << "the exit area is selected";
  EXPECT_FALSE(platform::QuitRequested()) << "the loop ended on its own Escape";
}

TEST_F(ViewLoopTest, TimeKeysComeAfterTheViewsTable) {
  // In a view without its own A, A is the clock key of the equatorial view.
  Counts c;
  views::ViewDefinition v = CountingView(c, views::ViewKind::kEquatorial);
  // With the table left in place, A would raise LetterA instead of reaching the clock keys.
  v.Keys.clear();
  const views::TimeKeySettings t = views::TimeKeySettingsFor(views::ViewKind::kEquatorial);
  EXPECT_TRUE(views::DispatchViewKey(v, t, Letter('A')));
  EXPECT_EQ(c.Updates, 1);
  EXPECT_TRUE(views::DispatchViewKey(v, t, Extended(platform::keys::kLeft)));
  EXPECT_EQ(c.Updates, 2);
  // Minute began at 0 and holds a full day after both keys; a real view's update would carry it
  // into the date.
  EXPECT_EQ(shell::Sky.Minute, 1440) << "the update here does not normalise";
  // False leaves Escape to the caller, as dispatch itself does not end a view.
  EXPECT_FALSE(views::DispatchViewKey(v, t, views::kEscapeKey));
}

TEST_F(ViewLoopTest, EscapeDuringAnAnimationLeavesTheViewInOnePress) {
  // The f starts the animation, and Escape follows half a second later while it is still running.
  viewtest::InstallScript("f <wait:0.5> <Esc>");
  Counts c;
  views::RunViewLoop(CountingView(c, views::ViewKind::kHeliocentric));
  EXPECT_GT(c.Updates, 5) << "the animation ran until the key came";
  EXPECT_FALSE(platform::QuitRequested()) << "no second key was needed to leave";
  EXPECT_FALSE(platform::KeyWaiting() && platform::QueuedKeyCount() > 0);
}

}  // namespace
