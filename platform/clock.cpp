// Date and time through the current host; civil calendar arithmetic.
#include "platform/clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/host.h"
#include "platform/machine.h"

namespace platform {

namespace {

// The type is 64-bit because a time near the year 9998 is about 3.15e14 ms, far beyond a 32-bit
// int.
constexpr std::int64_t kMsPerDay = 86'400'000;

// Days from 0001-01-01 (day 0) of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as months of the year before, so the leap day falls at the end of
  // the shifted year and needs no special case.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years, which keeps yoe within
  // 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  // Months are numbered from March = 0, and (153 * month + 2) / 5 gives the days before that
  // month. For 0001-01-01 the shifted year is 0 and the month 10, so doy is 1532 / 5 = 306, and
  // the final - 306 makes it day 0.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // era * 146097 + doe counts from 0000-03-01; 0001-01-01 is day 306 of that count.
  return era * 146097 + doe - 306;
}

// Inverse of DaysFromCivil, on the same count from 1 March of year 0; days before 0001-01-01 are
// valid too, so -1 gives 0000-12-31.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 306;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  // The corrections take out the leap days before dividing by 365. The last one matters only on
  // the final day of a 400-year era: doe 146096 gives 146096 - 100 + 4 - 1 = 145999, hence year
  // 399, where 146000 would give 400.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// The month must already be within 1..12, as it indexes the table directly.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// Digits are checked first because from_chars would also accept a leading minus sign.
bool ParseField(std::string_view text, std::size_t pos, std::size_t len, int& out) {
  if (pos + len > text.size()) return false;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  auto result = std::from_chars(text.data() + pos, text.data() + pos + len, out);
  return result.ec == std::errc();
}

// 1970-01-01 in the milliseconds of ToMilliseconds.
std::int64_t UnixEpochMs() { return DaysFromCivil(1970, 1, 1) * kMsPerDay; }

std::int64_t SystemUnixMs() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// kFirstClockInstant and kLastClockInstant in milliseconds; the last one is
// the last millisecond of its second.
std::int64_t FirstClockMs() {
  // Worked out once, on the first call. ParseDateTime must not clamp through these limits itself,
  // or it would re-enter this initialisation.
  static const std::int64_t kMs = ToMilliseconds(*ParseDateTime(kFirstClockInstant));
  return kMs;
}
std::int64_t LastClockMs() {
  static const std::int64_t kMs = ToMilliseconds(*ParseDateTime(kLastClockInstant)) + 999;
  return kMs;
}

// Clamping happens on the millisecond count, so a time moved to an end also gets the weekday of
// that end.
DateTime WithinClockYearsMs(std::int64_t ms) {
  return FromMilliseconds(std::clamp(ms, FirstClockMs(), LastClockMs()));
}

DateTime ToLocal(const DateTime& utc) {
  return WithinClockYearsMs(ToMilliseconds(utc) + ZoneMilliseconds(ClockZoneHours()));
}

bool InClockYears(const DateTime& t) {
  const std::int64_t ms = ToMilliseconds(t);
  return ms >= FirstClockMs() && ms <= LastClockMs();
}

// A time of ParseDateTime's form for messages; the year with as many digits as
// it needs.
std::string IsoText(const DateTime& t) {
  // The year can fall just outside the clock's years here: 0001-01-01T00:00:00+14:00 is shown as
  // 0000-12-31T10:00:00.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  return text;
}

}  // namespace

DateTime WithinClockYears(const DateTime& t) { return WithinClockYearsMs(ToMilliseconds(t)); }

void SetClockZoneSource(ClockZoneSource source) { TheMachine().Clock.Zone = source; }

double ClockZoneHours() {
  const ClockZoneSource source = TheMachine().Clock.Zone;
  const double zone = source ? source() : 0.0;
  // NaN and infinity count as zone 0, since llround in ZoneMilliseconds has no defined result for
  // them.
  return std::isfinite(zone) ? zone : 0.0;
}

// Fractional zones work: 5.5 hours gives 19,800,000 ms.
std::int64_t ZoneMilliseconds(double zone_hours) { return std::llround(zone_hours * 3'600'000.0); }

DateTime ReadUtcDateTime() { return CurrentHost().Now(); }
DateTime ReadDateTime() { return ToLocal(CurrentHost().Now()); }
DateTime PeekDateTime() { return ToLocal(CurrentHost().PeekNow()); }

// HostUnixMs counts from 1970, so the epoch's own offset is added to reach the count from year 1
// that the clamp works in.
DateTime HostUtcNow() { return WithinClockYearsMs(UnixEpochMs() + HostUnixMs()); }

