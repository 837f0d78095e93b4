// Headless host: key script syntax, feeding keys, end of script, virtual clock.
#include "platform/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/png.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using Codes = std::vector<std::uint8_t>;

// Tests run key scripts through the parser alone, or through an installed headless host while the
// test body plays the program: it polls with KeyWaiting, reads with ReadKey, draws, sleeps and
// reads the clock. The host hands keys over on demand and moves a virtual clock, so no test waits
// in real time. What happens between two polls matters: drawing makes a poll busy, while a poll
// with nothing done since the last one is idle and may end the script or jump over a wait. The
// platform is global state, so each test resets it before and after.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    // Process id and test name together keep test processes that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("zen_headless_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would spoil the checks that a snapshot
    // does not exist yet.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ResetPlatform();
    fs::remove_all(dir_);
  }
  // Installs a headless host running `script` from 2000-01-01T12:00:00 and
  // returns it (owned by the platform).
  HeadlessHost* Install(const std::string& script, const std::string& final_snap = "") {
    return InstallHeadlessHost(script, "2000-01-01T12:00:00", final_snap);
  }
  fs::path dir_;
};

TEST_F(HeadlessTest, ScriptItemsParseToKeyCodes) {
  struct Case {
    const char* Script;
    std::vector<Codes> Keys;
  };
  // An extended key is one step with two codes, 0 and then its code, while a run of plain
  // characters is split into one step each. Key names ignore case and take "-", "+" or nothing
  // after Ctrl. Blanks only separate items, so a space key has to be written <Space>.
  const Case cases[] = {
      {"1 <Left> <Left> <F10> x <Esc> <Esc>",
       {{'1'}, {0, 75}, {0, 75}, {0, 68}, {'x'}, {27}, {27}}},
      {"Berlin", {{'B'}, {'e'}, {'r'}, {'l'}, {'i'}, {'n'}}},
      {"<Enter><ctrl-enter> <BACKSPACE>", {{13}, {10}, {8}}},
      {"<Ctrl-F5> <ctrlf6> <Ctrl+PgUp> <CtrlPgDn>", {{0, 98}, {0, 99}, {0, 132}, {0, 118}}},
      {"<F1><F2><F3><F4><F7><F8><F9>",
       {{0, 59}, {0, 60}, {0, 61}, {0, 62}, {0, 65}, {0, 66}, {0, 67}}},
      {"<Up> <Down> <Right> <PgUp> <PgDn>", {{0, 72}, {0, 80}, {0, 77}, {0, 73}, {0, 81}}},
      {"<Space><lt><gt>", {{' '}, {'<'}, {'>'}}},
      {"\u00E4\u00DF\u00B0", {{132}, {225}, {248}}},
      {"<code:0> <code:255>", {{0}, {255}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<KeyScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.Script, steps, error)) << c.Script << ": " << error;
    std::vector<Codes> got;
    for (const auto& s : steps) {
      EXPECT_EQ(s.Kind, KeyScriptStep::Kind::kKeys);
      got.push_back(s.Codes);
    }
    EXPECT_EQ(got, c.Keys) << c.Script;
  }
}

TEST_F(HeadlessTest, SnapshotAndWaitItems) {
  std::vector<KeyScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("1 <snap:out/a b.png> <wait:2.5> <Esc>", steps, error)) << error;
  // Four steps, not five: the blank inside the angle brackets belongs to the file name.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1].Kind, KeyScriptStep::Kind::kSnapshot);
  EXPECT_EQ(steps[1].File, "out/a b.png");
  EXPECT_EQ(steps[2].Kind, KeyScriptStep::Kind::kWait);
  // Seconds may have a fraction: 2.5 * 1000 = 2500 ms.
  EXPECT_EQ(steps[2].WaitMs, 2500);
}

