// Time control: the 16-bit step arithmetic, the number reader, the line editor
// and the entry dialogs driven with queued keys, and the time keys of the views
// (steps, animation, real time, dialogs) with a computing update.
#include "views/time_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "astro/ephemeris.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "shell/program.h"
#include "shell/screen.h"
#include "shell/sky_clock.h"
#include "shell/state.h"

namespace {

using platform::TheDisplay;
using shell::ScreenArea;
using shell::Sky;
using views::ViewKind;

class TimeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    shell::ResetProgram();
    platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
    platform::SetFillStyle(platform::FillPattern::kSolid, 0);
    shell::SetSkyDefaults();
    shell::SetStandardAreas();
    shell::SelectArea(ScreenArea::kWholeScreen);
    SetInstant(2000, 1, 1, 12, 0, 0);
    updates_ = 0;
  }
  void TearDown() override { platform::ResetPlatform(); }

  // Writes the fields as given, with no normalising and no computing. shell::Eph keeps its former
  // contents until an update runs.
  static void SetInstant(int y, int mo, int d, int h, int mi, int s) {
    Sky.Year = static_cast<int16_t>(y);
    Sky.Month = static_cast<int16_t>(mo);
    Sky.Day = static_cast<int16_t>(d);
    Sky.Hour = static_cast<int16_t>(h);
    Sky.Minute = static_cast<int16_t>(mi);
    Sky.Second = static_cast<int16_t>(s);
  }
  // One vector lets a single EXPECT_EQ compare six fields and print both instants when they
  // differ.
  static std::vector<int> Instant() {
    return {Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second};
  }
  // A view's update: normalises and computes, as the views do.
  views::ViewProcedure Update() {
    // The closure holds this, so it must not outlive the fixture. Its counter tells a test how
    // many redraws a key caused, and filling shell::Eph lets a test check that the computed record
    // matches the instant.
    return [this] {
      ++updates_;
      astro::ComputeEphemeris(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second,
                              Sky.Longitude, Sky.Latitude, Sky.TimeZone, Sky.HighPrecision,
                              shell::Eph);
    };
  }
  // The dialogs read their keys while they run, so the whole dialogue is queued beforehand, with
  // \r as the Enter that ends an entry. Too few entries would leave a dialog waiting; too many
  // show up as a QueuedKeyCount above 0.
  static void Type(const std::string& text) { platform::PushTypedText(text); }
  // Both corners are included. Colour 0 is the blank ground, so a result of 0 means that nothing
  // is left in the rectangle.
  static int CountNonZero(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += TheDisplay().PixelAt(0, x, y) != 0;
    return n;
  }
  // Returns whether the view's settings take the key. The extended flag matters because the same
  // code can mean two keys: 75 is the left arrow when extended and the letter K otherwise.
  bool Key(std::uint8_t code, bool extended, views::ViewKind kind) {
    return views::HandleTimeKey(views::TimeKeySettingsFor(kind), code, extended, Update(),
                                [this] { ++step_labels_; });
  }

  // Calls of the Update closure since SetUp, or since a test last set it to 0.
  int updates_ = 0;
  // Calls of the last callback given to HandleTimeKey, which runs when a new step has been
  // entered.
  int step_labels_ = 0;
};

