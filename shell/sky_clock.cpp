#include "shell/sky_clock.h"

#include <cstdint>

#include "platform/clock.h"
#include "shell/state.h"

namespace shell {

// In: a clock reading. Out: Sky.Year ... Sky.Second (hundredths and weekday dropped).
void StoreInstant(const platform::DateTime& now) {
  Sky.Year = static_cast<int16_t>(now.year);
  Sky.Month = static_cast<int16_t>(now.month);
  Sky.Day = static_cast<int16_t>(now.day);
  Sky.Hour = static_cast<int16_t>(now.hour);
  Sky.Minute = static_cast<int16_t>(now.minute);
  Sky.Second = static_cast<int16_t>(now.second);
}

namespace {

double SkyTimeZone() { return Sky.TimeZone; }

}  // namespace

void UseSkyTimeZoneForClock() { platform::SetClockZoneSource(SkyTimeZone); }

// In: the system clock (UTC) and Sky.TimeZone. Out: Sky.Year ... Sky.Second in
// local civil time of that zone.
void ReadSystemClock() {
  UseSkyTimeZoneForClock();
  StoreInstant(platform::ReadDateTime());
}

}  // namespace shell
