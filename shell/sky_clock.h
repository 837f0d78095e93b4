// The program's clock as the sky sees it: the system date and time read into
// the instant of shell::Sky in the place's own time zone, and the offset of a
// named zone kept in step with the instant.
//
// The current instant is the six 16-bit fields of shell::Sky in local civil
// time, Sky.TimeZone hours from UTC. With a named zone (Sky.ZoneName, the TZ=
// line of Location.cfg) Sky.TimeZone is that zone's offset at the instant,
// summer time included; without one it is the fixed zone of the place.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace shell {

// Reads the system date and time into Sky.Year ... Sky.Second (hundredths of a
// second and the weekday are dropped): the host's UTC plus Sky.TimeZone, so the
// machine's own time zone and daylight saving never shift the sky. With a named
// zone, Sky.TimeZone becomes the zone's offset at that UTC first.
void ReadSystemClock();

// Makes the platform clock's local time follow Sky.TimeZone (clock.h), for
// every later reading: the instant, the real-time loop, the dates of files.
void UseSkyTimeZoneForClock();

// Puts a clock reading into Sky.Year ... Sky.Second (hundredths and weekday
// dropped). With a named zone the reading is taken as an instant in
// Sky.TimeZone (a local time shown twice keeps its occurrence).
void StoreInstant(const platform::DateTime& now);

// The local time of the clock now, as ReadSystemClock takes it (with a named
// zone, Sky.TimeZone is set to the offset now first): a clock poll.
platform::DateTime ReadLocalClock();

// The zone (zones/zones.h) of Sky.ZoneName, zones::kNoZone for a fixed zone.
int ZoneOfPlace();

// With a named zone: sets Sky.TimeZone to the zone's offset at the instant the
// local fields of Sky show. A local time shown twice is its first occurrence,
// unless a step or the clock left it as the later one; a local time the clock
// skips moves forward by the gap (the fields are rewritten). Without a named
// zone nothing changes. Called before every computation from the instant.
void UpdateZoneOfPlace();

// The place's offset from UTC in hours at a UTC Julian Day: its named zone's
// offset at that instant, or Sky.TimeZone for a fixed zone.
double ZoneHoursAt(double utc_julian_day);

// With a named zone: moves the instant by `seconds` of UTC (so a step never
// loses or repeats an hour) and shows it in the zone's local time, with
// Sky.TimeZone its offset there; `accept` is asked about the new local fields
// (year, month, day, hour, minute, second) first and may refuse the step.
// Returns false for a fixed zone or a refused step (Sky unchanged then).
bool StepInstantInZone(std::int64_t seconds,
                       bool (*accept)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t));

// The instant of Sky in UTC seconds since 1970: its local fields less Sky.TimeZone.
std::int64_t InstantUtc();

// True while the instant is the real clock's: read from it (StoreInstant: at
// start-up, key A, real time) and not moved since — the local fields and the
// zone are still those of the reading. A step and its reverse bring it back.
bool InstantIsTheClocks();

// Takes a new place (`take` sets Sky's place, its zone and its name) the way
// the instant asks: while the instant is the real clock's it stays that
// instant, shown in the new place's local time (and stays the clock's);
// otherwise the local clock fields are kept ("21:00 here" becomes "21:00
// there"), and with a named zone Sky.TimeZone becomes its offset there.
// Returns what `take` returned; when false, Sky's instant is left as it was.
bool TakePlaceKeepingNow(bool (*take)());

}  // namespace shell
