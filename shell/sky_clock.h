// The program's clock as the sky sees it: the system date and time read into
// the instant of shell::Sky in the place's own time zone.
//
// The current instant is the six 16-bit fields of shell::Sky in local civil
// time, Sky.TimeZone hours from UTC.
#pragma once

#include "platform/clock.h"

namespace shell {

// Reads the system date and time into Sky.Year ... Sky.Second (hundredths of a
// second and the weekday are dropped): the host's UTC plus Sky.TimeZone, so the
// machine's own time zone and daylight saving never shift the sky.
void ReadSystemClock();

// Makes the platform clock's local time follow Sky.TimeZone (clock.h), for
// every later reading: the instant, the real-time loop, the dates of files.
void UseSkyTimeZoneForClock();

// Puts a clock reading into Sky.Year ... Sky.Second (hundredths and weekday
// dropped).
void StoreInstant(const platform::DateTime& now);

}  // namespace shell
