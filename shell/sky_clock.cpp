/*
 * Converts between the local date and time fields in Sky and UTC seconds, keeping Sky.TimeZone in
 * step with a named zone. Clock readings enter through ReadLocalClock and StoreInstant, while
 * steps and place changes compute in UTC and write local fields back. Two marks in Sky link the
 * calls: ZoneKeptLocal says the current offset already settles a repeated local time, and
 * ClockLocal with ClockUtc records the last clock reading. Sky.TimeZone must be set before
 * ZoneSeconds is used, since every conversion here reads the offset from it.
 */
#include "shell/sky_clock.h"

#include <cmath>
#include <cstdint>

#include "platform/clock.h"
#include "shell/state.h"
#include "zones/zones.h"

namespace shell {

namespace {

double SkyTimeZone() { return Sky.TimeZone; }

std::int64_t LocalSeconds() {
  return zones::SecondsOfCivil(Sky.Year, Sky.Month, Sky.Day, Sky.Hour, Sky.Minute, Sky.Second);
}

// Rounds because an offset stored as seconds / 3600.0 may not multiply back exactly, and
// truncation could then lose a second.
int ZoneSeconds() { return static_cast<int>(std::lround(Sky.TimeZone * 3600)); }

void StoreLocalSeconds(std::int64_t local) {
  const zones::Civil c = zones::CivilOfSeconds(local);
  Sky.Year = static_cast<int16_t>(c.Year);
  Sky.Month = static_cast<int16_t>(c.Month);
  Sky.Day = static_cast<int16_t>(c.Day);
  Sky.Hour = static_cast<int16_t>(c.Hour);
  Sky.Minute = static_cast<int16_t>(c.Minute);
  Sky.Second = static_cast<int16_t>(c.Second);
}

}  // namespace

int ZoneOfPlace() { return Sky.ZoneName.empty() ? zones::kNoZone : zones::FindZone(Sky.ZoneName); }

void StoreInstant(const platform::DateTime& now) {
  Sky.Year = static_cast<int16_t>(now.Year);
  Sky.Month = static_cast<int16_t>(now.Month);
  Sky.Day = static_cast<int16_t>(now.Day);
  Sky.Hour = static_cast<int16_t>(now.Hour);
  Sky.Minute = static_cast<int16_t>(now.Minute);
  Sky.Second = static_cast<int16_t>(now.Second);
  // Marks these fields as settled, so UpdateZoneOfPlace keeps the offset they were read with.
  if (ZoneOfPlace() != zones::kNoZone) Sky.ZoneKeptLocal = LocalSeconds();
  Sky.ClockLocal = LocalSeconds();
  Sky.ClockUtc = InstantUtc();
}

platform::DateTime ReadLocalClock() {
  const int zone = ZoneOfPlace();
  if (zone == zones::kNoZone) return platform::ReadDateTime();
  const platform::DateTime utc = platform::ReadUtcDateTime();
  const std::int64_t seconds =
      zones::SecondsOfCivil(utc.Year, utc.Month, utc.Day, utc.Hour, utc.Minute, utc.Second);
  Sky.TimeZone = zones::OffsetHoursAt(zone, seconds);
  platform::DateTime local = utc;
  const zones::Civil c = zones::CivilOfSeconds(seconds + ZoneSeconds());
  local.Year = c.Year;
  local.Month = c.Month;
  local.Day = c.Day;
  local.Hour = c.Hour;
  local.Minute = c.Minute;
  local.Second = c.Second;
  return platform::WithinClockYears(local);
}

void UseSkyTimeZoneForClock() { platform::SetClockZoneSource(SkyTimeZone); }

void ReadSystemClock() {
  UseSkyTimeZoneForClock();
  StoreInstant(ReadLocalClock());
}

void UpdateZoneOfPlace() {
  const int zone = ZoneOfPlace();
  if (zone == zones::kNoZone) return;
  const std::int64_t local = LocalSeconds();
  // Fields unchanged since the mark pass their present offset as a hint. When clocks go back from
  // +2 to +1, 02:30 is 00:30 UTC with 7200 but 01:30 UTC with 3600.
  const std::int64_t utc = local == Sky.ZoneKeptLocal
                               ? zones::UtcOfLocal(zone, local, ZoneSeconds())
                               : zones::UtcOfLocal(zone, local);
  const int offset = zones::OffsetAt(zone, utc);
  Sky.TimeZone = offset / 3600.0;
  // The two differ only when the zone never shows that local time.
  if (utc + offset != local) StoreLocalSeconds(utc + offset);
}

double ZoneHoursAt(double utc_julian_day) {
  const int zone = ZoneOfPlace();
  if (zone == zones::kNoZone) return Sky.TimeZone;
  // 2440587.5 is the Julian Day of 1970-01-01 00:00 UTC, so 2440588.0 gives 43200. The floor below
  // also rounds downward before 1970.
  const double unix_seconds = (utc_julian_day - 2440587.5) * 86400.0;
  return zones::OffsetHoursAt(zone, static_cast<std::int64_t>(std::floor(unix_seconds)));
}

bool StepInstantInZone(std::int64_t seconds,
                       bool (*accept)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t)) {
  const int zone = ZoneOfPlace();
  if (zone == zones::kNoZone) return false;
  UpdateZoneOfPlace();
  // With clocks going from +1 to +2 at 01:00 UTC, 01:30 plus 3600 seconds is 01:30 UTC, shown as
  // 03:30.
  const std::int64_t utc = LocalSeconds() - ZoneSeconds() + seconds;
  const int offset = zones::OffsetAt(zone, utc);
  const zones::Civil c = zones::CivilOfSeconds(utc + offset);
  // Checked before the casts, which would otherwise wrap the year.
  if (c.Year < -32768 || c.Year > 32767) return false;
  if (accept && !accept(static_cast<int16_t>(c.Year), static_cast<int16_t>(c.Month),
                        static_cast<int16_t>(c.Day), static_cast<int16_t>(c.Hour),
                        static_cast<int16_t>(c.Minute), static_cast<int16_t>(c.Second)))
    return false;
  Sky.TimeZone = offset / 3600.0;
  StoreLocalSeconds(utc + offset);
  Sky.ZoneKeptLocal = utc + offset;
  return true;
}

std::int64_t InstantUtc() { return LocalSeconds() - ZoneSeconds(); }

bool InstantIsTheClocks() {
  // Both values must match, because equal local fields under another offset are a different
  // instant.
  return Sky.ClockLocal != INT64_MIN && LocalSeconds() == Sky.ClockLocal &&
         InstantUtc() == Sky.ClockUtc;
}

bool TakePlaceKeepingNow(bool (*take)()) {
  const bool now = InstantIsTheClocks();
  // Taken before the call, which may replace the offset this depends on.
  const std::int64_t utc = InstantUtc();
  if (!take()) return false;
  // A repeated local time kept from the old zone means nothing in the new one.
  Sky.ZoneKeptLocal = INT64_MIN;
  const int zone = ZoneOfPlace();
  if (!now) {
    UpdateZoneOfPlace();
    return true;
  }
  if (zone != zones::kNoZone) Sky.TimeZone = zones::OffsetHoursAt(zone, utc);
  const std::int64_t local = utc + ZoneSeconds();
  StoreLocalSeconds(local);
  if (zone != zones::kNoZone) Sky.ZoneKeptLocal = local;
  Sky.ClockLocal = local;
  Sky.ClockUtc = utc;
  return true;
}

}  // namespace shell
