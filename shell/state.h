// The program state that outlives every screen: the SkyState record (current
// instant, observer, per-view steps and options), the screen areas, and the
// latest all-bodies result. Screens read and write these records directly; they
// are members of the one Program (program.h), which ResetProgram renews.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "astro/ephemeris.h"

namespace shell {

inline constexpr int kBodyColourCount = 15;
inline constexpr std::size_t kPlaceNameLength = 32;

// The two charts of the horizon view: 1 the whole horizon (north at both edges),
// 2 the southern half at double width (east at the left edge, west at the right).
enum class HorizonChart : int16_t { kWholeHorizon = 1, kSouthernHalf = 2 };

// The program state, one instance (Sky) alive for the whole run.
// Purpose: everything that passes between screens; nothing is passed another way.
struct SkyState {
  // Current instant, local civil time of TimeZone. Between a time step and the
  // next redraw a field may be outside its calendar range.
  int16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  double Longitude = 0;   // degrees, west positive, east negative
  double Latitude = 0;    // degrees, north positive
  double TimeZone = 0;    // hours: local time = UTC + TimeZone
  std::string PlaceName;  // up to 32 characters
  // The place's IANA zone ("Europe/Zurich"), "" for a fixed zone. With a name,
  // TimeZone is the zone's offset at the instant (sky_clock.h, UpdateZoneOfPlace).
  std::string ZoneName;
  // The local time (seconds since 1970, local) that a step or the clock left
  // with TimeZone as its offset: a local time shown twice keeps that occurrence.
  std::int64_t ZoneKeptLocal = INT64_MIN;
  // The last reading of the real clock put into the instant: its local time and
  // its UTC (seconds since 1970). While the instant still shows them, it is the
  // clock's, and a new place shows that instant in its own local time.
  std::int64_t ClockLocal = INT64_MIN, ClockUtc = INT64_MIN;
  std::string LocationFileName = "Location.cfg";  // up to 12 characters
  int16_t HelioStepHours = 120;
  int16_t EquatorialStepMinutes = 1440;
  int16_t HorizonStepMinutes = 20;
  int16_t JupiterStepMinutes = 30;
  int16_t JupiterDiscRadius = 35;  // pixels
  HorizonChart HorizonMode = HorizonChart::kWholeHorizon;
  bool HighPrecision = false;
  bool MoonShown = false;
  bool MoonPhaseDrawn = false;
  // BodyColour[i] is the palette index of body i (1 Mercury ... 10 Moon,
  // 13 Earth); index 0 is unused. Start value: entry i = i.
  std::array<uint8_t, kBodyColourCount + 1> BodyColour = [] {
    std::array<uint8_t, kBodyColourCount + 1> identity{};
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<uint8_t>(i);
    return identity;
  }();
};

// One screen rectangle in pixels, inclusive corners.
struct AreaRect {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  friend bool operator==(const AreaRect&, const AreaRect&) = default;
};

inline constexpr int kAreaCount = 6;

// The six fixed rectangles used as clipped viewports, and the one selected last.
// Purpose: a screen names its drawing region by number (1 right panel, 2 left
// square, 3 upper band, 4 lower band, 5 menu, 0 whole screen).
struct ScreenAreas {
  std::array<AreaRect, kAreaCount> Area{};
  int16_t CurrentArea = 0;   // index of the area selected last
  AreaRect CurrentViewport;  // its rectangle, copied when it was selected
};

// The members of the one Program (program.h).
extern SkyState& Sky;
extern ScreenAreas& Areas;
// The result of the latest all-bodies computation (filled by the views).
extern astro::Ephemeris& Eph;

// Sets the start-up defaults of Sky: the four steps, JupiterDiscRadius,
// HorizonMode, both options off, BodyColour entry i = i, place empty and the
// observer at 0, 0 with zone 0, LocationFileName "Location.cfg". The instant
// fields are left as they are.
void SetSkyDefaults();

}  // namespace shell