// A sum stays in its own field: 10 + 120 gives 130, not a carry into the next unit. Bringing
// fields back into range is left to the update that follows a step.
TEST(StepArithmetic, SixteenBitWrapAroundWithoutCarry) {
  struct Case {
    int16_t Field, Step, Sum, Difference;
  };
  // Results wrap modulo 65536: 30000 + 9999 = 39999, and 39999 - 65536 = -25537. Likewise -32768 -
  // 1 comes out as 32767.
  const Case cases[] = {
      {10, 120, 130, -110},    {32767, 1, -32768, 32766},    {-32768, 1, -32767, 32767},
      {1460, -30, 1430, 1490}, {30000, 9999, -25537, 20001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(views::AddWrapped16(c.Field, c.Step), c.Sum) << c.Field << " + " << c.Step;
    EXPECT_EQ(views::SubtractWrapped16(c.Field, c.Step), c.Difference)
        << c.Field << " - " << c.Step;
  }
}

// Text that is not a number gives 0, the same as a typed 0, so a caller cannot tell them apart.
// This is why an empty entry counts as 0 in the dialogs.
TEST(TextToNumber, AcceptsOnlyPlainDecimalNumbers) {
  struct Case {
    const char* Text;
    double Value;
  };
  // Spaces around the number are allowed, but not inside it. The forms inf, nan and 0x10, which
  // strtod would accept, give 0 here, and so does 1e999, which is too large for a double.
  const Case cases[] = {
      {"12", 12},     {" 5.5 ", 5.5}, {"-3", -3}, {"+.5", 0.5},     {"1e3", 1000},
      {"59.6", 59.6}, {"", 0},        {"abc", 0}, {"12a", 0},       {".", 0},
      {"-", 0},       {"1e", 0},      {"inf", 0}, {"nan", 0},       {"0x10", 0},
      {"1e999", 0},   {"1 2", 0},     {"7.", 7},  {"-0.25", -0.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(views::TextToNumber(c.Text), c.Value) << c.Text;
}

// The range is tested on the rounded value: 32767.4 becomes 32767 and fits, while 32767.5 becomes
// 32768 and does not. A caller has to look at the returned flag before using r.
TEST(RoundTo16, RoundsHalvesAwayFromZeroAndRejectsWhatDoesNotFit) {
  int16_t r = 0;
  EXPECT_TRUE(views::RoundTo16(59.6, r));
  EXPECT_EQ(r, 60);
  EXPECT_TRUE(views::RoundTo16(-2.5, r));
  EXPECT_EQ(r, -3);
  EXPECT_TRUE(views::RoundTo16(32767.4, r));
  EXPECT_EQ(r, 32767);
  EXPECT_FALSE(views::RoundTo16(32767.5, r));
  EXPECT_FALSE(views::RoundTo16(-32768.5, r));
  EXPECT_FALSE(views::RoundTo16(1e10, r));
}

TEST_F(TimeControlTest, LineEditorEchoesTypingAndIgnoresBackspaceAtTheStart) {
  shell::SelectArea(ScreenArea::kWholeScreen);
  // A colour other than 0 is needed, or the echoed text would be invisible to CountNonZero.
  platform::SetColor(15);
  // With nothing typed yet, these two must neither move the cursor left of x 100 nor take anything
  // away from the later entry.
  platform::PushKey(platform::keys::kBackspace);
  platform::PushKey(platform::keys::kBackspace);
  platform::PushExtendedKey(platform::keys::kLeft);  // second code 75 is 'K': not typed
  Type("12x");
  platform::PushKey(platform::keys::kBackspace);
  platform::PushKey(platform::keys::kEnter);
  // The Backspace after 12x removes the x, and Enter ends the line without becoming part of it.
  EXPECT_EQ(views::ReadLineAt(100, 100), "12");
  EXPECT_EQ(platform::QueuedKeyCount(), 0);
  EXPECT_EQ(CountNonZero(80, 90, 99, 115), 0) << "nothing drawn left of the start";
  EXPECT_GT(CountNonZero(100, 100, 107, 107), 0) << "'1' in the first cell";
  // Characters advance by 8 pixels: the first cell covers x 100 to 107, the second 108 to 115, and
  // the erased third one starts at 116.
  EXPECT_GT(CountNonZero(108, 100, 115, 107), 0) << "'2' in the second cell";
  EXPECT_EQ(CountNonZero(116, 100, 130, 108), 0) << "'x' and the cursor are blanked";
}

TEST_F(TimeControlTest, DateDialogAsksAgainUntilEachFieldIsValid) {
  // Empty year (0), then 0, then 10000: asked again; month 13 asked again; day 32
  // and 0 asked again. 31 February is accepted as it stands.
  Type("\r0\r10000\r2001\r13\r2\r32\r0\r31\r");
  int16_t y = 0, m = 0, d = 0;
  // The year takes four entries, the month two and the day three. The day is checked against 1 to
  // 31 whatever the month, so 31 February passes and is left for the update to normalise.
  views::EnterDate(25, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture, y, m, d);
  EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({2001, 2, 31}));
  EXPECT_EQ(platform::QueuedKeyCount(), 0);
  EXPECT_EQ(shell::SelectedArea(), ScreenArea::kOrbitPicture) << "returns to the return area";
  // Everything the dialog drew in area 1 is cleared again.
  EXPECT_EQ(CountNonZero(480, 1, 639, 479), 0);
}

TEST_F(TimeControlTest, DateDialogClearsAlsoAnOverlongEntry) {
  // The first entry has twelve characters but its value is a valid 1996, so it is taken at once.
  // Clearing has to cover what was echoed, not just the width of a four-digit year.
  Type("1996.0000000\r3\r5\r");
  int16_t y = 0, m = 0, d = 0;
  views::EnterDate(25, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture, y, m, d);
  EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({1996, 3, 5}));
  EXPECT_EQ(CountNonZero(480, 1, 639, 479), 0);
}

// Each dialog as a view opens it, with a 60-character entry first: the frame
// of its area stays lit all round and the dialog leaves the inside clean.
TEST_F(TimeControlTest, LongEntriesLeaveTheFrameAroundTheDialog) {
  // At 8 pixels a character this entry would need 480 pixels, more than remain between x 320 and
  // the screen's right edge at 639. Its value, about 7.8e59, is also far outside 16 bits, so date,
  // time and zone ask again.
  const std::string sixty(60, '7');
  // The dialogs write into these through the lambdas' references. After the loop, a holds the
  // result of the last step dialog.
  int16_t a = 0, b = 0, c = 0;
  double zone = 0;
  // Keys must hold exactly the entries Run will ask for, including the repeats after a refused
  // one. In the time case, hour and minute are both refused once, which makes five entries for
  // three fields.
  struct Case {
    const char* Dialog;
    ScreenArea Area;
    std::string Keys;
    std::function<void()> Run;
  };
  const Case cases[] = {
      {"date, lower band", ScreenArea::kInfoBand, sixty + "\r2000\r1\r1\r",
       [&] { views::EnterDate(320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture, a, b, c); }},
      {"date, right panel", ScreenArea::kSidePanel, sixty + "\r2000\r1\r1\r",
       [&] {
         views::EnterDate(25, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture, a, b, c);
       }},
      {"time, lower band", ScreenArea::kInfoBand, sixty + "\r5\r" + sixty + "\r6\r7\r",
       [&] { views::EnterTime(320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture, a, b, c); }},
      {"step, right panel", ScreenArea::kSidePanel, sixty + "\r",
       [&] {
         views::EnterStep(15, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture,
                          "Interval h :", a);
       }},
      {"step, lower band", ScreenArea::kInfoBand, sixty + "\r",
       [&] {
         views::EnterStep(320, 45, ScreenArea::kInfoBand, ScreenArea::kSkyPicture,
                          "Interval in min. :", a);
       }},
      {"time zone", ScreenArea::kInfoBand, sixty + "\r2\r",
       [&] {
         views::EnterReal(300, 45, ScreenArea::kInfoBand, ScreenArea::kSkyPicture, -12, 14,
                          "Time-Zone UTC+[h] :", zone);
       }},
  };
  for (const Case& k : cases) {
    // Removes the previous case's frame, which would otherwise be counted as leftovers where areas
    // meet.
    platform::ClearDevice();
    shell::FrameArea(k.Area, 13);
    Type(k.Keys);
    k.Run();
    EXPECT_EQ(platform::QueuedKeyCount(), 0) << k.Dialog;
    // The enumerator's value is the index of the area's rectangle.
    const shell::AreaRect r = shell::Areas.Area[static_cast<std::size_t>(k.Area)];
    int lit = 0;
    for (int x = r.X1; x <= r.X2; ++x)
      lit += (TheDisplay().PixelAt(0, x, r.Y1) == 13) + (TheDisplay().PixelAt(0, x, r.Y2) == 13);
    // Starts one row below the top and stops one above the bottom, because the corners were
    // already counted with the horizontal edges.
    for (int y = r.Y1 + 1; y < r.Y2; ++y)
      lit += (TheDisplay().PixelAt(0, r.X1, y) == 13) + (TheDisplay().PixelAt(0, r.X2, y) == 13);
    // The perimeter with corners counted once: a frame 10 wide and 6 high has 2 * 10 + 2 * 4 = 28
    // pixels. A single overwritten frame pixel makes the count fall short.
    EXPECT_EQ(lit, 2 * (r.X2 - r.X1 + 1) + 2 * (r.Y2 - r.Y1 - 1)) << k.Dialog << ": the frame";
    EXPECT_EQ(CountNonZero(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2 - 1), 0) << k.Dialog << ": inside";
  }
  EXPECT_EQ(a, 60) << "the step dialog still read the whole entry (above 9999: 60)";
  EXPECT_DOUBLE_EQ(zone, 2);
}

TEST_F(TimeControlTest, TimeDialogCases) {
  struct Case {
    const char* Keys;
    std::vector<int> Hms;
  };
  // Below zero counts as 0 even when the number would not fit 16 bits, so -100000 is taken at
  // once, while 1e9 is asked again. Rounding comes before the upper limit: 59.6 is refused as 60,
  // and 59.4 is taken as 59.
  const Case cases[] = {
      {"\r\r\r", {0, 0, 0}},                    // empty entries give 0
      {"24\r5\r-3\r7\r", {5, 0, 7}},            // 24 asked again, -3 counts as 0
      {"23\r59.6\r59.4\r59\r", {23, 59, 59}},   // 59.6 rounds to 60: asked again
      {"abc\r1e9\r30\r-100000\r", {0, 30, 0}},  // not a number: 0; too large asked again
  };
  for (const Case& c : cases) {
    Type(c.Keys);
    // Starting from -1 makes a field the dialog fails to write visible, since 0 is an expected
    // result.
    int16_t h = -1, mi = -1, s = -1;
    views::EnterTime(320, 35, ScreenArea::kInfoBand, ScreenArea::kSkyPicture, h, mi, s);
    EXPECT_EQ(std::vector<int>({h, mi, s}), c.Hms) << c.Keys;
    EXPECT_EQ(platform::QueuedKeyCount(), 0) << c.Keys;
    EXPECT_EQ(CountNonZero(1, 350, 639, 479), 0) << c.Keys;
  }
}

TEST_F(TimeControlTest, StepDialogCases) {
  struct Case {
    const char* Keys;
    int Step;
  };
  // Unlike date and time, a step is not asked again; an unsuitable one is replaced. The limits are
  // not symmetrical: above 9999 gives 60, but -12000 stands, and -50000, which does not fit 16
  // bits, gives -60.
  const Case cases[] = {{"12000\r", 60},  {"-30\r", -30}, {"0\r", 0},           {"\r", 0},
                        {"9999\r", 9999}, {"44.5\r", 45}, {"-12000\r", -12000}, {"-50000\r", -60}};
  for (const Case& c : cases) {
    Type(c.Keys);
    // 120 is not among the expected results, so a dialog that leaves the step untouched fails.
    int16_t step = 120;
    views::EnterStep(15, 350, ScreenArea::kSidePanel, ScreenArea::kOrbitPicture,
                     "Interval h :", step);
    EXPECT_EQ(step, c.Step) << c.Keys;
    EXPECT_EQ(CountNonZero(480, 1, 639, 479), 0) << c.Keys;
  }
}

TEST_F(TimeControlTest, TimeZoneAskedAgainOutsideMinusTwelveToFourteen) {
  Type("15\r-12.5\r14.5\r5.5\r");
  // Going through the Z key tests the limits the handler itself passes to the dialog.
  ASSERT_TRUE(Key('Z', false, views::ViewKind::kEquatorial));
  EXPECT_DOUBLE_EQ(Sky.TimeZone, 5.5);
  EXPECT_EQ(platform::QueuedKeyCount(), 0);
  // Three refused entries cause no redraw; the one update follows the accepted 5.5.
  EXPECT_EQ(updates_, 1);
  EXPECT_EQ(CountNonZero(1, 350, 639, 479), 0);
}

TEST_F(TimeControlTest, TimeZoneTakesKiribatiAndSamoa) {
  // Both ends of the range belong to it: 14 and -12 are accepted as they stand.
  for (double zone : {14.0, 13.0, -12.0}) {
    // %g writes 14.0 as 14, so the keys are those a user would type.
    char keys[16];
    std::snprintf(keys, sizeof keys, "%g\r", zone);
    Type(keys);
    ASSERT_TRUE(Key('Z', false, views::ViewKind::kEquatorial));
    EXPECT_DOUBLE_EQ(Sky.TimeZone, zone);
    EXPECT_EQ(platform::QueuedKeyCount(), 0) << "taken at once, not asked again";
  }
}

// The heliocentric step starts at 120 hours, or five days. Hour 12 becomes 132, and the update
// turns that into hour 12 five days later.
TEST_F(TimeControlTest, FiveHeliocentricStepsMoveTwentyFiveDays) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Key(platform::keys::kLeft, true, views::ViewKind::kHeliocentric));
    EXPECT_GE(Sky.Hour, 0);
    EXPECT_LE(Sky.Hour, 23) << "normalised after each redraw";
  }
  EXPECT_EQ(Instant(), std::vector<int>({2000, 1, 26, 12, 0, 0}));
  // The left arrow goes forward in time and the right arrow back.
  ASSERT_TRUE(Key(platform::keys::kRight, true, views::ViewKind::kHeliocentric));
  EXPECT_EQ(Instant(), std::vector<int>({2000, 1, 21, 12, 0, 0}));
  EXPECT_EQ(updates_, 6);
}

