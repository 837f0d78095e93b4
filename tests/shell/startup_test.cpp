// The start-up sequence and the main menu with recording screen hooks: which
// screens run, in what order, with which arguments, and what state they see.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/program.h"
#include "shell/screen.h"
#include "shell/state.h"

namespace {

// Runs StartUp and MainMenu with hooks that record their name and the current screen mode in Calls
// instead of drawing. Each test queues its keys beforehand, calls the shell, then compares Calls,
// the exit code and what is left on the screen. The location file lives in memory, so a test can
// remove it. A run that reaches the menu needs an Escape in the queue to end it.
std::vector<std::string> Calls;

// The mode is read at the moment the hook runs, so an entry such as "diary/text" also proves that
// the shell had switched modes before the call.
void Record(const std::string& what) {
  std::string mode = platform::InTextMode() ? "text" : "graphics";
  Calls.push_back(what + "/" + mode);
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetFileSystem(&memory_);  // until the reset in TearDown
    Calls.clear();
    // Hooks is global and outlives a test. It is emptied and then filled completely, because
    // StartUp refuses to run while a hook is null.
    shell::Hooks = {};
    shell::Hooks.InitTableEngine = [] { Record("table engine"); };
    // Recording the place name shows that the location file had been read by the time the horizon
    // is loaded.
    shell::Hooks.LoadHorizonProfile = [] { Record("horizon " + shell::Sky.PlaceName); };
    shell::Hooks.TitleScreen = [](bool wait) {
      // 13 is the Enter key, which chooses no screen, so the start goes on to the menu.
      Record(wait ? "title waiting" : "title self-ending");
      return 13;
    };
    shell::Hooks.HeliocentricView = [] { Record("helio"); };
    shell::Hooks.EquatorialView = [] { Record("equatorial"); };
    shell::Hooks.HorizonView = [] { Record("horizon view"); };
    shell::Hooks.JupiterMoonsView = [](int x, int y) {
      Record("jupiter " + std::to_string(x) + "," + std::to_string(y));
    };
    shell::Hooks.DiaryScreen = [] { Record("diary"); };
    // A null result means that the views have what they need; a text would name the missing hook
    // and stop the start.
    shell::Hooks.MissingViewScreen = []() -> const char* { return nullptr; };
    // East longitude is written as a positive number with EL and stored negative, so 1.00EL
    // becomes -1.
    const std::string cfg = "PLACE=TESTPLACE\r\nLONGITUDE=1.00EL\r\nLATITUDE=2.00NB\r\nZONE=1\r\n";
    memory_.Contents("Location.cfg").assign(cfg.begin(), cfg.end());
  }
  void TearDown() override {
    shell::Hooks = {};
    // The platform holds a pointer to memory_, so it is reset here, before the fixture and its
    // file system are destroyed.
    platform::ResetPlatform();
  }
  static void Keys(const std::string& keys) {
    // The cast keeps a character code above 127 from turning negative where char is signed.
    for (char c : keys) platform::PushKey(static_cast<std::uint8_t>(c));
  }
  platform::MemoryFileSystem memory_;
};

TEST_F(StartUpTest, OrdinaryStartRunsTheStepsInOrderAndEndsWithTheFarewell) {
  // The title hook takes no key from the queue, so this Escape is still there for the menu.
  Keys("\x1b");
  EXPECT_EQ(shell::StartUp({}), 0);
  EXPECT_EQ(Calls, (std::vector<std::string>{"table engine/text", "horizon TESTPLACE/text",
                                             "title waiting/graphics"}));
  EXPECT_EQ(shell::Sky.Longitude, -1);
  EXPECT_EQ(shell::Sky.HelioStepHours, 120);
  // ResetProgram left the year at 0, so 2000 can only have been set during the start.
  EXPECT_EQ(shell::Sky.Year, 2000) << "the instant comes from the clock";
  EXPECT_TRUE(platform::InTextMode());
  EXPECT_EQ(platform::ReadCell(7, 2).Ch, 'G') << "Good bye at column 7, row 2";
  EXPECT_EQ(platform::ReadCell(7, 2).Attr, 14);
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 20);
}

TEST_F(StartUpTest, SlashChoiceRunsTheSelfEndingTitleThenThatScreenThenTheMenu) {
  Keys("\x1b");
  // The choice after the slash is run once before the menu reads its first key; then Escape ends
  // the menu. The second parameter has no effect.
  EXPECT_EQ(shell::StartUp({"/3", "ignored"}), 0);
  EXPECT_EQ(Calls,
            (std::vector<std::string>{"table engine/text", "horizon TESTPLACE/text",
                                      "title self-ending/graphics", "horizon view/graphics"}));
}

TEST_F(StartUpTest, OtherParameterGoesStraightToTheClosing) {
  // No key is queued because neither title nor menu may run. The table engine and the horizon
  // still do, as they come before the parameter decides the path.
  EXPECT_EQ(shell::StartUp({"xyz"}), 0);
  EXPECT_EQ(Calls, (std::vector<std::string>{"table engine/text", "horizon TESTPLACE/text"}));
  EXPECT_EQ(platform::QueuedKeyCount(), 0);
  EXPECT_EQ(platform::ReadCell(7, 2).Ch, 'G');
}