TEST_F(HeadlessTest, BadScriptsAreRejectedWithAMessage) {
  struct Case {
    const char* Script;
    const char* MessagePart;
  };
  // MessagePart must occur in the error text. Byte positions count from 0 and point at the start
  // of the bad character: in "ok \x80" the bytes o, k and blank are 0 to 2, so byte 3 is reported.
  const Case cases[] = {
      {"1 <Foo> 2", "<Foo>"},
      {"<Left", "unclosed"},
      {"<snap:>", "file"},
      {"<wait:x>", "seconds"},
      {"<wait:-1>", "seconds"},
      {"<code:256>", "code"},
      {"<bogus:1>", "<bogus:1>"},
      {"\u20AC", "code page 437"},
      // Not UTF-8: a truncated character, one cut by another, an overlong
      // form, a stray continuation byte, a byte of another code page.
      {"a\xC3", "byte 1 of the script is not UTF-8"},
      {"\xC3(", "byte 0 of the script is not UTF-8"},
      {"\xC0\xBC", "byte 0 of the script is not UTF-8"},
      {"ok \x80", "byte 3 of the script is not UTF-8"},
      {"K\x94ln", "byte 1 of the script is not UTF-8"},
  };
  for (const Case& c : cases) {
    std::vector<KeyScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.Script, steps, error)) << c.Script;
    EXPECT_NE(error.find(c.MessagePart), std::string::npos) << c.Script << " -> " << error;
  }
}

TEST_F(HeadlessTest, KeysAreHandedOutOneAtATimeSoADiscardEatsNoScript) {
  Install("a <F1> b");
  EXPECT_EQ(ReadKey(), 'a');
  // Nothing but 'a' has been queued so far, so there is nothing to lose here; had the whole script
  // been queued at once, F1 and b would be gone.
  DiscardKeys();
  // This poll is what fetches F1 from the script.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(QueuedKeyCount(), 2) << "the next key only, extended: two codes";
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), keys::kF1);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_FALSE(QuitRequested());
}

TEST_F(HeadlessTest, UsedUpScriptTakesTheFinalSnapshotAndQuits) {
  const fs::path snap = dir_ / "final.png";
  Install("1", snap.string());
  SetGraphicsMode(GraphicsMode::kVga640x480);
  EXPECT_EQ(ReadKey(), '1');
  SetFillStyle(FillPattern::kSolid, 15);
  Bar(0, 0, 9, 9);
  // Reading the last key does not take the picture yet, which leaves the program time to draw its
  // answer to that key.
  EXPECT_FALSE(fs::exists(snap));
  EXPECT_EQ(ReadKey(), keys::kEscape);  // waiting with the script used up
  EXPECT_TRUE(QuitRequested());
  RgbImage img;
  std::string error;
  ASSERT_TRUE(ReadPng(snap.string(), img, error)) << error;
  EXPECT_EQ(img.Height, 480);
  EXPECT_EQ(img.Rgb[0], 255);
  // Red byte of pixel (10, 10), at index (10 * 640 + 10) * 3 = 19230: just outside the bar, whose
  // corner (9, 9) is its last pixel, so still black.
  EXPECT_EQ(img.Rgb[(10 * 640 + 10) * 3], 0);
}

TEST_F(HeadlessTest, AnEndHandlerTakesThePlaceOfTheSnapshotAndTheQuit) {
  HeadlessOptions options;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("1", options.Script, error)) << error;
  // A snapshot is asked for as well, to show that the handler wins over it.
  options.FinalSnapshot = (dir_ / "final.png").string();
  int ends = 0;
  options.AtEnd = [&ends] { ++ends; };
  InstallHost(std::make_unique<HeadlessHost>(std::move(options)));
  EXPECT_EQ(ReadKey(), '1');
  // Handing out the last key is not the end; the handler runs only once the program asks for more.
  EXPECT_EQ(ends, 0);
  // Polls with the script used up: the second is idle (nothing drawn between).
  EXPECT_FALSE(KeyWaiting());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(QuitRequested());
  EXPECT_FALSE(fs::exists(dir_ / "final.png"));
}