std::int64_t HostUnixMs() {
  // The source is looked up at each call, so a replacement takes effect at the next reading.
  const HostUtcSource source = TheMachine().Clock.HostUtc;
  return source ? source() : SystemUnixMs();
}

void SetHostUtcSource(HostUtcSource source) { TheMachine().Clock.HostUtc = source; }

void SleepMs(int milliseconds) { CurrentHost().Sleep(milliseconds); }

std::optional<DateTime> ParseDateTime(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  DateTime t;
  if (!ParseField(text, 0, 4, t.Year) || !ParseField(text, 5, 2, t.Month) ||
      !ParseField(text, 8, 2, t.Day) || !ParseField(text, 11, 2, t.Hour) ||
      !ParseField(text, 14, 2, t.Minute) || !ParseField(text, 17, 2, t.Second)) {
    return std::nullopt;
  }
  // The month is tested before DaysInMonth uses it as an index. Negative values cannot occur, as
  // ParseField takes digits only. The year 9999 passes here; ParseClockStart does the check
  // against the clock's years.
  if (t.Year < 1 || t.Month < 1 || t.Month > 12 || t.Day < 1 ||
      t.Day > DaysInMonth(t.Year, t.Month) || t.Hour > 23 || t.Minute > 59 || t.Second > 59) {
    return std::nullopt;
  }
  return FromMilliseconds(ToMilliseconds(t));  // fills in the weekday
}

std::optional<ClockStart> ParseClockStart(std::string_view text, std::string* problem) {
  auto refuse = [problem](const std::string& why) -> std::optional<ClockStart> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  const std::string form = "expected YYYY-MM-DDTHH:MM:SS, optionally with Z or +HH:MM";
  const std::string years =
      std::string("the clock runs from ") + kFirstClockInstant + " to " + kLastClockInstant;
  ClockStart start;
  std::int64_t offset_ms = 0;
  // The length picks the form: 20 characters with Z, 25 with an offset, 19 for plain local time.
  if (text.size() == 20 && text[19] == 'Z') {
    start.Utc = true;
  } else if (text.size() == 25 && (text[19] == '+' || text[19] == '-') && text[22] == ':') {
    int hours = 0, minutes = 0;
    // The limit applies to the total, so 14:00 passes while 14:01 is refused; 13:60 fails on its
    // minutes.
    if (!ParseField(text, 20, 2, hours) || !ParseField(text, 23, 2, minutes) || minutes > 59 ||
        hours * 60 + minutes > 14 * 60) {
      return refuse(form + ", the offset up to 14:00");
    }
    offset_ms = (hours * 60 + minutes) * 60'000LL * (text[19] == '-' ? -1 : 1);
    start.Utc = true;
  } else if (text.size() != 19) {
    return refuse(form);
  }
  const std::optional<DateTime> time = ParseDateTime(text.substr(0, 19));
  if (!time) return refuse(form);
  // The time as written is checked before the offset is applied, and the result again after,
  // because an offset can carry a valid text past either end.
  if (!InClockYears(*time)) return refuse(years);
  // Local time is UTC plus offset, so the offset is subtracted: 12:00:00+05:30 becomes 06:30:00
  // UTC.
  start.Time = FromMilliseconds(ToMilliseconds(*time) - offset_ms);
  if (!InClockYears(start.Time)) {
    return refuse("that is " + IsoText(start.Time) + " UTC; " + years);
  }
  return start;
}

std::int64_t ToMilliseconds(const DateTime& t) {
  return DaysFromCivil(t.Year, t.Month, t.Day) * kMsPerDay +
         ((t.Hour * 60 + t.Minute) * 60 + t.Second) * 1000LL + t.Hundredths * 10LL;
}

DateTime FromMilliseconds(std::int64_t ms) {
  // Rounds down for negative counts too, so that rest stays within 0..86,399,999: -1 ms is day -1
  // with rest 86,399,999, the last moment of 0000-12-31.
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  std::int64_t rest = ms - days * kMsPerDay;
  DateTime t;
  CivilFromDays(days, t.Year, t.Month, t.Day);
  t.Hour = static_cast<int>(rest / 3'600'000);
  t.Minute = static_cast<int>(rest / 60'000 % 60);
  t.Second = static_cast<int>(rest / 1000 % 60);
  // Milliseconds below a hundredth are dropped, so a round trip through DateTime can lose up to 9
  // ms.
  t.Hundredths = static_cast<int>(rest % 1000 / 10);
  // 0001-01-01 was a Monday.
  t.Weekday = static_cast<int>(((days % 7) + 7 + 1) % 7);
  return t;
}

}  // namespace platform
