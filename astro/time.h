// Time scales of the astronomical engine: calendar date and time <-> Julian Day, and the
// short date and time texts the screens print.
#pragma once

#include <cstdint>
#include <string>

namespace astro {

// A Julian Day: days since noon of -4712 January 1 (Julian calendar). Whole days begin at noon.
using JulianDate = double;

inline constexpr double kJ2000 = 2451545.0;  // JD of 2000 January 1, 12:00
inline constexpr double kDaysPerJulianCentury = 36525.0;
inline constexpr double kDaysPerJulianMillennium = 365250.0;

// Calendar date and time of day as six signed 16-bit fields. Years are astronomical (year 0
// exists). On input the fields may lie outside their calendar ranges; on output they are in range.
struct CalendarDate {
  int16_t Year = 0;
  int16_t Month = 0;
  int16_t Day = 0;
  int16_t Hour = 0;
  int16_t Minute = 0;
  int16_t Second = 0;
};

// The two texts of one instant: DateText like " 5.  3 1996" and TimeText like "09:05:07"
// (at most 20 characters each).
struct DateTimeText {
  std::string DateText;
  std::string TimeText;
};

// Calendar date and time (fields may be out of range, their amounts simply add) -> Julian Day.
// Dates up to 1582 October 10 are Julian-calendar dates, later ones Gregorian. The result
// carries a fixed bias of +0.000005 day (0.432 s) so that the way back never loses a second.
JulianDate CalendarToJulian(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                            int16_t second);
inline JulianDate CalendarToJulian(const CalendarDate& d) {
  return CalendarToJulian(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
}

// Julian Day -> calendar date and time, every field in range; seconds are whole (the fraction
// is dropped after rounding the day fraction to milliseconds).
CalendarDate JulianToCalendar(JulianDate jd);

// Julian Day -> DateText (day, ". ", month, " ", year with blank padding of day and month below
// 10) and TimeText (hh:mm:ss with leading zeros).
DateTimeText FormatDateTime(JulianDate jd);
// The same texts for a date and time already converted (fields in range):
// FormatDateTime(jd) == FormatCalendar(JulianToCalendar(jd)).
DateTimeText FormatCalendar(const CalendarDate& d);

}  // namespace astro