TEST_F(HeadlessTest, SnapItemShowsTheScreenAfterThePreviousKey) {
  const fs::path snap = dir_ / "mid.png";
  Install("x <snap:" + snap.string() + "> y");
  SetGraphicsMode(GraphicsMode::kVga640x480);
  EXPECT_EQ(ReadKey(), 'x');
  PutPixel(0, 0, 15);  // what the program draws in answer to x
  // On its way to y this read passes the snap item, so the picture holds the white pixel.
  EXPECT_EQ(ReadKey(), 'y');
  // Black again after the picture: a snapshot taken any later would give 0 below instead of 255.
  PutPixel(0, 0, 0);
  RgbImage img;
  std::string error;
  ASSERT_TRUE(ReadPng(snap.string(), img, error)) << error;
  EXPECT_EQ(img.Rgb[0], 255);
}

TEST_F(HeadlessTest, AnimationWithoutKeysEndsAfterTheBusyPollLimit) {
  Install("");
  SetGraphicsMode(GraphicsMode::kVga640x480);
  int frames = 0;
  while (!KeyWaiting()) {
    // A change on the screen before each poll keeps the polls from counting as idle, so only the
    // busy poll limit can end this loop.
    PutPixel(frames % 640, 0, frames % 16);  // draws between polls
    ASSERT_LT(++frames, 100000);
  }
  EXPECT_TRUE(QuitRequested());
  EXPECT_GT(frames, HeadlessHost::kBusyPollLimit - 1);
}

TEST_F(HeadlessTest, TitleLikeLoopOfSixteenFramesIsNotCutShort) {
  Install("");
  SetGraphicsMode(GraphicsMode::kVga640x480);
  for (int frame = 1; frame <= 16; ++frame) {
    PutPixel(frame, 0, 15);
    ASSERT_FALSE(KeyWaiting()) << frame;
  }
  EXPECT_FALSE(QuitRequested());
}

TEST_F(HeadlessTest, IdlePollingWithUsedUpScriptCountsAsWaiting) {
  Install("");
  // Nothing is drawn between these polls, so the quit must come within five of them, without using
  // up the busy poll limit.
  int polls = 0;
  while (!KeyWaiting()) ASSERT_LT(++polls, 5);
  EXPECT_TRUE(QuitRequested());
}

