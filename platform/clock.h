// The clock of the virtual PC: system date and time, and a sleep.
//
// All go through the current host (host.h). A host keeps UTC: the window host
// reads the machine's UTC and sleeps for real; the headless host runs a virtual
// clock that starts at a given instant, advances by 1 ms at each reading (so a
// loop that polls for the next second ends) and jumps ahead at once on a sleep.
//
// The program sees local civil time of the observer's zone: UTC plus the zone
// the program states through SetClockZoneSource. The machine's own time zone
// and daylight saving play no part, so the sky is the same wherever the
// machine stands.
//
// The clock's years. The program's date texts (four-digit years) and its sky
// engine are made for the years 1 to 9998, so every local time the program
// reads lies within kFirstClockInstant .. kLastClockInstant: a reading beyond
// an end (a clock started or run past it, a zone that puts the local time past
// it, a machine clock set beyond it) gives that end, and the clock stands still
// there. --clock takes only starts within those years (ParseClockStart).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A civil date and time (UTC from a host, local civil time from ReadDateTime).
struct DateTime {
  int Year = 2000;
  int Month = 1;       // 1..12
  int Day = 1;         // 1..31
  int Hour = 0;        // 0..23
  int Minute = 0;      // 0..59
  int Second = 0;      // 0..59
  int Hundredths = 0;  // 0..99
  int Weekday = 6;     // 0 = Sunday .. 6 = Saturday
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The zone of the program's local time, hours east of UTC (local = UTC + zone),
// asked for at every reading. nullptr (the default): zone 0.
using ClockZoneSource = double (*)();
void SetClockZoneSource(ClockZoneSource source);
double ClockZoneHours();
// A zone in milliseconds, rounded to the millisecond.
std::int64_t ZoneMilliseconds(double zone_hours);

// The first and the last instant of the clock's years, as texts of
// ParseDateTime's form.
inline constexpr const char* kFirstClockInstant = "0001-01-01T00:00:00";
inline constexpr const char* kLastClockInstant = "9998-12-31T23:59:59";
// The time held within kFirstClockInstant .. kLastClockInstant, the hundredths
// of the last second included (the weekday filled in).
DateTime WithinClockYears(const DateTime& t);

// The current UTC of the host.
DateTime ReadUtcDateTime();
// The current local civil time: UTC + ClockZoneHours(), held within the clock's
// years. A clock poll: the window host paces readings that follow closely on
// each other.
DateTime ReadDateTime();
// The same without the pacing of a clock poll, for dating files.
DateTime PeekDateTime();
// Waits `milliseconds` (<= 0: returns at once, after letting the host run).
void SleepMs(int milliseconds);
// A steady reading in milliseconds from an origin of the host's choosing, for
// pacing (never for dates): the window host's real time, the headless host's
// virtual clock (which moves on by 1 ms at each reading, as a clock poll does).
std::int64_t MonotonicMilliseconds();

// The machine's own UTC, read from the system clock; what a window host gives.
// Held within the clock's years, so a machine clock set beyond 9998 gives the
// last second of 9998 (and one before year 1 the first second of year 1).
DateTime HostUtcNow();
// The same as milliseconds since 1970-01-01T00:00:00 UTC.
std::int64_t HostUnixMs();
// Replaces the system clock behind HostUtcNow: milliseconds since
// 1970-01-01T00:00:00 UTC (tests fix the instant). nullptr: the system clock.
using HostUtcSource = std::int64_t (*)();
void SetHostUtcSource(HostUtcSource source);

// Parses "YYYY-MM-DDTHH:MM:SS" (also with a blank for the T); none if the text
// is not of that form or the date or time is out of range.
std::optional<DateTime> ParseDateTime(std::string_view text);

// Where the virtual clock starts: a local time of the program's zone, or an
// instant (UTC).
struct ClockStart {
  DateTime Time;
  bool Utc = false;  // true: `time` is UTC; false: local civil time of the zone
  friend bool operator==(const ClockStart&, const ClockStart&) = default;
};
// Parses "YYYY-MM-DDTHH:MM:SS" (local time of the program's zone), the same
// followed by "Z" (UTC) or by an offset "+HH:MM" / "-HH:MM" (up to 14:00; the
// instant is turned into UTC); none otherwise. The time as written, and with
// "Z" or an offset the instant in UTC too, must lie within the clock's years
// (kFirstClockInstant .. kLastClockInstant); the local time of the place, which
// only the program's zone fixes, is held there by the readings. When the text
// is refused and `problem` is given, it receives why, in a few words.
std::optional<ClockStart> ParseClockStart(std::string_view text, std::string* problem = nullptr);

// Milliseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar,
// and back (the weekday is filled in). Used by the virtual clock.
std::int64_t ToMilliseconds(const DateTime& t);
DateTime FromMilliseconds(std::int64_t ms);

}  // namespace platform
