/*
 * Resets the shared Sky record in place, so that screens reading it start from the same steps,
 * options and empty place.
 */
#include "shell/state.h"

namespace shell {

void SetSkyDefaults() {
  Sky.HelioStepHours = 120;
  Sky.EquatorialStepMinutes = 1440;
  Sky.HorizonStepMinutes = 20;
  Sky.JupiterStepMinutes = 30;
  Sky.JupiterDiscRadius = 35;
  Sky.HorizonMode = HorizonChart::kWholeHorizon;
  Sky.HighPrecision = false;
  Sky.MoonShown = false;
  for (int i = 1; i <= kBodyColourCount; ++i)
    Sky.BodyColour[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  Sky.Longitude = 0;
  Sky.Latitude = 0;
  Sky.TimeZone = 0;
  Sky.ZoneName.clear();
  // INT64_MIN matches no real time, so no earlier local time or clock reading carries over.
  Sky.ZoneKeptLocal = INT64_MIN;
  Sky.ClockLocal = Sky.ClockUtc = INT64_MIN;
  Sky.PlaceName.clear();
  Sky.LocationFileName = "Location.cfg";
}

}  // namespace shell
