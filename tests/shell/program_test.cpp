// The one Program: ResetProgram gives a fresh one behind the old names, and
// calls the parts the folders above register, in their order.
#include "shell/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/textscreen.h"
#include "shell/screen.h"
#include "shell/state.h"
#include "shell/textmode.h"
#include "shell/title_screen.h"

namespace {

// Dirties the shell's global state, resets it, and checks that what follows cannot tell an earlier
// run took place. The first case compares fields with a default-built SkyState, literals and the
// platform's default cursor. The second draws the same text on both sides of a platform reset,
// with and without ResetProgram, to show that the text cache lives in the program and not in the
// display. The last registers two parts and reads their order from Calls.
TEST(ProgramTest, ResetProgramLeavesNothingOfTheLastRunBehind) {
  shell::Sky.Year = 1999;
  shell::Sky.HelioStepHours = 7;
  shell::Sky.PlaceName = "Winterthur";
  shell::Sky.LocationFileName = "OTHER.CFG";
  shell::Sky.BodyColour[3] = 9;
  shell::Sky.MoonPhaseDrawn = true;
  shell::Areas.Area[2] = {1, 2, 3, 4};
  shell::Areas.CurrentArea = 2;
  shell::Eph.Instant = 2451545.0;
  shell::Eph.UtcDate = "2000-01-01";
  shell::ChangedTextCache[1] = "12:00:00";
  platform::SetCursorShape(1, 2);
  shell::SaveCursorShape();
  shell::TheProgram().TitleFramesDrawn = 16;

  // The writes above give each checked field a value other than its default, so a field the reset
  // passed over would show up below.
  shell::ResetProgram();

  // Expected values come from a newly built SkyState where possible, so a changed default does not
  // break the test.
  const shell::SkyState fresh;
  EXPECT_EQ(shell::Sky.Year, 0);
  EXPECT_EQ(shell::Sky.HelioStepHours, fresh.HelioStepHours);
  EXPECT_EQ(shell::Sky.PlaceName, "");
  EXPECT_EQ(shell::Sky.LocationFileName, "Location.cfg");
  EXPECT_EQ(shell::Sky.BodyColour, fresh.BodyColour);
  EXPECT_FALSE(shell::Sky.MoonPhaseDrawn);
  EXPECT_EQ(shell::Areas.Area[2], shell::AreaRect{});
  EXPECT_EQ(shell::Areas.CurrentArea, 0);
  EXPECT_EQ(shell::Eph.Instant, 0);
  EXPECT_EQ(shell::Eph.UtcDate, "");
  EXPECT_EQ(shell::ChangedTextCache[1], "");
  EXPECT_EQ(shell::TitleFramesDrawn(), 0);
  // The platform goes back to its own cursor first. If the saved shape 1, 2 had outlived
  // ResetProgram, RestoreCursorShape would put it on the screen now.
  platform::ResetPlatform();
  shell::RestoreCursorShape();
  EXPECT_EQ(platform::GetCursorShape().StartLine, platform::CursorShape{}.StartLine);
  EXPECT_EQ(platform::GetCursorShape().EndLine, platform::CursorShape{}.EndLine);
  // The old names are the members of the one program.
  EXPECT_EQ(&shell::Sky, &shell::TheProgram().Sky);
  EXPECT_EQ(&shell::Areas, &shell::TheProgram().Areas);
  EXPECT_EQ(&shell::Eph, &shell::TheProgram().Eph);
  EXPECT_EQ(&shell::ChangedTextCache, &shell::TheProgram().ChangedTextCache);
}

// A text drawn in a slot before the reset is drawn whole after it: nothing of
// the earlier screen decides what a fresh program draws.
TEST(ProgramTest, AfterTheResetAChangedTextLineIsDrawnWhole) {
  // Counts lit pixels in ten 8 by 8 cells from x 100. The text starts one cell in, so its eight
  // characters fill columns 108 to 171.
  const auto lit = [] {
    int n = 0;
    for (int y = 50; y < 58; ++y)
      for (int x = 100; x < 180; ++x) n += platform::TheDisplay().PixelAt(0, x, y) != 0;
    return n;
  };
  for (const bool reset : {false, true}) {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
    platform::SetColor(15);
    shell::DrawChangedText(100, 50, 1, "12:00:09");
    ASSERT_GT(lit(), 0);
    platform::ResetPlatform();
    // Without this reset the cache still holds "12:00:09" while the display is blank, so the
    // second call sees no change and lights nothing.
    if (reset) shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
    platform::SetColor(15);
    shell::DrawChangedText(100, 50, 1, "12:00:09");
    EXPECT_EQ(lit() > 0, reset) << (reset ? "with" : "without") << " ResetProgram";
  }
  platform::ResetPlatform();
  shell::ResetProgram();
}

std::vector<std::string> Calls;

TEST(ProgramTest, ResetProgramCallsTheRegisteredPartsInTheirOrder) {
  // A function-local static is initialised once per process, so repeating the test does not
  // register the two parts again and lengthen Calls.
  static const bool kFirst = shell::AddProgramPart([] { Calls.push_back("first"); });
  static const bool kSecond = shell::AddProgramPart([] {
    EXPECT_EQ(shell::Sky.PlaceName, "") << "a part is reset after the shell's own";
    Calls.push_back("second");
  });
  EXPECT_TRUE(kFirst && kSecond);
  Calls.clear();
  // Gives the second part something to notice: it would still read this name if it ran before the
  // shell cleared Sky.
  shell::Sky.PlaceName = "Winterthur";
  shell::ResetProgram();
  EXPECT_EQ(Calls, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
