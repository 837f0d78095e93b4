// Calendar <-> Julian Day conversions, normalisation of out-of-range fields, date and time texts.
#include "astro/time.h"

#include <gtest/gtest.h>

namespace {

using astro::CalendarDate;
using astro::CalendarToJulian;
using astro::FormatDateTime;
using astro::JulianToCalendar;

// The casts are needed because brace initialisation refuses to narrow int to int16_t. Nothing is
// range-checked here, so a case can pass hour -5 or minute 1460 on to the conversion.
CalendarDate Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return CalendarDate{static_cast<int16_t>(y), static_cast<int16_t>(mo), static_cast<int16_t>(d),
                      static_cast<int16_t>(h), static_cast<int16_t>(mi), static_cast<int16_t>(s)};
}

// Compares field by field, so a failure names the field that differs.
void ExpectDate(const CalendarDate& got, const CalendarDate& want) {
  EXPECT_EQ(got.Year, want.Year);
  EXPECT_EQ(got.Month, want.Month);
  EXPECT_EQ(got.Day, want.Day);
  EXPECT_EQ(got.Hour, want.Hour);
  EXPECT_EQ(got.Minute, want.Minute);
  EXPECT_EQ(got.Second, want.Second);
}

struct JdCase {
  CalendarDate In;
  double Jd;
};

TEST(CalendarToJulian, KnownDaysIncludingTheCalendarSwitch) {
  // Each expected day carries the bias of 0.000005 day, about 0.43 seconds. October 5 read as a
  // Julian date falls on the same day as Gregorian October 15, so both expect 2299160.5 plus the
  // bias.
  const JdCase cases[] = {
      {Date(2000, 1, 1, 12), 2451545.000005},
      {Date(1582, 10, 4), 2299159.500005},
      {Date(1582, 10, 15), 2299160.500005},
      // October 5 to 10 are still Julian dates, 11 to 14 already Gregorian.
      {Date(1582, 10, 5), 2299160.500005},
      {Date(1582, 10, 10), 2299165.500005},
      {Date(1582, 10, 11), 2299156.500005},
      {Date(1582, 10, 14), 2299159.500005},
      {Date(1, 1, 1), 1721423.500005},
      {Date(1996, 3, 5, 9, 5, 7), 2450147.5 + (9 * 3600 + 5 * 60 + 7) / 86400.0 + 0.000005},
  };
  for (const JdCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.In.Year << "-" << c.In.Month << "-" << c.In.Day);
    // Near 2.4 million a double has steps of about 4.7e-10, so this tolerance allows roughly two
    // steps.
    EXPECT_NEAR(CalendarToJulian(c.In), c.Jd, 1e-9);
  }
}

struct NormCase {
  CalendarDate In;
  CalendarDate Out;
};

TEST(JulianToCalendar, RoundTripNormalisesTheFields) {
  // Overflowing fields carry into the next larger one: 1460 minutes are 24 hours 20 minutes, hence
  // January 2, 00:20. February 31, 1996 is two days past the 29th of a leap year, hence March 2.
  const NormCase cases[] = {
      {Date(2000, 1, 1, 12), Date(2000, 1, 1, 12)},
      {Date(1582, 10, 4), Date(1582, 10, 4)},
      {Date(1582, 10, 5), Date(1582, 10, 15)},
      {Date(1582, 10, 10), Date(1582, 10, 20)},
      {Date(1582, 10, 11), Date(1582, 10, 1)},
      {Date(1582, 10, 14), Date(1582, 10, 4)},
      {Date(1900, 2, 29), Date(1900, 3, 1)},
      {Date(1600, 2, 29), Date(1600, 2, 29)},
      {Date(1996, 2, 31), Date(1996, 3, 2)},
      {Date(1996, 1, 1, 0, 1460, 0), Date(1996, 1, 2, 0, 20, 0)},
      {Date(1996, 1, 1, -5, 0, 0), Date(1995, 12, 31, 19, 0, 0)},
      {Date(1, 1, 1), Date(1, 1, 1)},
      {Date(9998, 12, 31, 23, 59, 59), Date(9998, 12, 31, 23, 59, 59)},
      {Date(1996, 12, 31, 23, 59, 60), Date(1997, 1, 1, 0, 0, 0)},
      {Date(2024, 6, 30, 11, 59, 59), Date(2024, 6, 30, 11, 59, 59)},
  };
  for (const NormCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.In.Year << "-" << c.In.Month << "-" << c.In.Day << " "
                                    << c.In.Hour << ":" << c.In.Minute << ":" << c.In.Second);
    ExpectDate(JulianToCalendar(CalendarToJulian(c.In)), c.Out);
  }
}

TEST(JulianToCalendar, EverySecondOfADaySurvivesTheRoundTrip) {
  // The bias keeps truncation from losing a second anywhere in the day, also in the morning
  // half that the Julian day folds over.
  for (int s = 0; s < 86400; s += 7) {
    // The step of 7 shares no factor with 60, so all second values from 0 to 59 turn up. The last
    // instant tried is s = 86394, or 23:59:54.
    const CalendarDate in = Date(1996, 3, 5, s / 3600, (s / 60) % 60, s % 60);
    const CalendarDate out = JulianToCalendar(CalendarToJulian(in));
    ASSERT_EQ(out.Hour * 3600 + out.Minute * 60 + out.Second, s);
    // The seconds alone would not show a time that slipped by a whole day.
    ASSERT_EQ(out.Day, 5);
  }
}

TEST(FormatDateTime, PadsDayAndMonthWithBlanksAndTimeWithZeros) {
  // Two places for the day, a point, a blank, two for the month, a blank and four year digits make
  // 11 characters. The year is not padded, so year 1 gives a shorter text.
  const astro::DateTimeText a = FormatDateTime(CalendarToJulian(Date(1996, 3, 5, 9, 5, 7)));
  EXPECT_EQ(a.DateText, " 5.  3 1996");
  EXPECT_EQ(a.DateText.size(), 11u);
  EXPECT_EQ(a.TimeText, "09:05:07");
  const astro::DateTimeText b = FormatDateTime(CalendarToJulian(Date(1996, 11, 15, 23, 59, 10)));
  EXPECT_EQ(b.DateText, "15. 11 1996");
  EXPECT_EQ(b.TimeText, "23:59:10");
  EXPECT_EQ(FormatDateTime(CalendarToJulian(Date(1, 1, 1))).DateText, " 1.  1 1");
}

}  // namespace