TEST_F(HeadlessTest, VirtualClockStartsAtTheInstantAndSleepAdvancesAtOnce) {
  HeadlessHost* host = Install("");
  DateTime t = ReadDateTime();
  EXPECT_EQ(t.Year, 2000);
  EXPECT_EQ(t.Hour, 12);
  EXPECT_EQ(t.Second, 0);
  // 90 seconds after 12:00:00 is 12:01:30.
  SleepMs(90'000);
  t = ReadDateTime();
  EXPECT_EQ(t.Minute, 1);
  EXPECT_EQ(t.Second, 30);
  // At least, not exactly: reading the clock moves it on as well.
  EXPECT_GE(host->ElapsedMs(), 90'000);
}

TEST_F(HeadlessTest, PollingTheClockForTheNextSecondEnds) {
  Install("");
  int first = ReadDateTime().Second;
  // The loop ends only because each reading costs virtual time, about a millisecond; with a clock
  // that stood still it would spin until the assertion stops it.
  int reads = 0;
  while (ReadDateTime().Second == first) ASSERT_LT(++reads, 2000);
  EXPECT_GT(reads, 900);  // about a virtual second of readings
}

TEST_F(HeadlessTest, WaitItemHoldsTheNextKeyBackInVirtualTime) {
  HeadlessHost* host = Install("<wait:5> <Esc>");
  SetGraphicsMode(GraphicsMode::kVga640x480);
  // A real-time loop: redraw once a second until a key is waiting.
  int redraws = 0;
  // Each round sleeps one second, so the polls at 0 to 4 seconds find no key and the one at 5
  // seconds does: five redraws.
  while (!KeyWaiting()) {
    SleepMs(1000);
    PutPixel(redraws, 0, 15);
    ASSERT_LT(++redraws, 100);
  }
  EXPECT_EQ(redraws, 5);
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_FALSE(QuitRequested());
  EXPECT_GE(host->ElapsedMs(), 5000);
}

TEST_F(HeadlessTest, WaitItemEndsForAnAnimationThatNeverReadsTheClock) {
  Install("<wait:1> <Esc>");
  SetGraphicsMode(GraphicsMode::kVga640x480);
  int frames = 0;
  while (!KeyWaiting()) {
    PutPixel(frames % 640, 1, 15);
    ASSERT_LT(++frames, 10000);
  }
  // With no sleep and no clock reading, each poll itself moves the clock on by kPollFrameMs, which
  // is what lets the wait run out.
  EXPECT_EQ(frames, 1000 / HeadlessHost::kPollFrameMs);
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_FALSE(QuitRequested());
}

TEST_F(HeadlessTest, WaitingForAKeyJumpsOverAWait) {
  // ReadKey returns only with a key, so the clock can go straight to the end of the wait.
  HeadlessHost* host = Install("<wait:60> q");
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_GE(host->ElapsedMs(), 60'000);
}

// A loop that does nothing but poll for a key (a view, a help panel) gets the
// key after a wait in one step, however long the wait.
TEST_F(HeadlessTest, PollingThatOnlyWaitsJumpsOverTheLongestWait) {
  HeadlessHost* host = Install("<wait:315569520000> q");
  SetGraphicsMode(GraphicsMode::kVga640x480);
  PutPixel(0, 0, 15);  // drawn before the loop, as a view's screen is
  int polls = 0;
  while (!KeyWaiting()) ASSERT_LT(++polls, 100);
  EXPECT_LE(polls, 2) << "the first poll sees the drawing, the third one jumps";
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_GE(host->ElapsedMs(), kMaxWaitSeconds * 1000);
}

// A loop that polls without drawing but sleeps and reads the clock between its
// polls (real time waiting for the next second) still sees the wait go by.
TEST_F(HeadlessTest, PollingThatFollowsTheClockSeesTheWaitGoBy) {
  HeadlessHost* host = Install("<wait:3> x");
  int naps = 0;
  while (!KeyWaiting()) {
    SleepMs(100);
    ReadDateTime();
    ASSERT_LT(++naps, 1000);
  }
  // A jump over the wait would end the loop after a few naps; 3000 ms in naps of 100 ms take about
  // 30.
  EXPECT_GT(naps, 20) << "about one nap a tenth of a second";
  EXPECT_GE(host->ElapsedMs(), 3000);
  EXPECT_LT(host->ElapsedMs(), 3200);
  EXPECT_EQ(ReadKey(), 'x');
}

// The longest wait is 10000 years; one more second is refused with the bound
// in the message. Waits that add up beyond it do not overflow the clock.
TEST_F(HeadlessTest, WaitsAreBoundedAndAddUpWithoutOverflow) {
  std::vector<KeyScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("<wait:315569520000>", steps, error)) << error;
  EXPECT_EQ(steps[0].WaitMs, kMaxWaitSeconds * 1000);
  // Half a second too long, one second too long, an exponent, and more digits than a 64-bit number
  // holds.
  for (const char* bad : {"<wait:315569520000.5>", "<wait:315569520001>", "<wait:1e3>",
                          "<wait:99999999999999999999999999>"}) {
    EXPECT_FALSE(ParseKeyScript(bad, steps, error)) << bad;
    EXPECT_NE(error.find("315569520000"), std::string::npos) << bad << " -> " << error;
  }
  std::string script;
  // 40000 waits of 315569520000000 ms add up to about 1.26e19 ms, above the signed 64-bit maximum
  // of about 9.2e18, so the clock has to stop at its ceiling.
  for (int i = 0; i < 40000; ++i) script += "<wait:315569520000>";
  HeadlessHost* host = Install(script + " q");
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_GT(host->ElapsedMs(), kMaxWaitSeconds * 1000);
  EXPECT_LE(host->ElapsedMs(), HeadlessHost::kClockCeilingMs);
}

TEST_F(HeadlessTest, UnwritableSnapshotIsCountedNotFatal) {
  // The folder "missing" is never made, so the snapshot cannot be written; the script must still
  // end with Escape.
  HeadlessHost* host = Install("", (dir_ / "missing" / "x.png").string());
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_EQ(host->FailedSnapshots(), 1);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace platform
