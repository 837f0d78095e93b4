// The clock of the virtual PC: system date and time, and a sleep.
//
// Both go through the current host (host.h): the window host reads the local
// time of the machine and sleeps for real; the headless host runs a virtual
// clock that starts at a given instant, advances by 1 ms at each reading (so a
// loop that polls for the next second ends) and jumps ahead at once on a sleep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A civil date and time, local time of the machine (or of the virtual clock).
struct DateTime {
  int year = 2000;
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
  int weekday = 6;     // 0 = Sunday .. 6 = Saturday
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Reads the current date and time.
DateTime ReadDateTime();
// Waits `milliseconds` (<= 0: returns at once, after letting the host run).
void SleepMs(int milliseconds);

// Parses "YYYY-MM-DDTHH:MM:SS" (also with a blank for the T); none if the text
// is not of that form or the date or time is out of range.
std::optional<DateTime> ParseDateTime(std::string_view text);

// Milliseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar,
// and back (the weekday is filled in). Used by the virtual clock.
std::int64_t ToMilliseconds(const DateTime& t);
DateTime FromMilliseconds(std::int64_t ms);

}  // namespace platform
