#include "shell/sky_clock.h"

#include <cstdint>

#include "platform/clock.h"
#include "shell/state.h"

namespace shell {

void StoreInstant(const platform::DateTime& now) {
  Sky.Year = static_cast<int16_t>(now.Year);
  Sky.Month = static_cast<int16_t>(now.Month);
  Sky.Day = static_cast<int16_t>(now.Day);
  Sky.Hour = static_cast<int16_t>(now.Hour);
  Sky.Minute = static_cast<int16_t>(now.Minute);
  Sky.Second = static_cast<int16_t>(now.Second);
}

namespace {

double SkyTimeZone() { return Sky.TimeZone; }

}  // namespace

void UseSkyTimeZoneForClock() { platform::SetClockZoneSource(SkyTimeZone); }

void ReadSystemClock() {
  UseSkyTimeZoneForClock();
  StoreInstant(platform::ReadDateTime());
}

}  // namespace shell
