/*
 * Converts between UTC and a zone's local time, and between seconds and civil dates. Offset
 * queries go through OffsetOf, which searches the zone's sorted transitions or, from 2038 on,
 * works out the yearly rule's two changes. The way back from local time has no direct lookup:
 * UtcOfLocal tries the offsets found on either side and keeps one that agrees with itself. The
 * date arithmetic counts years from March, so a leap day falls at the end of a year.
 */
#include "zones/zones.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "zones/zone_table.h"

namespace zones {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// The listed transitions end here (2038-01-01T00:00:00Z); the yearly rule
// gives the later ones.
constexpr std::int64_t kLastListed = 2145916800;

// Rounds towards minus infinity where `/` rounds towards zero, so times before 1970 fall in the
// right day: FloorDiv(-1, 86400) is -1, not 0. b must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (any month count).
std::int64_t DaysOfCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Months beyond 1..12 carry into the year.
  const std::int64_t carry = FloorDiv(month - 1, 12);
  year += carry;
  const std::int64_t m = month - 12 * carry;
  // January and February count as months 10 and 11 of the year before.
  const std::int64_t y = m <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01, which
  // makes that date day 0.
  return era * 146097 + doe - 719468;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12, as it indexes the table unchecked.
int MonthLength(std::int64_t y, int m) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kLengths[m - 1];
}

// The local instant (seconds since 1970 in local time) of a rule's change in `year`.
std::int64_t LocalChange(std::int64_t year, const RuleChange& c) {
  const std::int64_t first = DaysOfCivil(year, c.Month, 1);
  // Day 0 was a Thursday, hence the 4.
  const int weekday_of_first =
      static_cast<int>(first + 4 - 7 * FloorDiv(first + 4, 7));  // 0 Sunday
  // Week 5 may overshoot the month and is then stepped back. Last Sunday of March 2038: the 1st is
  // a Monday, so 1 + 6 + 28 = 35, then 28.
  int day = 1 + (c.Weekday - weekday_of_first + 7) % 7 + 7 * (c.Week - 1);
  while (day > MonthLength(year, c.Month)) day -= 7;
  return (first + day - 1) * kSecondsPerDay + c.Seconds;
}

struct Offset {
  int Seconds;
  bool Summer;
};

Offset RuleOffset(const YearlyRule& rule, std::int64_t utc) {
  const std::int64_t year = CivilOfSeconds(utc + rule.Standard).Year;
  // Each change is given in the clock in force before it, so the start is converted with the
  // standard offset and the end with the summer one.
  const std::int64_t start = LocalChange(year, rule.Start) - rule.Standard;
  const std::int64_t end = LocalChange(year, rule.End) - rule.Summer;
  // When the start comes later in the year than the end, summer time runs across the new year.
  const bool summer = start < end ? (utc >= start && utc < end) : (utc < end || utc >= start);
  return summer ? Offset{rule.Summer, true} : Offset{rule.Standard, false};
}

Offset OffsetOf(int zone, std::int64_t utc) {
  if (zone < 0 || zone >= kZoneNameCount) return {0, false};
  const ZoneData& data = kZoneData[kZoneNames[zone].Data];
  // A rule with Month 0 must not reach RuleOffset; such a zone keeps the offset of its last
  // transition.
  if (utc >= kLastListed && data.Later.Start.Month != 0) return RuleOffset(data.Later, utc);
  const ZoneTransition* begin = kZoneTransitions + data.First;
  const ZoneTransition* end = begin + data.Count;
  // Finds the first transition strictly later than utc, so one exactly at utc is already in force.
  const ZoneTransition* after = std::upper_bound(
      begin, end, utc, [](std::int64_t t, const ZoneTransition& z) { return t < z.At; });
  if (after == begin) return {data.Initial, false};
  return {(after - 1)->Offset, (after - 1)->Summer != 0};
}

// The order must match the sorting of kZoneNames, or FindZone's binary search misses names. A
// prefix sorts before the longer name.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int FindZone(std::string_view name) {
  int low = 0, high = kZoneNameCount;
  while (low < high) {
    const int mid = (low + high) / 2;
    const int c = CompareNoCase(kZoneNames[mid].Name, name);
    if (c == 0) return mid;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return kNoZone;
}

const char* ZoneName(int zone) {
  return zone >= 0 && zone < kZoneNameCount ? kZoneNames[zone].Name : "";
}

int ZoneCount() { return kZoneNameCount; }

int OffsetAt(int zone, std::int64_t utc) { return OffsetOf(zone, utc).Seconds; }

double OffsetHoursAt(int zone, std::int64_t utc) { return OffsetAt(zone, utc) / 3600.0; }

bool SummerAt(int zone, std::int64_t utc) { return OffsetOf(zone, utc).Summer; }

std::int64_t UtcOfLocal(int zone, std::int64_t local, int preferred_offset) {
  // Offsets change at most once within two days on either side of a local time.
  const int before = OffsetAt(zone, local - 2 * kSecondsPerDay);
  const int after = OffsetAt(zone, local + 2 * kSecondsPerDay);
  // An offset fits if it is in force at the instant it yields. When the clock goes from 3600 to
  // 7200 at T, local T + 5400 fits neither, and the result T + 1800 reads as local T + 9000.
  const bool before_fits = OffsetAt(zone, local - before) == before;
  const bool after_fits = OffsetAt(zone, local - after) == after;
  if (before_fits && after_fits && before != after) {
    // Shown twice: the first occurrence is the one with the larger offset.
    if (preferred_offset == before || preferred_offset == after) return local - preferred_offset;
    // Going back from 7200 to 3600 at T, local T + 5400 is both T - 1800 and T + 1800; subtracting
    // the larger offset gives the earlier.
    return local - std::max(before, after);
  }
  if (before_fits) return local - before;
  if (after_fits) return local - after;
  // Skipped: the clock before the change, read on past it.
  return local - before;
}

std::int64_t UtcOfLocal(int zone, std::int64_t local) {
  // The smallest int equals no real offset, so no preference matches.
  return UtcOfLocal(zone, local, std::numeric_limits<int>::min());
}

int StandardOffsetAt(int zone, std::int64_t utc) {
  const int year = CivilOfSeconds(utc).Year;
  return std::min(OffsetAt(zone, SecondsOfCivil(year, 1, 15, 12, 0, 0)),
                  OffsetAt(zone, SecondsOfCivil(year, 7, 15, 12, 0, 0)));
}

std::int64_t SecondsOfCivil(std::int64_t year, std::int64_t month, std::int64_t day,
                            std::int64_t hour, std::int64_t minute, std::int64_t second) {
  // The day is simply added, so day 0 is the last day of the month before.
  return DaysOfCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

Civil CivilOfSeconds(std::int64_t seconds) {
  // Floored days keep rest within 0..86399: second -1 is 23:59:59 on 1969-12-31.
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t rest = seconds - days * kSecondsPerDay;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365; the last term keeps the final day of the 400
  // years in year 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula of DaysOfCivil; mp 0 is March.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return Civil{static_cast<int>(y),
               static_cast<int>(m),
               static_cast<int>(d),
               static_cast<int>(rest / 3600),
               static_cast<int>(rest / 60 % 60),
               static_cast<int>(rest % 60)};
}

}  // namespace zones
