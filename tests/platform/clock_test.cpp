// Clock: parsing of instants and calendar arithmetic of the virtual clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ClockTest, ParsesInstantsAndRejectsBadOnes) {
  auto t = ParseDateTime("2000-01-01T13:00:00");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, (DateTime{2000, 1, 1, 13, 0, 0, 0, 6}));
  EXPECT_TRUE(ParseDateTime("2024-02-29 23:59:59").has_value());
  for (const char* bad : {"", "2000-01-01", "2000-01-01T13:00", "2000-13-01T00:00:00",
                          "2023-02-29T00:00:00", "2000-01-32T00:00:00", "2000-01-01T24:00:00",
                          "2000-01-01T00:60:00", "2000-01-01T00:00:60", "0000-01-01T00:00:00",
                          "2000-1-01T00:00:000", "2000-01-01X00:00:00", "20x0-01-01T00:00:00",
                          "2000-01-01T00:00:00Z"}) {
    EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
  }
}

TEST(ClockTest, MillisecondsRoundTripAcrossMonthsYearsAndLeapDays) {
  struct Case {
    const char* text;
    int weekday;
  };
  for (Case c : {Case{"0001-01-01T00:00:00", 1}, Case{"1900-02-28T23:59:59", 3},
                 Case{"2000-02-29T12:34:56", 2}, Case{"2000-12-31T23:59:59", 0},
                 Case{"2026-12-20T19:12:00", 0}, Case{"9998-12-31T00:00:00", 4}}) {
    DateTime t = *ParseDateTime(c.text);
    EXPECT_EQ(t.weekday, c.weekday) << c.text;
    EXPECT_EQ(FromMilliseconds(ToMilliseconds(t)), t) << c.text;
  }
  // One second past the end of a year is New Year.
  DateTime t = FromMilliseconds(ToMilliseconds(*ParseDateTime("1999-12-31T23:59:59")) + 1000);
  EXPECT_EQ(t, *ParseDateTime("2000-01-01T00:00:00"));
  // Hundredths come from the milliseconds.
  EXPECT_EQ(FromMilliseconds(ToMilliseconds(t) + 1234).hundredths, 23);
}

}  // namespace
}  // namespace platform