// A step is taken only when the instant stays within 0001-01-01 00:00:00 and
// 9998-12-31 23:59:59; otherwise the instant stays as it was.
TEST_F(TimeControlTest, StepsStayWithinTheYearsOneTo9998) {
  using platform::keys::kLeft;
  using platform::keys::kRight;
  struct Case {
    views::ViewKind Kind;
    int16_t Step;
    std::uint8_t Arrow;
    std::vector<int> From, To;
  };
  // 9999 hours are 416 days and 15 hours. From 1 January 9997, 365 days lead to 1 January 9998 and
  // the other 51 days and 15 hours to 21 February at 15:00; the last row runs the same distance
  // down to the very first second. A step of -32768 minutes is almost 23 days back, too far from
  // 10 January of year 1.
  const Case cases[] = {
      // 9999 hours (416 days) or 9999 minutes (almost 7 days) past either end: not taken.
      {ViewKind::kHeliocentric, 9999, kLeft, {9998, 11, 20, 12, 0, 0}, {9998, 11, 20, 12, 0, 0}},
      {ViewKind::kHeliocentric, 9999, kRight, {1, 12, 1, 12, 0, 0}, {1, 12, 1, 12, 0, 0}},
      {ViewKind::kHeliocentric, -9999, kLeft, {1, 12, 1, 12, 0, 0}, {1, 12, 1, 12, 0, 0}},
      {ViewKind::kEquatorial, 9999, kLeft, {9998, 12, 31, 20, 0, 0}, {9998, 12, 31, 20, 0, 0}},
      {ViewKind::kJupiterMoons, 9999, kRight, {1, 1, 3, 0, 0, 0}, {1, 1, 3, 0, 0, 0}},
      {ViewKind::kHorizon, -32768, kLeft, {1, 1, 10, 0, 0, 0}, {1, 1, 10, 0, 0, 0}},
      // Onto the first and the last second: taken; one minute beyond: not.
      {ViewKind::kEquatorial, 1, kLeft, {9998, 12, 31, 23, 58, 59}, {9998, 12, 31, 23, 59, 59}},
      {ViewKind::kEquatorial, 1, kLeft, {9998, 12, 31, 23, 59, 0}, {9998, 12, 31, 23, 59, 0}},
      {ViewKind::kEquatorial, 1, kRight, {1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 0, 0}},
      {ViewKind::kEquatorial, 1, kRight, {1, 1, 1, 0, 0, 30}, {1, 1, 1, 0, 0, 30}},
      // A large step that stays inside is taken as before.
      {ViewKind::kHeliocentric, 9999, kLeft, {9997, 1, 1, 0, 0, 0}, {9998, 2, 21, 15, 0, 0}},
      {ViewKind::kHeliocentric, 9999, kRight, {2, 2, 21, 15, 0, 0}, {1, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SetInstant(c.From[0], c.From[1], c.From[2], c.From[3], c.From[4], c.From[5]);
    *views::TimeKeySettingsFor(c.Kind).Step = c.Step;
    // Key fetches the settings anew, and their Step points at the view's stored step, so the value
    // written just above is the one used. A refused step still counts as a handled key.
    ASSERT_TRUE(Key(c.Arrow, true, c.Kind));
    EXPECT_EQ(Instant(), c.To) << "view " << static_cast<int>(c.Kind) << " step " << c.Step
                               << " from " << c.From[0] << "-" << c.From[1] << "-" << c.From[2]
                               << " " << c.From[3] << ":" << c.From[4] << ":" << c.From[5];
  }
}

// The equatorial step starts at 1440 minutes, so the day, month and year all roll over while the
// time of day stays 23:30.
TEST_F(TimeControlTest, DayStepAcrossTheYearsEnd) {
  SetInstant(1999, 12, 31, 23, 30, 0);
  ASSERT_TRUE(Key(platform::keys::kLeft, true, views::ViewKind::kEquatorial));
  EXPECT_EQ(Instant(), std::vector<int>({2000, 1, 1, 23, 30, 0}));
}

TEST_F(TimeControlTest, NegativeStepReversesTheArrows) {
  Type("-30\r");
  ASSERT_TRUE(Key(platform::keys::kF4, true, views::ViewKind::kHorizon));
  EXPECT_EQ(Sky.HorizonStepMinutes, -30);
  EXPECT_EQ(step_labels_, 1);
  // A new step leaves the instant alone, so the label is redrawn but the sky is not recomputed.
  EXPECT_EQ(updates_, 0);
  EXPECT_EQ(Sky.EquatorialStepMinutes, 1440) << "the other views keep their steps";
  // The left arrow still adds the step: 12:00 plus -30 minutes is 11:30.
  ASSERT_TRUE(Key(platform::keys::kLeft, true, views::ViewKind::kHorizon));
  EXPECT_EQ(Instant(), std::vector<int>({2000, 1, 1, 11, 30, 0}));
}

// The days beyond the month's end carry over: February 2001 has 28 days, so the 31st becomes 3
// March; in the leap year 2000 it has 29, which gives 2 March. The time of day is kept.
TEST_F(TimeControlTest, EnteredThirtyFirstOfFebruaryRollsIntoMarch) {
  Type("2001\r2\r31\r");
  ASSERT_TRUE(Key('D', false, views::ViewKind::kHeliocentric));
  EXPECT_EQ(Instant(), std::vector<int>({2001, 3, 3, 12, 0, 0}));
  Type("2000\r2\r31\r");
  ASSERT_TRUE(Key('D', false, views::ViewKind::kEquatorial));
  EXPECT_EQ(Instant(), std::vector<int>({2000, 3, 2, 12, 0, 0}));
}

TEST_F(TimeControlTest, KeysOfEachViewFollowItsRow) {
  struct Case {
    std::uint8_t Code;
    bool Extended;
    views::ViewKind Kind;
    bool Handled;
  };
  // A handled key also performs its action, so the instant may change between rows; the comparison
  // is on the returned flag alone.
  const Case cases[] = {
      {'A', false, ViewKind::kHeliocentric, false},
      {'A', false, ViewKind::kEquatorial, true},
      {'A', false, ViewKind::kHorizon, false},
      {'A', false, ViewKind::kJupiterMoons, true},
      {'G', false, ViewKind::kJupiterMoons, false},
      {'U', false, ViewKind::kJupiterMoons, false},
      {'Z', false, ViewKind::kHeliocentric, false},
      {'M', false, ViewKind::kEquatorial, false},
      {platform::keys::kF7, true, ViewKind::kHorizon, false},
      {'a', false, ViewKind::kEquatorial, false},  // letters arrive upper-cased from the view loop
  };
  for (const Case& c : cases)
    EXPECT_EQ(Key(c.Code, c.Extended, c.Kind), c.Handled)
        << int(c.Code) << (c.Extended ? " ext" : "") << " in view " << static_cast<int>(c.Kind);
}

// The precision is set in one view and cleared in another because the views share the single flag
// in Sky.
TEST_F(TimeControlTest, PrecisionKeysSetAndClear) {
  ASSERT_TRUE(Key('G', false, views::ViewKind::kHeliocentric));
  EXPECT_TRUE(Sky.HighPrecision);
  ASSERT_TRUE(Key('U', false, views::ViewKind::kHorizon));
  EXPECT_FALSE(Sky.HighPrecision);
  EXPECT_EQ(updates_, 2);
}

TEST_F(TimeControlTest, ClockKeyReadsTheClockOnce) {
  platform::HeadlessOptions options;
  // A headless clock with a fixed start makes the seconds exact, which the machine's clock could
  // not.
  options.Start = {2026, 12, 20, 21, 5, 9, 0, 0};
  platform::InstallHost(std::make_unique<platform::HeadlessHost>(options));
  ASSERT_TRUE(Key('A', false, views::ViewKind::kJupiterMoons));
  EXPECT_EQ(Instant(), std::vector<int>({2026, 12, 20, 21, 5, 9}));
  EXPECT_EQ(updates_, 1);
}

// The window host's clock: the machine's UTC (platform::HostUtcNow).
class MachineClockHost : public platform::Host {
 public:
  void PollInput(bool) override {}
  // No key can arrive from this host, so a wait would not end by itself; asking to quit ends it.
  void WaitForInput() override { platform::RequestQuit(); }
  platform::DateTime Now() override { return platform::HostUtcNow(); }
  void Sleep(int) override {}
};

// Milliseconds since the Unix epoch, written as a plain function so that it can be handed over as
// the clock's source.
std::int64_t SummerNoonUtc() { return 1'782'907'200'000; }  // 2026-07-01T12:00:00Z

// A user whose machine stands in another zone, or on summer time, sees the sky
// of the place's zone: the same instant, the same positions.
TEST_F(TimeControlTest, RealClockGivesTheSameSkyInEveryMachineZone) {
  platform::InstallHost(std::make_unique<MachineClockHost>());
  // A fixed source makes the three readings the same instant; with a running clock the Sun would
  // move between them.
  platform::SetHostUtcSource(SummerNoonUtc);
  Sky.TimeZone = 1;
  // setenv may invalidate the pointer getenv returned, so the text is copied. Afterwards old
  // serves just to tell whether TZ was set at all.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  std::vector<double> suns;
  for (const char* zone : {"America/Los_Angeles", "Europe/Zurich", "Asia/Kolkata"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    // Noon UTC plus the place's one hour gives 13:00. The zones in the loop are 7 hours behind, 2
    // hours ahead and 5.5 hours ahead of UTC in July, so any use of the machine's local time would
    // show.
    shell::ReadSystemClock();
    EXPECT_EQ(Instant(), std::vector<int>({2026, 7, 1, 13, 0, 0})) << zone;
    Update()();
    suns.push_back(shell::Eph.Sun.Azimuth);
  }
  // An unset TZ is not the same as an empty one, so it is removed again rather than set to empty
  // text. The checks in the loop are EXPECT, not ASSERT: a fatal one would return before this and
  // leave the wrong zone to later tests.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  // Exact equality is right here, since equal inputs go through the same calculation.
  EXPECT_EQ(suns[0], suns[1]);
  EXPECT_EQ(suns[0], suns[2]);
}

// A headless host whose script delivers `key` after `seconds` of virtual time.
void InstallScript(const std::string& script, const platform::DateTime& start) {
  platform::HeadlessOptions options;
  std::string error;
  // ASSERT_TRUE returns from the function on failure, which is why this helper is void and reports
  // a bad script through the test framework.
  ASSERT_TRUE(platform::ParseKeyScript(script, options.Script, error)) << error;
  options.Start = start;
  platform::InstallHost(std::make_unique<platform::HeadlessHost>(options));
}

TEST_F(TimeControlTest, AnimationStepsUntilAKeyAndLeavesItWaiting) {
  // The space only separates the parts of the script; the key delivered is x.
  InstallScript("<wait:1> x", {2000, 1, 1, 0, 0, 0, 0, 6});
  ASSERT_TRUE(Key('F', false, views::ViewKind::kEquatorial));
  // The bounds are wide because the number of steps depends on the frame pacing, so later checks
  // use the counted updates instead of a fixed number.
  EXPECT_GT(updates_, 20) << "about one step per frame for one second";
  EXPECT_LT(updates_, 100);
  ASSERT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKey(), 'x');
  // Each step was one day forward from 1 January 2000 at 12:00.
  const int days = updates_;
  EXPECT_EQ(Sky.Hour, 12);
  const int16_t y = 2000, m = 1, d = 1;
  // Julian days turn the distance into a plain day count, whatever month or year ends lie between.
  // The tolerance of 1e-6 day is under a tenth of a second.
  const double jd0 = astro::CalendarToJulian(y, m, d, 12, 0, 0);
  const double jd = astro::CalendarToJulian(Sky.Year, Sky.Month, Sky.Day, 12, 0, 0);
  EXPECT_NEAR(jd - jd0, days, 1e-6);
}

// The animation is paced by the platform's clock, which in a headless run is
// the virtual one: the same script gives the same steps whatever the machine's
// speed. The slow machine is played by an update that takes real time.
TEST_F(TimeControlTest, AnimationTakesTheSameStepsOnAFastAndASlowMachine) {
  int steps[2] = {};
  for (const int real_ms_per_update : {0, 20}) {
    SetInstant(2000, 1, 1, 12, 0, 0);
    InstallScript("<wait:1> x", {2000, 1, 1, 0, 0, 0, 0, 6});
    int& count = steps[real_ms_per_update == 0 ? 0 : 1];
    views::HandleTimeKey(
        views::TimeKeySettingsFor(ViewKind::kEquatorial), 'F', false,
        [&] {
          ++count;
          if (real_ms_per_update > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(real_ms_per_update));
        },
        nullptr);
    ASSERT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(platform::ReadKey(), 'x');
  }
  EXPECT_EQ(steps[0], steps[1]) << "fast machine, slow machine";
  // One step a frame (16.7 ms of the virtual clock) for one second.
  EXPECT_EQ(steps[0], 61);
}

TEST_F(TimeControlTest, BackwardAnimationSubtractsTheStep) {
  InstallScript("<wait:0.5> x", {2000, 1, 1, 0, 0, 0, 0, 6});
  ASSERT_TRUE(Key('B', false, views::ViewKind::kHeliocentric));
  // With no steps at all the comparison below would hold as 0 = 0, so the test first makes sure
  // that the animation ran.
  ASSERT_GT(updates_, 1);
  const double jd0 = astro::CalendarToJulian(2000, 1, 1, 12, 0, 0);
  const double jd = astro::CalendarToJulian(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, 0, 0);
  EXPECT_NEAR(jd0 - jd, updates_ * 5.0, 1e-6);
}

// An animation that reaches either end stops there by itself, as a key would
// stop it, and the view waits for the next key.
TEST_F(TimeControlTest, AnimationStopsAtTheEndsOfTheYears) {
  // The key comes after 100 virtual seconds, later than both runs below need, so it cannot be what
  // stops them.
  InstallScript("<wait:100> x", {2000, 1, 1, 0, 0, 0, 0, 6});
  SetInstant(9998, 12, 25, 12, 0, 0);  // equatorial view: one day per step
  ASSERT_TRUE(Key('F', false, views::ViewKind::kEquatorial));
  EXPECT_EQ(Instant(), std::vector<int>({9998, 12, 31, 12, 0, 0}));
  // 25 to 31 December is six steps; a seventh would reach 9999 and is not taken.
  EXPECT_EQ(updates_, 6);
  // The computed record still belongs to the last instant taken, so the refused step left no trace
  // in it.
  EXPECT_EQ(shell::Eph.LocalDate, "31. 12 9998");
  EXPECT_FALSE(platform::KeyWaiting()) << "it stopped before the key came";

  updates_ = 0;
  SetInstant(1, 1, 20, 12, 0, 0);  // heliocentric view: five days per step
  ASSERT_TRUE(Key('B', false, views::ViewKind::kHeliocentric));
  EXPECT_EQ(Instant(), std::vector<int>({1, 1, 5, 12, 0, 0}));
  // From 20 January the steps reach the 15th, 10th and 5th; the next would fall before year 1.
  EXPECT_EQ(updates_, 3);
  EXPECT_EQ(shell::Eph.LocalTime, "12:00:00");
  EXPECT_FALSE(platform::KeyWaiting());
}

TEST_F(TimeControlTest, RealTimeFollowsTheClockSecondBySecond) {
  InstallScript("<wait:3.5> x", {2026, 12, 20, 21, 5, 9, 0, 0});
  std::vector<std::vector<int>> seen;
  // Copying the instant at each redraw keeps the whole sequence, which the final state alone would
  // not show.
  views::FollowRealTime([&] { seen.push_back(Instant()); });
  ASSERT_TRUE(platform::KeyWaiting()) << "the key that stopped it stays waiting";
  // 3.5 seconds allow the immediate redraw and about three more; the margin covers where the
  // clock's second changes fall.
  ASSERT_GE(seen.size(), 3u);
  ASSERT_LE(seen.size(), 5u);
  // The first redraw shows the clock at once (the instant was elsewhere), then
  // one redraw per second.
  EXPECT_EQ(seen.front(), std::vector<int>({2026, 12, 20, 21, 5, 9}));
  // The modulo lets second 59 be followed by 0. A skipped or repeated second breaks the chain: 9
  // must be followed by 10, then 11.
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_EQ(seen[i][5], (seen[i - 1][5] + 1) % 60) << "redraw " << i;
}

// Real time at the end of the clock's years: the clock stands still at the
// last second of 9998, and the view with it, until a key comes.
TEST_F(TimeControlTest, RealTimeStandsStillAtTheLastSecondOf9998) {
  Sky.TimeZone = 1;
  shell::UseSkyTimeZoneForClock();
  InstallScript("<wait:5> x", {9998, 12, 31, 23, 59, 57, 0, 0});
  std::vector<std::vector<int>> seen;
  views::FollowRealTime([&] { seen.push_back(Instant()); });
  ASSERT_TRUE(platform::KeyWaiting());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.front(), std::vector<int>({9998, 12, 31, 23, 59, 57}));
  EXPECT_EQ(seen.back(), std::vector<int>({9998, 12, 31, 23, 59, 59}));
}

std::int64_t BeyondTheYears() { return 253'402'300'800'000; }  // 10000-01-01T00:00:00Z
std::int64_t LateIn9998() { return 253'370'721'600'000; }      // 9998-12-31T12:00:00Z
std::int64_t BeforeTheYears() { return -62'135'596'800'001; }  // 0000-12-31T23:59:59.999Z

// The machine's clock beyond 9998 reads as the last second of 9998 in UTC, and a
// zone that puts the local time beyond gives the last second of 9998; before
// year 1 likewise the first second of year 1.
TEST_F(TimeControlTest, ClockReadingsStayWithinTheYears1To9998) {
  platform::InstallHost(std::make_unique<MachineClockHost>());
  struct Case {
    std::int64_t (*Machine)();
    const char* Zone;  // typed into the zone dialog
    std::vector<int> Instant;
  } cases[] = {
      {BeyondTheYears, "0", {9998, 12, 31, 23, 59, 59}},
      {BeyondTheYears, "-12", {9998, 12, 31, 11, 59, 59}},
      {LateIn9998, "11.5", {9998, 12, 31, 23, 30, 0}},
      {LateIn9998, "14", {9998, 12, 31, 23, 59, 59}},
      {BeforeTheYears, "14", {1, 1, 1, 14, 0, 0}},
      {BeforeTheYears, "-1", {1, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Zone);
    platform::SetHostUtcSource(c.Machine);
    Type(std::string(c.Zone) + "\r");
    ASSERT_TRUE(Key('Z', false, views::ViewKind::kEquatorial));
    ASSERT_TRUE(Key('A', false, views::ViewKind::kEquatorial));
    EXPECT_EQ(Instant(), c.Instant);
  }
  platform::SetHostUtcSource(nullptr);
}

}  // namespace

namespace {

std::int64_t WinterNoonUtc() { return 1'767'268'800'000; }  // 2026-01-01T12:00:00Z

// The UTC instant of Sky's fields and zone, in seconds since 1970.
std::int64_t SkyUtc() {
  return (
      static_cast<std::int64_t>(std::llround(
          (astro::CalendarToJulian(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second) -
           2440587.5) *
          86400.0)) -
      std::llround(Sky.TimeZone * 3600));
}

}  // namespace

// With a named zone the clock gives the zone's local time, summer time included.
TEST_F(TimeControlTest, NamedZoneShowsSummerAndWinterTimeOfTheRealClock) {
  platform::InstallHost(std::make_unique<MachineClockHost>());
  Sky.ZoneName = "Europe/Zurich";
  Sky.TimeZone = 1;
  platform::SetHostUtcSource(SummerNoonUtc);
  shell::ReadSystemClock();
  EXPECT_EQ(Instant(), std::vector<int>({2026, 7, 1, 14, 0, 0}));
  EXPECT_DOUBLE_EQ(Sky.TimeZone, 2);
  platform::SetHostUtcSource(WinterNoonUtc);
  shell::ReadSystemClock();
  EXPECT_EQ(Instant(), std::vector<int>({2026, 1, 1, 13, 0, 0}));
  EXPECT_DOUBLE_EQ(Sky.TimeZone, 1);
  platform::SetHostUtcSource(nullptr);
}

// Stepping by an hour across each of 2026's changes, either way, gives consecutive
// instants; the local clock skips 02:xx in spring and shows it twice in autumn.
TEST_F(TimeControlTest, NamedZoneStepsTheInstantAcrossEachChange) {
  struct Case {
    int Month, Day, Hour;
    std::vector<int> Hours;  // the local hours shown after each of four steps
  };
  const Case cases[] = {{3, 29, 0, {1, 3, 4, 5}}, {10, 25, 1, {2, 2, 3, 4}}};
  Sky.ZoneName = "Europe/Zurich";
  views::TimeKeySettings settings = views::TimeKeySettingsFor(ViewKind::kEquatorial);
  int16_t step = 60;
  settings.Step = &step;
  for (const Case& c : cases) {
    for (int sign : {+1, -1}) {
      SetInstant(2026, c.Month, c.Day, c.Hour, 30, 0);
      views::NormaliseInstant();
      if (sign < 0) {
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(views::StepInstant(settings, +1));
      }
      std::vector<int> hours;
      for (int i = 0; i < 4; ++i) {
        const std::int64_t before = SkyUtc();
        ASSERT_TRUE(views::StepInstant(settings, sign));
        views::NormaliseInstant();  // the redraw keeps the occurrence the step gave
        EXPECT_EQ(SkyUtc() - before, 3600 * sign) << c.Month << " step " << i;
        hours.push_back(Sky.Hour);
      }
      if (sign > 0) {
        EXPECT_EQ(hours, c.Hours) << c.Month;
      }
    }
  }
}

// Without a named zone a step adds to the field alone, as always.
TEST_F(TimeControlTest, FixedZoneStepsStayOnTheField) {
  Sky.TimeZone = 1;
  views::TimeKeySettings settings = views::TimeKeySettingsFor(ViewKind::kEquatorial);
  int16_t step = 60;
  settings.Step = &step;
  SetInstant(2026, 3, 29, 1, 30, 0);
  ASSERT_TRUE(views::StepInstant(settings, +1));
  EXPECT_EQ(Instant(), std::vector<int>({2026, 3, 29, 1, 90, 0}));
}

// The instant is the real clock's after A until a step or a dialog moves it (a new
// place then keeps the local clock fields, shell::TakePlaceKeepingNow); a step and
// its reverse give the clock's reading back, and A reads the clock anew.
TEST_F(TimeControlTest, TheInstantIsTheClocksUntilAStepOrADialogMovesIt) {
  platform::InstallHost(std::make_unique<MachineClockHost>());
  platform::SetHostUtcSource(SummerNoonUtc);
  for (const char* zone_name : {"", "Europe/Zurich"}) {
    SCOPED_TRACE(zone_name);
    Sky.ZoneName = zone_name;
    Sky.TimeZone = 1;
    ASSERT_TRUE(Key('A', false, ViewKind::kEquatorial));
    EXPECT_TRUE(shell::InstantIsTheClocks());
    ASSERT_TRUE(Key(platform::keys::kLeft, true, ViewKind::kEquatorial));
    EXPECT_FALSE(shell::InstantIsTheClocks()) << "a step";
    ASSERT_TRUE(Key(platform::keys::kRight, true, ViewKind::kEquatorial));
    EXPECT_TRUE(shell::InstantIsTheClocks()) << "and its reverse";
    Type("3\r");
    ASSERT_TRUE(Key('Z', false, ViewKind::kEquatorial));
    EXPECT_FALSE(shell::InstantIsTheClocks())
        << "the zone dialog: the same fields, another instant";
    ASSERT_TRUE(Key('A', false, ViewKind::kEquatorial));
    EXPECT_TRUE(shell::InstantIsTheClocks());
    Type("2026\r1\r1\r");
    ASSERT_TRUE(Key('D', false, ViewKind::kEquatorial));
    EXPECT_FALSE(shell::InstantIsTheClocks()) << "the date dialog";
  }
  platform::SetHostUtcSource(nullptr);
}
