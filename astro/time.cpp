// Calendar date and time <-> Julian Day, and the date and time texts.
#include "astro/time.h"

#include <cmath>
#include <cstdio>

namespace astro {

namespace {

// Truncation toward zero, kept as a real.
double Int(double x) { return std::trunc(x); }

}  // namespace

// In: six 16-bit fields (any values; their amounts of time add). Out: Julian Day including the
// fixed +0.000005 day bias.
JulianDate CalendarToJulian(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                            int16_t second) {
  int y = year;
  int m = month;
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  double jd = (y < 0) ? Int(365.25 * y - 0.75) : Int(365.25 * y);
  jd = jd + Int(30.6001 * (m + 1)) + day + 1720994.5;
  // Calendar switch: after 1582 October 10 the Gregorian correction applies.
  if (365.25 * y + 30.0 * m + day > 578135.5) {
    const int a = y / 100;
    jd = jd + 2 - a + a / 4;
  }
  return jd + hour / 24.0 + minute / 1440.0 + second / 86400.0 + 0.000005;
}

// In: Julian Day. Out: calendar date and time, all fields in range, whole seconds.
CalendarDate JulianToCalendar(JulianDate jd) {
  const int32_t z = static_cast<int32_t>(jd + 0.5);
  double f = (jd - Int(jd)) + 0.5;
  int32_t a = z;
  if (z >= 2299161) {
    const int32_t alpha = static_cast<int32_t>((z - 1867216.25) / 36524.25);
    a = z + 1 + alpha - alpha / 4;
  }
  const int32_t b = a + 1524;
  const int32_t c = static_cast<int32_t>((b - 122.1) / 365.25);
  const int32_t d = static_cast<int32_t>(365.25 * c);
  const int32_t e = static_cast<int32_t>((b - d) / 30.6001);

  CalendarDate out;
  out.Day = static_cast<int16_t>(b - d - static_cast<int32_t>(30.6001 * e));
  int32_t month = e - 1;
  if (e > 13) month -= 12;
  int32_t year = c - 4715;
  if (month > 2) year -= 1;
  out.Month = static_cast<int16_t>(month);
  out.Year = static_cast<int16_t>(year);

  // Time of day from the fraction, rounded to milliseconds; F >= 1 is the morning half of the
  // civil day already dated above.
  if (f == 1.0) f = 0.0;
  int32_t ms = static_cast<int32_t>(Int(f * 86400000.0 + 0.5));
  int32_t hour = ms / 3600000;
  ms -= 3600000 * hour;
  const int32_t minute = ms / 60000;
  ms -= 60000 * minute;
  const int32_t second = ms / 1000;
  if (hour > 23) hour -= 24;
  out.Hour = static_cast<int16_t>(hour);
  out.Minute = static_cast<int16_t>(minute);
  out.Second = static_cast<int16_t>(second);
  return out;
}

// In: Julian Day. Out: " 5.  3 1996" style date text and "09:05:07" style time text.
DateTimeText FormatDateTime(JulianDate jd) { return FormatCalendar(JulianToCalendar(jd)); }

// In: calendar date and time, fields in range. Out: the two texts.
DateTimeText FormatCalendar(const CalendarDate& d) {
  char date[32];
  int k = 0;
  auto decimal = [&](int v) {  // no padding of its own
    char digits[8];
    int n = 0;
    const bool negative = v < 0;
    unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (negative) date[k++] = '-';
    while (n > 0) date[k++] = digits[--n];
  };
  if (d.Day < 10) date[k++] = ' ';
  decimal(d.Day);
  date[k++] = '.';
  date[k++] = ' ';
  if (d.Month < 10) date[k++] = ' ';
  decimal(d.Month);
  date[k++] = ' ';
  decimal(d.Year);
  DateTimeText t;
  t.DateText.assign(date, static_cast<size_t>(k));
  const char time[8] = {
      static_cast<char>('0' + d.Hour / 10),   static_cast<char>('0' + d.Hour % 10),   ':',
      static_cast<char>('0' + d.Minute / 10), static_cast<char>('0' + d.Minute % 10), ':',
      static_cast<char>('0' + d.Second / 10), static_cast<char>('0' + d.Second % 10)};
  t.TimeText.assign(time, 8);
  return t;
}

}  // namespace astro