TEST_F(StartUpTest, MissingLocationCfgStopsBeforeGraphicsWithCode2) {
  memory_.Remove("Location.cfg");
  testing::internal::CaptureStderr();
  EXPECT_EQ(shell::StartUp({}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zenitharo: Runtime error 2: cannot open /mem/Location.cfg\n");
  // The table engine runs before the file is opened, so it is recorded, while the horizon, which
  // needs the place, is not.
  EXPECT_EQ(Calls, (std::vector<std::string>{"table engine/text"}));
  EXPECT_TRUE(platform::InTextMode());
  EXPECT_EQ(platform::ReadCell(7, 2).Ch, ' ') << "no farewell screen";
}

TEST_F(StartUpTest, MenuRunsEachChoiceAndIgnoresOtherKeys) {
  // The keys that must do nothing come first: had one of them been taken for a choice, an extra
  // entry would stand ahead of "helio".
  Keys("9a");
  platform::PushExtendedKey(72);   // an extended key whose second code is no choice either
  platform::PushExtendedKey('2');  // nor is one whose second code looks like a digit
  Keys("1234");
  Keys("\x1b");
  // A blank as first choice means none, so the menu waits for a key straight away.
  shell::MainMenu(' ');
  EXPECT_EQ(Calls, (std::vector<std::string>{"helio/graphics", "equatorial/graphics",
                                             "horizon view/graphics", "jupiter 320,70/graphics"}));
}

TEST_F(StartUpTest, DiaryRunsInTextModeAndTheMenuIsDrawnAfterIt) {
  Keys("5");
  shell::Hooks.DiaryScreen = [] {
    Record("diary");
    // The Escape is pushed from inside the diary, so it can end only the menu that comes back
    // afterwards.
    platform::PushKey(27);
  };
  shell::MainMenu(' ');
  EXPECT_EQ(Calls, (std::vector<std::string>{"diary/text"}));
  EXPECT_FALSE(platform::InTextMode());
  // Palette and fill style are checked because the way back from text mode must set up the menu's
  // look again, not just the graphics mode.
  EXPECT_EQ(platform::TheDisplay().EntryColour(10), (platform::Rgb6{55, 30, 63}))
      << "menu palette again";
  EXPECT_EQ(platform::GetFillStyle().Pattern, platform::FillPattern::kEmpty)
      << "bars clear to black";
}

TEST_F(StartUpTest, FirstChoiceIsTakenBeforeTheMenuAndLowerCaseCounts) {
  Keys("\x1b");
  // The view runs from the argument alone, without a key; the queued Escape then closes the menu.
  // Calls is not cleared between the two menus, so the single entry at the end also shows that the
  // second ran nothing.
  shell::MainMenu('4');
  Keys("\x1b");
  shell::MainMenu('\0');  // "/" alone: no choice, the menu as usual
  EXPECT_EQ(Calls, (std::vector<std::string>{"jupiter 320,70/graphics"}));
}

// A program built without one of its screens says which and stops before the
// table engine, the place or the graphics are touched.
TEST_F(StartUpTest, AScreenNotWiredIsReportedAndStopsTheStartWithCode1) {
  // Each pass starts from this complete copy, so exactly one thing is missing at a time.
  const shell::ScreenHooks wired = shell::Hooks;
  const struct {
    void (*Unwire)();
    const char* Named;
  } cases[] = {
      {[] { shell::Hooks.InitTableEngine = nullptr; }, "Hooks.InitTableEngine"},
      {[] { shell::Hooks.LoadHorizonProfile = nullptr; }, "Hooks.LoadHorizonProfile"},
      {[] { shell::Hooks.TitleScreen = nullptr; }, "Hooks.TitleScreen"},
      {[] { shell::Hooks.HeliocentricView = nullptr; }, "Hooks.HeliocentricView"},
      {[] { shell::Hooks.EquatorialView = nullptr; }, "Hooks.EquatorialView"},
      {[] { shell::Hooks.HorizonView = nullptr; }, "Hooks.HorizonView"},
      {[] { shell::Hooks.JupiterMoonsView = nullptr; }, "Hooks.JupiterMoonsView"},
      {[] { shell::Hooks.DiaryScreen = nullptr; }, "Hooks.DiaryScreen"},
      {[] { shell::Hooks.MissingViewScreen = nullptr; }, "Hooks.MissingViewScreen"},
      {[] { shell::Hooks.MissingViewScreen = [] { return "HorizonHooks.PlotPlace"; }; },
       "HorizonHooks.PlotPlace"},
  };
  for (const auto& c : cases) {
    platform::ResetPlatform();
    // Resetting the platform drops the installed file system as well as the queued key of the
    // previous pass, so the file system has to go in again.
    platform::SetFileSystem(&memory_);
    Calls.clear();
    shell::Hooks = wired;
    c.Unwire();
    // This Escape is never meant to be read. It is a marker for the count below, and it would also
    // end the menu if the start wrongly got that far.
    Keys("\x1b");
    testing::internal::CaptureStderr();
    EXPECT_EQ(shell::StartUp({}), 1) << c.Named;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("zenitharo: screen not wired: ") + c.Named + "\n");
    EXPECT_EQ(Calls, std::vector<std::string>{}) << c.Named;
    EXPECT_TRUE(platform::InTextMode()) << c.Named;
    EXPECT_EQ(platform::QueuedKeyCount(), 1) << c.Named << ": the menu never read a key";
  }
}

TEST_F(StartUpTest, TheMenuIsDrawnInAreaFive) {
  Keys("\x1b");
  // StartUp is not called here, so the test lays out the areas itself before it relies on their
  // positions.
  shell::SetStandardAreas();
  shell::MainMenu(' ');
  EXPECT_EQ(shell::SelectedArea(), shell::ScreenArea::kMenu);
  // Symbol 3 (Sun) doubled at (80, 235) of area 5, whose corner is (1, 1).
  EXPECT_EQ(platform::TheDisplay().PixelAt(0, 79, 238), 3);
  // The doubled symbol begins at 80 - 2 in the area, plus the corner's 1, which is column 79.
  // Column 78 must therefore be blank; a menu drawn relative to the whole screen would light it.
  EXPECT_EQ(platform::TheDisplay().PixelAt(0, 78, 238), 0);
}

}  // namespace
