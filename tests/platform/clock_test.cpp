// Clock: parsing of instants and calendar arithmetic of the virtual clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/local_time.h"

namespace platform {
namespace {

TEST(ClockTest, ParsesInstantsAndRejectsBadOnes) {
  auto t = ParseDateTime("2000-01-01T13:00:00");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, (DateTime{2000, 1, 1, 13, 0, 0, 0, 6}));
  EXPECT_TRUE(ParseDateTime("2024-02-29 23:59:59").has_value());
  for (const char* bad :
       {"", "2000-01-01", "2000-01-01T13:00", "2000-13-01T00:00:00", "2023-02-29T00:00:00",
        "2000-01-32T00:00:00", "2000-01-01T24:00:00", "2000-01-01T00:60:00", "2000-01-01T00:00:60",
        "0000-01-01T00:00:00", "2000-1-01T00:00:000", "2000-01-01X00:00:00", "20x0-01-01T00:00:00",
        "2000-01-01T00:00:00Z"}) {
    EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
  }
}

TEST(ClockTest, MillisecondsRoundTripAcrossMonthsYearsAndLeapDays) {
  struct Case {
    const char* Text;
    int Weekday;
  };
  for (Case c : {Case{"0001-01-01T00:00:00", 1}, Case{"1900-02-28T23:59:59", 3},
                 Case{"2000-02-29T12:34:56", 2}, Case{"2000-12-31T23:59:59", 0},
                 Case{"2026-12-20T19:12:00", 0}, Case{"9998-12-31T00:00:00", 4}}) {
    DateTime t = *ParseDateTime(c.Text);
    EXPECT_EQ(t.Weekday, c.Weekday) << c.Text;
    EXPECT_EQ(FromMilliseconds(ToMilliseconds(t)), t) << c.Text;
  }
  // One second past the end of a year is New Year.
  DateTime t = FromMilliseconds(ToMilliseconds(*ParseDateTime("1999-12-31T23:59:59")) + 1000);
  EXPECT_EQ(t, *ParseDateTime("2000-01-01T00:00:00"));
  // Hundredths come from the milliseconds.
  EXPECT_EQ(FromMilliseconds(ToMilliseconds(t) + 1234).Hundredths, 23);
}

TEST(ClockTest, ClockStartIsALocalTimeOrAnInstantInUtc) {
  struct Case {
    const char* Text;
    const char* Time;  // as ParseDateTime reads it
    bool Utc;
  };
  for (Case c : {Case{"2026-07-01T13:00:00", "2026-07-01T13:00:00", false},
                 Case{"2026-07-01T12:00:00Z", "2026-07-01T12:00:00", true},
                 Case{"2026-07-01T17:30:00+05:30", "2026-07-01T12:00:00", true},
                 Case{"2026-07-01T02:15:00-09:45", "2026-07-01T12:00:00", true},
                 Case{"2026-01-01T03:00:00+14:00", "2025-12-31T13:00:00", true},
                 Case{"2026-07-01 12:00:00Z", "2026-07-01T12:00:00", true}}) {
    auto start = ParseClockStart(c.Text);
    ASSERT_TRUE(start.has_value()) << c.Text;
    EXPECT_EQ(start->Time, *ParseDateTime(c.Time)) << c.Text;
    EXPECT_EQ(start->Utc, c.Utc) << c.Text;
  }
  for (const char* bad :
       {"2026-07-01T12:00:00z", "2026-07-01T12:00:00+5:30", "2026-07-01T12:00:00+0530",
        "2026-07-01T12:00:00+14:01", "2026-07-01T12:00:00+05:60", "2026-07-01T12:00:00ZZ",
        "2026-07-01T12:00:00 Z", "2026-02-30T12:00:00Z", ""}) {
    EXPECT_FALSE(ParseClockStart(bad).has_value()) << bad;
  }
}

// --clock takes starts within the years 1 to 9998: the written time, and with
// Z or an offset its UTC too; what it refuses it says why.
TEST(ClockTest, ClockStartsLieWithinTheYears1To9998) {
  struct Case {
    const char* Text;
    const char* Utc;  // "" refused
    const char* Why;  // part of the problem of a refused one
  } cases[] = {
      {"9998-12-31T23:59:59", "9998-12-31T23:59:59", ""},
      {"9998-12-31T23:59:59Z", "9998-12-31T23:59:59", ""},
      {"9998-12-31T23:59:59+14:00", "9998-12-31T09:59:59", ""},
      {"0001-01-01T00:00:00-14:00", "0001-01-01T14:00:00", ""},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00", ""},
      {"9999-12-31T23:59:58", "", "the clock runs from 0001-01-01T00:00:00 to 9998-12-31T23:59:59"},
      {"9999-01-01T00:00:00+14:00", "", "the clock runs from"},
      {"9998-12-31T23:59:59-12:00", "", "that is 9999-01-01T11:59:59 UTC"},
      {"9998-12-31T23:00:00-01:00", "", "that is 9999-01-01T00:00:00 UTC"},
      {"0001-01-01T00:00:00+00:01", "", "that is 0000-12-31T23:59:00 UTC"},
      {"0000-12-31T23:00:00-01:00", "", "expected YYYY-MM-DDTHH:MM:SS"},
      {"2026-07-01T12:00:00+14:30", "", "the offset up to 14:00"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const auto start = ParseClockStart(c.Text, &problem);
    if (*c.Utc) {
      ASSERT_TRUE(start.has_value()) << c.Text << ": " << problem;
      EXPECT_EQ(start->Time, *ParseDateTime(c.Utc)) << c.Text;
    } else {
      EXPECT_FALSE(start.has_value()) << c.Text;
      EXPECT_NE(problem.find(c.Why), std::string::npos) << c.Text << ": " << problem;
    }
  }
}

double ZoneOfKiribati() { return 14; }
double ZoneOfBakerIsland() { return -12; }

// A clock started or run to the end, in any zone, reads at most the last
// second of 9998 (it stands still there); the machine's clock likewise.
TEST(ClockTest, ReadingsStayWithinTheYears1To9998) {
  ResetPlatform();
  InstallHeadlessHost("", "9998-12-31T23:59:58Z");
  SetClockZoneSource(ZoneOfKiribati);
  const DateTime last = *ParseDateTime("9998-12-31T23:59:59");
  auto second_of = [](DateTime t) {
    t.Hundredths = 0;
    return t;
  };
  EXPECT_EQ(second_of(ReadDateTime()), last);
  EXPECT_EQ(second_of(PeekDateTime()), last);
  SleepMs(3'600'000);
  SetClockZoneSource(ZoneOfBakerIsland);
  EXPECT_EQ(second_of(ReadDateTime()), *ParseDateTime("9998-12-31T12:59:58"));
  SleepMs(86'400'000);
  EXPECT_EQ(second_of(ReadDateTime()), last);
  ResetPlatform();

  SetHostUtcSource([]() -> std::int64_t { return 253'402'300'800'000; });  // 10000-01-01
  EXPECT_EQ(second_of(HostUtcNow()), last);
  SetHostUtcSource([]() -> std::int64_t { return -62'135'596'800'001; });  // before 0001
  EXPECT_EQ(HostUtcNow(), *ParseDateTime("0001-01-01T00:00:00"));
  SetHostUtcSource(nullptr);
}

// The machine's UTC with its own zone set to two places on summer time.
std::int64_t FixedHostInstant() { return 1'782'907'200'000; }  // 2026-07-01T12:00:00Z

TEST(ClockTest, HostUtcIsTheSameWhateverTheMachinesZone) {
  SetHostUtcSource(FixedHostInstant);
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  for (const char* zone : {"America/New_York", "Asia/Kolkata", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    EXPECT_EQ(HostUtcNow(), *ParseDateTime("2026-07-01T12:00:00")) << zone;
  }
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  SetHostUtcSource(nullptr);
}

std::int64_t JustPastTwelve() { return 1'782'907'200'250; }  // 12:00:00.250Z
std::int64_t BeforeTheEpoch() { return -1'250; }             // 1969-12-31T23:59:58.750Z

// The real-time hosts' wait for the next second reads the same clock as the
// program, so a fixed instant fixes it.
TEST(ClockTest, WaitForTheNextSecondFollowsTheHostsClock) {
  SetHostUtcSource(JustPastTwelve);
  EXPECT_EQ(HostUnixMs(), 1'782'907'200'250);
  EXPECT_EQ(MsToNextSecond(), 751);
  SetHostUtcSource(FixedHostInstant);
  EXPECT_EQ(MsToNextSecond(), 1001);
  SetHostUtcSource(BeforeTheEpoch);
  EXPECT_EQ(MsToNextSecond(), 251);
  SetHostUtcSource(nullptr);
}

double ZoneOfBern() { return 1; }
double ZoneOfDelhi() { return 5.5; }

// The program's local time is UTC plus the zone it states, read anew each time.
TEST(ClockTest, LocalTimeIsUtcPlusTheStatedZone) {
  ResetPlatform();
  InstallHeadlessHost("", "2026-12-31T23:45:00Z");
  EXPECT_EQ(ReadDateTime().Hour, 23) << "no zone stated: zone 0";
  SetClockZoneSource(ZoneOfDelhi);
  const DateTime t = ReadDateTime();
  EXPECT_EQ((std::vector<int>{t.Year, t.Month, t.Day, t.Hour, t.Minute}),
            (std::vector<int>{2027, 1, 1, 5, 15}));
  EXPECT_EQ(ReadUtcDateTime().Year, 2026);
  ResetPlatform();
}

// A local start is the program's local time at its first reading, whatever its
// zone; from then on the clock runs in UTC.
TEST(ClockTest, LocalStartIsTurnedIntoUtcWithTheZoneOfTheFirstReading) {
  ResetPlatform();
  InstallHeadlessHost("", "2026-07-01T13:00:00");
  SetClockZoneSource(ZoneOfBern);
  EXPECT_EQ(PeekDateTime().Hour, 13);
  EXPECT_EQ(ReadUtcDateTime().Hour, 12);
  SetClockZoneSource(ZoneOfDelhi);
  const DateTime t = ReadDateTime();
  EXPECT_EQ(t.Hour * 60 + t.Minute, 17 * 60 + 30);
  ResetPlatform();
}

// The tools' host: the machine's clock in the machine's own zone, its daylight
// saving that of the clock's date; a key read ends the run.
TEST(ClockTest, ToolHostGivesTheMachinesClockInTheMachinesZone) {
  ResetPlatform();
  InstallToolHost();
  SetHostUtcSource(FixedHostInstant);  // 2026-07-01T12:00:00Z
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* Zone;
    int Minutes;  // local time of day
  };
  for (const Case& c :
       {Case{"CET-1CEST,M3.5.0,M10.5.0/3", 14 * 60}, Case{"<+0530>-5:30", 17 * 60 + 30},
        Case{"<-03>3", 9 * 60}, Case{"UTC0", 12 * 60}}) {
    ::setenv("TZ", c.Zone, 1);
    ::tzset();
    const DateTime t = ReadDateTime();
    EXPECT_EQ(t.Hour * 60 + t.Minute, c.Minutes) << c.Zone;
    EXPECT_EQ(ReadUtcDateTime(), *ParseDateTime("2026-07-01T12:00:00")) << c.Zone;
  }
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  EXPECT_FALSE(QuitRequested());
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_TRUE(QuitRequested());
  ResetPlatform();
}

}  // namespace
}  // namespace platform
